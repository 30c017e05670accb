#!/usr/bin/env bash
# Installs every Debian 12 package Folio needs to build, test and run. When all of them are installed it
# returns at once (no network, no sudo), so the run and test scripts can call it every time.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libuemf-dev emf2svg libharfbuzz-dev libdeflate-dev libfontconfig-dev zlib1g-dev libpng-dev poppler-utils
  fonts-liberation2 fonts-wqy-zenhei fontconfig
  python3 python3-dbf python3-reportlab python3-reportlab-accel time
  libbenchmark-dev clang-14 libclang-rt-14-dev clang-format-14
  postgresql
  cups printer-driver-cups-pdf libcups2-dev
  # The Debian package: dpkg-shlibdeps, and file, with which cpack tells programs and libraries apart.
  dpkg-dev file
  # The query component links SQLite itself (read-only opening and statement limits).
  libsqlite3-dev
  # Report elements: barcodes are encoded by libzint, SVG pictures drawn by Qt SVG; the tests read the
  # printed symbols back with two independent decoders (zbar, and ZXing for the symbologies zbar lacks).
  libzint-dev qt6-svg-dev zbar-tools zxing-cpp-tools
  # The designer's undo stack and dock layout need nothing beyond Qt Widgets; batch workers use libpq.
  libpq-dev
)

# The packages dpkg does not list as installed ("ii").
declare -A installed=()
while read -r status name; do
  if [ "${status:0:2}" = "ii" ]; then installed[${name%%:*}]=1; fi
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade, a second terminal) may hold the package lock: wait for it rather than
# failing at once.
lock=(-o DPkg::Lock::Timeout=600)
# The timeout covers dpkg's lock; the package lists have their own lock, which apt-get update does not wait
# for, so a refresh that finds it taken is tried again for up to ten minutes.
for attempt in $(seq 60); do
  if $sudo apt-get "${lock[@]}" update 2>"${TMPDIR:-/tmp}/folio-apt-update.$$"; then
    rm -f "${TMPDIR:-/tmp}/folio-apt-update.$$"
    break
  fi
  if ! grep -q "Could not get lock" "${TMPDIR:-/tmp}/folio-apt-update.$$" || [ "$attempt" -eq 60 ]; then
    cat "${TMPDIR:-/tmp}/folio-apt-update.$$" >&2
    rm -f "${TMPDIR:-/tmp}/folio-apt-update.$$"
    exit 1
  fi
  [ "$attempt" -eq 1 ] && echo "setup: another apt holds the package lists; waiting" >&2
  sleep 10
done
$sudo apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
