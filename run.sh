#!/usr/bin/env bash
# Installs what is missing, builds, prepares a writable program folder with
# the shipped resources and starts the program in it.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
./build.sh
HOME_DIR=${TULEX_HOME:-$PWD/run}
mkdir -p "$HOME_DIR"
# Shipped resources are refreshed; what the program wrote (logs, settings,
# scenarios, statistics) is kept.
cp -rn resources/. "$HOME_DIR"/
exec build/src/app/tulex --home "$HOME_DIR" "$@"
