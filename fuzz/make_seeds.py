#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into corpus/.

Inputs found by fuzzing (and those that once crashed) are added to
corpus/<target>/ as files of their own; this script only (re)writes the
files named seed_*.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def varint(v):
    v &= 0xFFFFFFFF
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def field_varint(no, v):
    return varint(no << 3) + varint(v)


def field_bytes(no, b):
    return varint((no << 3) | 2) + varint(len(b)) + b


def frame(cmd, payload=b""):
    return varint(cmd) + varint(len(payload)) + payload


def pieces(*chunks):
    """frame_parser / tvout_hello: each chunk as [length - 1][bytes]."""
    out = bytearray()
    for c in chunks:
        assert 1 <= len(c) <= 256
        out.append(len(c) - 1)
        out += c
    return bytes(out)


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed_" + name), "wb") as f:
        f.write(data)


hello = frame(1, field_varint(1, 5) + field_varint(7, 1) + field_varint(8, 1234) + field_bytes(13, b"\x01\x02"))
stat = frame(2, field_varint(1, 3) + field_varint(2, 0xFFFFFFFF) + field_varint(16, 1))
ping = frame(7)
esp = frame(1001, field_bytes(1, b"net\"\\/") + field_bytes(2, b"secret"))
slaves = frame(33, field_bytes(1, field_varint(1, 2) + field_bytes(2, b"x")) * 2)

# frame_parser
write("frame_parser", "hello", pieces(hello))
write("frame_parser", "several_in_one", pieces(hello + stat + ping + esp))
write("frame_parser", "split", pieces(hello[:1], hello[1:3], hello[3:] + ping))
write("frame_parser", "unknown_and_bad", pieces(frame(9999, b"\x01\x02") + frame(1, b"\x08\x80") + ping))
write("frame_parser", "repeated", pieces(slaves))
write("frame_parser", "too_long", pieces(b"\x01\xff\x0f" + b"x" * 40))
write("frame_parser", "endless_varint", pieces(b"\xff\xff\xff\xff\xff\x01" + ping))
write("frame_parser", "fills_buffer", pieces(*([frame(1, b"\x08" + b"\x80" * 200)[:200]] * 25)))


# rudp_datagram: op codes of targets/rudp_datagram.cpp
def hdr(seq, ack, flags):
    return struct.pack("<HHB", seq & 0xFFFF, ack & 0xFFFF, flags)


def raw(peer, data):       # op 0x00..0x2F: a datagram as it stands
    return bytes([peer & 3, len(data)]) + data


def near(peer, dseq, dack, flags, payload=b""):   # op 0x3_: header near the right numbers
    return bytes([0x30 | peer, dseq & 0xFF, dack & 0xFF, flags, len(payload)]) + payload


def advance(ms):
    return b"\x40" + struct.pack("<H", ms)


def queue(peer, n):
    return bytes([0x50 | peer, n]) + b"q" * (n * 4)


discovery = struct.pack("<II", 0x5FC942D3, 0xC9422211) + b"\x00"
session = (raw(0, hdr(1000, 0, 1)) + near(0, 0, 0, 4) + near(0, 0, 0, 4, ping + hello)
           + advance(60) + queue(0, 3) + advance(5) + advance(100) + near(0, 0, 12, 4)
           + advance(60000) + advance(10))
write("rudp_datagram", "session", session)
write("rudp_datagram", "two_peers_rst", raw(1, hdr(1, 0, 1)) + raw(2, hdr(2, 0, 1)) + near(1, 0, 0, 4)
      + near(2, 0, 0, 4) + near(1, 0, 0, 8) + raw(2, hdr(2, 0, 1)) + advance(200))
write("rudp_datagram", "discovery_and_strangers", bytes([0x70, len(discovery)]) + discovery
      + bytes([0xA0, 8]) + hdr(5, 6, 4) + b"abc" + struct.pack("<IH", 0x0A000001, 7000) + raw(3, b"\x01\x02"))
write("rudp_datagram", "send_failures", raw(0, hdr(7, 0, 1)) + near(0, 0, 0, 4) + b"\x81" + queue(0, 2)
      + advance(5) + b"\x82\x03" + advance(100) + b"\x80" + advance(100))
write("rudp_datagram", "burst", raw(0, hdr(9, 0, 1)) + near(0, 0, 0, 4) + b"\x90\x05"
      + b"".join(bytes([0, 7]) + hdr(9 + i, 0, 4) + ping for i in range(5)) + advance(61))
write("rudp_datagram", "duplicates", raw(0, hdr(65530, 0, 1)) + near(0, 0, 0, 4)
      + near(0, 0, 0, 4, ping * 4) + near(0, -4, 0, 4, ping * 4) + near(0, 40, 0, 4, ping) + b"\x60" + advance(1))

