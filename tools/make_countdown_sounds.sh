#!/usr/bin/env bash
# Makes the built-in pre-game countdowns resources/DefaultSounds/otschet<N>sec.mp3
# (N = 5 10 15 20 25 30 60 90 120 150 180). The game starts when a
# countdown ends, so each file lasts exactly N seconds: the number of
# seconds left is spoken at the start, at every ten seconds and at each of
# the last nine, and each spoken number is padded or cut to the time until the next
# number. Needs espeak-ng, sox and lame (deps.sh). The same tool versions give
# the same files; the files are committed, so a build needs none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
VOICE=${VOICE:-ru}
OUT=${OUT:-resources/DefaultSounds}
RATE=32000
mkdir -p "$OUT"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for total in 5 10 15 20 25 30 60 90 120 150 180; do
  marks=()
  for ((left = total; left >= 1; left--)); do
    if ((left == total || left % 10 == 0 || left < 10)); then
      marks+=("$left")
    fi
  done
  parts=()
  for i in "${!marks[@]}"; do
    left=${marks[$i]}
    next=${marks[$((i + 1))]:-0}
    len=$((left - next))
    espeak-ng -v "$VOICE" -w "$tmp/say.wav" "$left"
    # No dither (-D): resampling would otherwise add random noise, and the
    # same tools would no longer give the same bytes.
    sox -V1 -D "$tmp/say.wav" -r "$RATE" -c 1 -b 16 "$tmp/part$i.wav" pad 0 "$len" trim 0 "$len"
    parts+=("$tmp/part$i.wav")
  done
  sox -V1 "${parts[@]}" "$tmp/all.wav"
  # Mono VBR at 32 kHz: speech of numbers, mostly silence, small files.
  # The LAME tag carries the encoder's delay and padding, so players that
  # honour it (GStreamer does) play exactly the samples written. The rate
  # is one of MPEG-1 (1152 samples a frame): at the MPEG-2 rates (22.05 kHz
  # and below, 576 samples a frame) the delay that the player cuts off the
  # start is longer than the first frame, and GStreamer's mpg123 decoder
  # then asks for an empty buffer ("gst_audio_decoder_allocate_output_buffer:
  # assertion 'size > 0' failed") at every start.
  lame --quiet -m m -V 6 "$tmp/all.wav" "$OUT/otschet${total}sec.mp3"
done
