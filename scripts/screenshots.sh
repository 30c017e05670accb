#!/usr/bin/env bash
# Takes pictures of the main window, of the preview window showing report 1 and of the designer with report 1
# open (a control selected, its properties in the property editor), under a virtual X server
# (Xvfb, 100 dpi, no window manager). Usage: scripts/screenshots.sh [OUTPUT-DIR] [DATA-DIR]
# Needs: xvfb (apt-get install xvfb). The pictures land in build-debug/screenshots by default.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FOLIO_BUILD_DIR:-$root/build-debug}
out=${1:-$build/screenshots}
shift || true
if ! command -v Xvfb >/dev/null; then
  echo "screenshots.sh: Xvfb is missing (apt-get install xvfb)" >&2
  exit 1
fi
cmake --build "$build" -j2 --target folio-shots folio-designer folio_samples >/dev/null
mkdir -p "$out"
display=":${FOLIO_XVFB_DISPLAY:-97}"
Xvfb "$display" -screen 0 1280x1024x24 -dpi 100 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/tools/folio-shots" "$out" "$@"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/src/designer-app/folio-designer" "$root/src/reports/report1.qrd" \
  --screenshot "$out/designer-report1.png"
echo "screenshots in $out"