# messages: [how][command index or number][payload]
write("messages", "hello", b"\x00\x00" + hello[2:])
write("messages", "stat", b"\x00\x01" + stat[2:])
write("messages", "nested_repeated", b"\x40" + struct.pack("<I", 33) + slaves[2:])
write("messages", "esp_secret", b"\x40" + struct.pack("<I", 1001) + esp[3:])
write("messages", "tvout_hello", b"\x80\x1a" + field_varint(1, 77) + field_varint(2, 1) + field_bytes(5, b"TV \xd0\x96"))
write("messages", "negative_and_wire_kinds", b"\x00\x05" + field_varint(1, 0xFFFFFFFF) + b"\x1d\x01\x02\x03\x04"
      + b"\x21" + b"\x00" * 8 + b"\x0b\x0c")

# tvout_hello: [head][bytes]: head % 3 the connection, head % 64 + 1 the length;
# 0xE0.. a ping tick, 0xF0.. closes the connection.
def tv(conn, data):
    out = bytearray()
    while data:
        n = min(len(data), 64)
        head = next(h for h in range(0xE0) if h % 3 == conn and h % 64 + 1 == n)
        out.append(head)
        out += data[:n]
        data = data[n:]
    return bytes(out)


tvhello = lambda serial: frame(26, field_varint(1, serial) + field_varint(2, 1) + field_bytes(5, b"Panel"))
write("tvout_hello", "hello", tv(0, tvhello(5)))
write("tvout_hello", "same_serial_twice", tv(0, tvhello(5)) + tv(1, tvhello(5)) + tv(0, frame(1)) + b"\xE0")
write("tvout_hello", "serial_changes_then_close", tv(2, tvhello(9)) + tv(2, tvhello(10)) + b"\xF2" + tv(2, tvhello(10)))

# ini_reader
write("ini_reader", "profile", "\ufeff[WindowParams]\r\n// 1 - yes, 0 - no\r\nMaximized=0\r\n"
      "// [Left, Top, Right, Bottom]\r\nBounds=[10,20,1290,1044]\r\n\r\n[Test]\r\nLanguage=ENG\r\n".encode("utf-8"))
write("ini_reader", "nul_in_bounds", b"\xef\xbb\xbf[WindowParams]\r\nMaximized=0\r\nBounds=1\x002\r\n")
write("ini_reader", "huge_bounds", b"\xef\xbb\xbf[WindowParams]\r\nMaximized=0\r\nBounds=[5,5,2147483647,2147483647]\r\n")
write("ini_reader", "cp1251_and_oddities", b"[Test]\nLanguage=\xd0\xd3\xd1\n[Test]\nx\n=y\n[\n]\nk=\"1, 2\" 3,,\r\n")

# password_file: a zlib stream as the program writes it, and damaged ones.
import zlib
body = struct.pack("<?", True) + b"".join(struct.pack("<i", len(s)) + s.encode("utf-16-le") for s in ["a", "b", "c"])
write("password_file", "active", zlib.compress(body))
write("password_file", "not_zlib", b"not a zlib stream")
write("password_file", "cut_short", zlib.compress(body)[:-5])
write("password_file", "huge_length", zlib.compress(b"\x01" + struct.pack("<i", 0x7FFFFFFF)))

# statistics_file and scenario_file: files as the program saves them
# (saved_*, written by the program, cut or marred) and, here, odd values.
write("scenario_file", "odd_values",
      b"[General]\r\nName=\r\nCommandRedActive=2\r\nTime=-2147483648\r\nTypeComplectSetting=Nothing\r\n"
      b"[TypeGame]\r\nCommandAsVampir=Blue,,Purple,Red,Red\r\nCommandAsZombi=\x00Green\r\n"
      b"[Devices]\r\nKTKelmo=KTKelmo0,KTKelmo999999999999,KTKelmo-3,QV2\r\nQV=QV\r\nDravik=Dravik8,Dravik9\r\n"
      b"[ComplectParams_-4]\r\nDefault_Health=1e308\r\nFire_Rate=-1\r\nDamage=nan\r\n"
      b"[ComplectParams_999]\r\nDamage=5\r\n"
      b"[ConditionsEndGame_CaptureFlag]\r\nEnabled=1\r\nFlagCount=2147483647\r\n"
      b"[KTKelmo3]\r\nActiveKTKelmoMode=Unknown\r\n[QV5]\r\nWhoKillByWiFi=-7\r\n"
      b"[StatistikaEffect]\r\nScoreOnShotPlayerMyTeam=99999999999\r\n")
