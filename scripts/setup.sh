#!/usr/bin/env bash
# Installs every Debian 12 package Folio needs to build, test and run.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libuemf-dev emf2svg libharfbuzz-dev libdeflate-dev zlib1g-dev poppler-utils
  fonts-liberation2 fonts-wqy-zenhei fontconfig
  python3 python3-dbf python3-reportlab python3-reportlab-accel time
  libbenchmark-dev clang-14 libclang-rt-14-dev clang-format-14
  postgresql
  cups printer-driver-cups-pdf libcups2-dev
)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
