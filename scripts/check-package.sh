#!/usr/bin/env bash
# Checks Folio as application developers get it: installs a build tree into a temporary prefix, builds each
# example of examples/ against that prefix alone (a separate CMake build that is given only
# CMAKE_PREFIX_PATH; the source tree is not on its include path) and once through pkg-config, and runs them:
#   listing          a report made in code -> PDF; pdftotext must show the group sums and the grand total
#   from-definition  a hand-written definition with a query parameter -> PDF of that region only
#   embedded-preview the preview control in the example's own window, offscreen: its page count
# and that the code fragments of docs/api.md are still those of the examples, and makes the Debian package
# (cpack -G DEB) and checks its list of files.
#
# A build tree of shared libraries (cmake --preset shared) is checked the same way, and in addition each
# library must carry its SONAME and export only the interface its installed headers declare.
#
#   scripts/check-package.sh [BUILD_DIR]     (default: build-debug; scripts/test.sh passes build-asan,
#                                             then build-shared)
#
# The build tree is reused: only what is installed and not built yet is built. Says how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$(realpath "${1:-build-debug}")
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "check-package: $build_dir is no configured build tree (cmake --preset debug makes one)" >&2
  exit 2
fi
shared=$(sed -n 's/^BUILD_SHARED_LIBS:BOOL=//p' "$build_dir/CMakeCache.txt")
case "${shared^^}" in ON | TRUE | YES | 1) shared=1 ;; *) shared=0 ;; esac
for tool in pdftotext pkg-config cpack dpkg-deb nm readelf c++filt; do
  command -v "$tool" >/dev/null 2>&1 || { echo "check-package: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
jobs=${FOLIO_JOBS:-2}
failures=0
fail() {
  echo "check-package: FAILED: $*" >&2
  failures=$((failures + 1))
}
step_started=$SECONDS
step() {
  echo "check-package: $1 ($((SECONDS - step_started)) s)"
  step_started=$SECONDS
}
started=$SECONDS

# What is installed: the libraries, the programs and the sample tables.
cmake --build "$build_dir" --target folio folio-app folio_samples folio_manpage -j"$jobs" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log"
step "installed into a temporary prefix"

# The programs run on the offscreen platform with a private runtime folder; a sanitized build reports
# leaks except the system allocations the tests also ignore.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/xdg-runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LSAN_OPTIONS=suppressions=$source_dir/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build_example() {
  local name=$1
  if ! cmake -S "examples/$name" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}" >"$work/configure-$name.log" 2>&1; then
    cat "$work/configure-$name.log" >&2
    fail "$name: configure against the installed package"
    return 1
  fi
  if ! cmake --build "$work/build-$name" -j"$jobs" >"$work/build-$name.log" 2>&1; then
    cat "$work/build-$name.log" >&2
    fail "$name: build against the installed package"
    return 1
  fi
  # Everything the compiler was told must come from the prefix or the system, never from this tree.
  if grep -E -- "-I[^ ]*$source_dir|-isystem [^ ]*$source_dir|$source_dir/src" "$work/build-$name/compile_commands.json" \
    "$work/build-$name/build.ninja" >/dev/null 2>&1; then
    fail "$name: the build reads from the source tree"
  fi
  step "built $name"
}

# Text of a PDF, one line per line of the page, runs of blanks made one.
pdf_text() { pdftotext -layout "$1" - | tr -s ' '; }

expect() { # expect FILE_DESCRIPTION TEXT PATTERN...
  local what=$1 text=$2
  shift 2
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$text" || fail "$what: no '$pattern' in its output"
  done
}

if build_example listing; then
  if "$work/build-listing/listing" "$work/listing.pdf" "$work/orders.db" 2>"$work/listing.err"; then
    text=$(pdf_text "$work/listing.pdf")
    expect "listing" "$text" "Orders by region" "Page 1" "Region North" "Abbott" "Region total 200.00" \
      "Region total 350.00" "Region total 1000.00" "Grand total 1550.00"
  else
    cat "$work/listing.err" >&2
    fail "listing did not run"
  fi
  step "ran listing"
fi

if build_example from-definition; then
  if [ ! -f "$work/orders.db" ]; then
    fail "from-definition: no database (the listing example makes it)"
  elif "$work/build-from-definition/from-definition" "$work/build-from-definition/orders.qrd" \
    --database "$work/orders.db" --param REGION=South -o "$work/south.pdf" 2>"$work/from-definition.err"; then
    text=$(pdf_text "$work/south.pdf")
    expect "from-definition" "$text" "Orders of region South" "Carter" "Evans" "Total of the region 350.00"
    if grep -qE "Abbott|Foster" <<<"$text"; then fail "from-definition: rows of other regions printed"; fi
  else
    cat "$work/from-definition.err" >&2
    fail "from-definition did not run"
  fi
  step "ran from-definition"
fi

if build_example embedded-preview; then
  if out=$("$work/build-embedded-preview/embedded-preview" --check 2>"$work/embedded-preview.err"); then
    # 200 rows of 6 mm under a 10 mm page header on A4: five pages, and the preview shows the last.
    expect "embedded-preview" "$out" "pages 5" "shown 5"
  else
    cat "$work/embedded-preview.err" >&2
    fail "embedded-preview did not run"
  fi
  step "ran embedded-preview"
fi

