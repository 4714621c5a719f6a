#!/usr/bin/env bash
# Installs what is missing, builds, prepares a writable program folder with
# the shipped resources and starts the program in it.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
./build.sh
HOME_DIR=${TULEX_HOME:-$PWD/run}
mkdir -p "$HOME_DIR"
# Shipped resources (languages, default sounds, images, templates) are
# refreshed on every start; what the program wrote itself (logs, settings,
# scenarios, statistics) is not among them and is kept.
cp -r resources/. "$HOME_DIR"/
exec build/src/app/tulex --home "$HOME_DIR" "$@"
