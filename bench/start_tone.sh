#!/usr/bin/env bash
# Key press to the start tone's first sample on the speakers' monitor, over
# several launches of the app (the first press after each launch counted
# apart); see bench/start_tone.py. Run inside the test environment:
#   scripts/with-test-env bench/start_tone.sh [build-dir] [launches]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
build=$(cd "$build" && pwd)
launches=${2:-3}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for launch in $(seq "$launches"); do
  (
    . "$here/start_app.sh"
    python3 "$here/start_tone.py" "$launch"
  ) | tee -a "$results"
done
python3 - "$results" <<'PY'
import json, statistics, sys
runs = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
def show(label, rows):
    ms = [r["start_ms"] for r in rows if r["start_ms"] is not None]
    missing = len(rows) - len(ms)
    late = sum(1 for m in ms if m > 100)
    apart = sum(1 for r in rows if r["start_before_stop"])
    if ms:
        print(f"{label}: press to start tone median {statistics.median(ms):.0f} ms, "
              f"min {min(ms):.0f}, max {max(ms):.0f}; over 100 ms: {late} of {len(rows)}; "
              f"no 880 Hz sound of its own (mixed into another tone): {missing}; "
              f"start tone heard before the stop tone: {apart} of {len(rows)}")
    else:
        print(f"{label}: no start tone heard in {len(rows)} presses")
show("first after launch", [r for r in runs if r["press"] == 1])
show("later presses     ", [r for r in runs if r["press"] > 1])
show("all               ", runs)
PY
