#!/usr/bin/env bash
# Fails when any C++ source or header of the tree differs from what clang-format-14 makes of it under the
# tree's .clang-format; lists the differences. Fix with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format-14 >/dev/null 2>&1; then
  echo "check-format: clang-format-14 is not installed (bash scripts/setup.sh installs it)" >&2
  exit 2
fi
mapfile -d '' files < <(find src tests bench fuzz tools examples -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no sources found" >&2
  exit 2
fi
if ! clang-format-14 --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted; run clang-format-14 -i on them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