# The pkg-config file: the listing example compiled and linked by hand with what it says.
if flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs folio); then
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  ccache=()
  if command -v ccache >/dev/null 2>&1; then ccache=(ccache); fi
  # Shared libraries outside the linker's default folders are found through the program's run path.
  runpath=()
  if [ "$shared" -eq 1 ]; then runpath=("-Wl,-rpath,$prefix/lib"); fi
  # shellcheck disable=SC2086 # the flags are words
  if "${ccache[@]}" "${compiler:-c++}" -fPIC examples/listing/main.cpp -o "$work/listing-pc" $flags "${runpath[@]}" 2>"$work/pc.err" &&
    "$work/listing-pc" "$work/listing-pc.pdf" 2>/dev/null; then
    expect "listing (pkg-config)" "$(pdf_text "$work/listing-pc.pdf")" "Grand total 1550.00"
  else
    cat "$work/pc.err" >&2
    fail "listing does not build or run with the flags of folio.pc"
  fi
else
  fail "pkg-config does not know folio"
fi
step "built and ran listing through pkg-config"

# Every installed header can be included from the prefix alone: none names a header that is not installed.
(cd "$prefix/include/folio" && find . -name '*.h' | sed 's|^\./|#include "|; s|$|"|' | sort) >"$work/headers.cpp"
# shellcheck disable=SC2046 # the flags are words
if ! "${compiler:-c++}" -fsyntax-only $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags folio) \
  "$work/headers.cpp" 2>"$work/headers.err"; then
  head -20 "$work/headers.err" >&2
  fail "the installed headers do not compile on their own"
fi
step "compiled every installed header"

# A shared library exports the interface of the installed headers and nothing else: every symbol it
# defines strongly (functions, data, type information of classes) belongs to namespace folio, none comes
# from an anonymous namespace, and each names a class, function or namespace that an installed header
# declares, so nothing a source file keeps to itself (a helper class, a file's own function) is visible.
# Weak symbols are the inline functions and template instances of Qt and the standard library that the
# interface uses; every program that uses them defines its own copy, so they are no interface of ours.
private_symbols() { # private_symbols HEADER_DIR < "nm -D --defined-only -C" lines
  local headers=$1 symbols names
  symbols=$(awk '$2 ~ /^[TDBRGS]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    grep -v -E '^(_edata|_end|__bss_start|_init|_fini)$' || true)
  [ -n "$symbols" ] || return 0
  # Outside folio, or in an anonymous namespace: private whatever its name.
  grep -v -E '^((typeinfo name|typeinfo|vtable|VTT|guard variable) for |(non-)?virtual thunk to )?folio::' \
    <<<"$symbols" || true
  grep -F '(anonymous namespace)' <<<"$symbols" || true
  # The first name inside folio (a class, a free function or a nested namespace) of each symbol, each
  # name looked up once among the headers' words.
  names=$(sed -E -n 's/^((typeinfo name|typeinfo|vtable|VTT|guard variable) for |(non-)?virtual thunk to )?folio::([A-Za-z0-9_]+).*/\4/p' \
    <<<"$symbols" | sort -u)
  for name in $names; do
    grep -rqw -- "$name" "$headers" || grep -E "folio::$name([^A-Za-z0-9_]|$)" <<<"$symbols" | head -3
  done
}
if [ "$shared" -eq 1 ]; then
  soversion=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=\([0-9]*\.[0-9]*\).*/\1/p' "$build_dir/CMakeCache.txt")
  count=0
  for library in "$prefix"/lib/libfolio_*.so; do
    name=$(basename "$library")
    count=$((count + 1))
    soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [ "$soname" = "$name.$soversion" ] || fail "$name: SONAME '$soname', expected $name.$soversion"
    private=$(nm -D --defined-only -C "$library" | private_symbols "$prefix/include/folio")
    if [ -n "$private" ]; then
      fail "$name exports symbols that no installed header declares: $(head -5 <<<"$private" | tr '\n' ';')"
    fi
  done
  [ "$count" -gt 0 ] || fail "no shared library installed in $prefix/lib"
  step "checked the SONAME and the exported symbols of $count shared libraries"
fi

# The Debian package made from the same build tree: it must hold the programs, the libraries and headers,
# the CMake and pkg-config packages, the menu entry with its icon and the manual page.
if (cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1); then
  deb=$(ls "$work"/deb/folio_*.deb)
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  engine_library=./usr/lib/libfolio_engine.a
  if [ "$shared" -eq 1 ]; then engine_library=./usr/lib/libfolio_engine.so.$soversion; fi
  expect "$(basename "$deb")" "$contents" ./usr/bin/folio ./usr/bin/folio-app "$engine_library" \
    ./usr/include/folio/engine/report.h ./usr/lib/cmake/Folio/FolioConfig.cmake \
    ./usr/lib/cmake/Folio/FolioConfigVersion.cmake ./usr/lib/pkgconfig/folio.pc \
    ./usr/share/applications/folio.desktop ./usr/share/icons/hicolor/scalable/apps/folio.svg \
    ./usr/share/man/man1/folio.1.gz ./usr/share/folio/report1.qrd
  expect "$(basename "$deb") control" "$(dpkg-deb -f "$deb" Depends)" libqt6widgets6 libcups2 libqt6sql6-sqlite
else
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB"
fi
step "made the Debian package"

# docs/api.md shows code from the examples: each of its C++ fragments must still be in one of them
# (compared line by line without the indentation).
missing=$(awk '
  function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
  FILENAME ~ /\.cpp$/ { code = code trim($0) "\n"; next }
  /^```cpp/ { inside = 1; fragment = ""; first = FNR; next }
  /^```/ && inside { inside = 0; if (index(code, fragment) == 0) print "docs/api.md:" first; next }
  inside { fragment = fragment trim($0) "\n" }
' examples/*/main.cpp docs/api.md)
for place in $missing; do fail "$place: a code fragment that no example holds any more"; done

if [ "$failures" -gt 0 ]; then
  echo "check-package: $failures failures ($((SECONDS - started)) s)" >&2
  exit 1
fi
echo "check-package: the installed package and its examples work ($((SECONDS - started)) s)"
