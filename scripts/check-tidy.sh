#!/usr/bin/env bash
# Runs clang-tidy (pinned: clang-tidy-19) with the checks of .clang-tidy over the program's
# sources, as the build in BUILD_DIR (build/ by default) compiles them; any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v run-clang-tidy-19 >/dev/null || bash scripts/setup.sh
if [ ! -f "$build/compile_commands.json" ]; then
  echo "No $build/compile_commands.json: build first (bash scripts/build.sh)." >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run-clang-tidy-19 -p "$build" -j "$(nproc)" -quiet "$PWD/src/" >"$log" 2>&1; then
  echo "clang-tidy: no findings in src/."
  exit 0
fi
echo "clang-tidy found faults in src/:" >&2
grep -E -A3 '(warning|error):' "$log" | grep -v '^Suppressed\|^Use -header-filter' >&2 || tail -n 40 "$log" >&2
exit 1
