#!/usr/bin/env bash
# Sets up the machine (once), builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test. The first run compiles everything under the sanitizers, which takes a while (the better part of
# an hour on a busy two-core machine); later runs compile only what changed, and with ccache installed even a
# fresh build tree reuses what was compiled before.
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
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake --preset asan "${launcher[@]}" >/dev/null
# Only what the tests run is built (not the screenshot tool or the benchmarks). Ninja shows each step as
# [done/total percent, seconds so far].
echo "test.sh: building the tests (sanitizer build)"
started=$SECONDS
NINJA_STATUS="[%f/%t %p, %es] " cmake --build --preset asan --target folio_test_programs
echo "test.sh: built in $((SECONDS - started)) s; running the tests"
test_status=0
ctest --preset asan --output-on-failure -j2 || test_status=$?
# The test print server runs from a folder of its own: the system's CUPS files must be as they were.
if [ -n "${FOLIO_CUPS_SYSTEM_DIGEST:-}" ] && [ "$FOLIO_CUPS_SYSTEM_DIGEST" != "$(folio_cups_system_digest)" ]; then
  echo "test.sh: the system's CUPS files changed while the tests ran" >&2
  test_status=1
fi
# The installed package as application developers use it: the examples built against a temporary prefix
# made from this build tree (no second build of the tree), and run.
package_status=0
bash scripts/check-package.sh build-asan || package_status=$?
# The same with shared libraries (a build of the libraries and programs only, without the sanitizers):
# their SONAMEs and that they export only the interface of the installed headers.
echo "test.sh: building the shared libraries"
started=$SECONDS
cmake --preset shared "${launcher[@]}" >/dev/null
NINJA_STATUS="[%f/%t %p, %es] " cmake --build --preset shared --target folio folio-app folio_samples folio_manpage
echo "test.sh: built in $((SECONDS - started)) s"
bash scripts/check-package.sh build-shared || package_status=$?
[ "$test_status" -eq 0 ] || exit "$test_status"
[ "$package_status" -eq 0 ] || exit "$package_status"
exit "$format_status"
