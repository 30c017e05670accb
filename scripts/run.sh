#!/usr/bin/env bash
# Sets up the machine, builds in release and starts the main program on the shipped sample tables.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release -DFOLIO_BENCH=OFF -DFOLIO_TESTS=OFF
cmake --build --preset release
exec build-release/src/app/folio-app "$@"
