#!/usr/bin/env bash
# Checks that every C++ file of the program, its tests and its benchmarks is formatted as
# .clang-format says; `--fix` formats them in place instead. The version is pinned: another
# clang-format may lay out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-19
command -v "$formatter" >/dev/null || bash scripts/setup.sh

mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi

if report=$("$formatter" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "Format: ${#files[@]} files as .clang-format says."
  exit 0
fi
unformatted=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/  \1/p' <<<"$report" | sort -u)
if [ -z "$unformatted" ]; then
  echo "$formatter could not check the files:" >&2
  awk '!seen[$0]++' <<<"$report" | head -n 20 >&2
  exit 1
fi
echo "These files are not formatted as .clang-format says:" >&2
echo "$unformatted" >&2
echo "Run: bash scripts/check-format.sh --fix" >&2
exit 1
