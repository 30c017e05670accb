#!/usr/bin/env bash
# Sets up the machine (once), builds in release and starts the main program on the shipped sample tables.
# Without a display it makes both sample reports as PDF files instead and says where they are.
# Usage: scripts/run.sh [--data DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake --preset release -DFOLIO_BENCH=OFF -DFOLIO_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build --preset release

build=build-release
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  case "${QT_QPA_PLATFORM:-}" in
  offscreen* | minimal*) ;; # a platform nobody can see: treated as no display below
  *) exec "$build/src/app/folio-app" "$@" ;;
  esac
fi

# No screen: the program's window cannot open, but its reports can still be made.
data="$build/share/folio/data"
while [ $# -gt 0 ]; do
  case "$1" in
  --data) data="${2:?--data needs a folder}"; shift 2 ;;
  --data=*) data="${1#--data=}"; shift ;;
  *) shift ;;
  esac
done
echo "run.sh: there is no display (DISPLAY is not set), so the preview window cannot open."
echo "run.sh: making the two sample reports as PDF files instead:"
out="$PWD/$build/reports"
mkdir -p "$out"
# Each export says "N pages to FILE".
for n in 1 2; do
  "$build/src/cli/folio" export "src/reports/report$n.qrd" --data "$data" -o "$out/report$n.pdf"
done
if command -v xvfb-run >/dev/null 2>&1; then
  echo "run.sh: to run the program on a virtual screen: xvfb-run -a bash scripts/run.sh"
fi
