#!/usr/bin/env bash
# Paste time after the key's release and the main thread's longest stall,
# with the history store free and held by another process in BEGIN
# EXCLUSIVE; see bench/locked_store.py.
# Run inside the test environment:
#   scripts/with-test-env bench/locked_store.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
build=$(cd "$build" && pwd)
. "$here/start_app.sh"
sleep 2
python3 "$here/locked_store.py" "$ORMIL_API_BASE" "$log" "$app" "$XDG_DATA_HOME/Ormil/Ormil.sqlite"
