#!/usr/bin/env bash
# Stop to the whole dictated text in a text field of another process, side by
# side: X11's key-up and stop command (bench/dictation_latency.sh), and the
# stop command on headless KWin, mutter and sway (bench/wayland_dictation.py),
# each with the command's own time from launch to exit. Each desktop is made
# fresh by scripts/with-test-env or scripts/with-wayland-env:
#   bench/wayland_dictation.sh [build-dir] [x11] [kde] [gnome] [sway]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
if [ -n "${ORMIL_WAYLAND_DESKTOP:-}" ]; then  # inside one desktop
  . "$here/start_app.sh"
  python3 "$here/wayland_dictation.py" "$ORMIL_API_BASE" "$log" "$build"
  exit
fi
shift || true
desktops=("$@")
[ ${#desktops[@]} -gt 0 ] || desktops=(x11 kde gnome sway)
for desktop in "${desktops[@]}"; do
  echo "== $desktop"
  case $desktop in
    x11) "$here/../scripts/with-test-env" "$here/dictation_latency.sh" "$build" ||
      echo "x11: failed ($?)" ;;
    *) ORMIL_BUILD_DIR=$build "$here/../scripts/with-wayland-env" "$desktop" "$0" "$build" ||
      echo "$desktop: failed or skipped ($?)" ;;
  esac
done
