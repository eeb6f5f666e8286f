#!/usr/bin/env bash
# Builds Kelvora, checks that the C++ files are formatted as .clang-format says, and runs the
# whole test suite offscreen with CTest; then builds it again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs the whole suite there too
# (KELVORA_SANITIZE=0 leaves that second run out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/check-format.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900)

if [ "${KELVORA_SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_ASAN=ON -DKELVORA_UBSAN=ON \
    -DKELVORA_BENCH=OFF
  cmake --build build-sanitize --parallel "$(nproc)"
  suppressions="$PWD/scripts/sanitizers/lsan.supp"
  cd build-sanitize
  # The package test packages what it builds, and a sanitized binary is no package: run in the
  # plain pass above. (Under the sanitizers its start on an X display saves and reads back the
  # listing, then exits non-zero.)
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 1800 --exclude-regex '^package$'
fi
