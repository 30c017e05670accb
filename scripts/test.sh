#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Formatting is checked first (seconds) but fails the run only after the tests, so one run shows both.
format_status=0
bash scripts/check-format.sh || format_status=$?
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
# A throwaway PostgreSQL server on loopback for the SQL tests; it stops when this script ends.
if [ -f scripts/pg-start.sh ]; then
  source scripts/pg-start.sh
fi
# A throwaway CUPS server with a PDF queue for the printing tests; it stops when this script ends.
if [ -f scripts/cups-start.sh ]; then
  source scripts/cups-start.sh
fi
cmake --preset asan
cmake --build --preset asan
test_status=0
ctest --preset asan --output-on-failure -j2 || test_status=$?
# The test print server runs from a folder of its own: the system's CUPS files must be as they were.
if [ -n "${FOLIO_CUPS_SYSTEM_DIGEST:-}" ] && [ "$FOLIO_CUPS_SYSTEM_DIGEST" != "$(folio_cups_system_digest)" ]; then
  echo "test.sh: the system's CUPS files changed while the tests ran" >&2
  test_status=1
fi
[ "$test_status" -eq 0 ] || exit "$test_status"
exit "$format_status"
