#!/usr/bin/env bash
# What the CI runs after the test command (scripts/test.sh, run first by .ci/run): the suite
# again, built with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
# (KELVORA_SANITIZE=0 leaves this pass out), then the soak tests at their full size in build/.
# Under CI (CI=true) any compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = true ] && werror=ON

if [ "${KELVORA_SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_ASAN=ON -DKELVORA_UBSAN=ON \
    -DKELVORA_BENCH=OFF -DKELVORA_WERROR="$werror"
  cmake --build build-sanitize --parallel "$(nproc)"
  suppressions="$PWD/scripts/sanitizers/lsan.supp"
  # The package test packages what it builds, and a sanitized binary is no package: it runs in
  # the plain pass. (Under the sanitizers its start on an X display saves and reads back the
  # listing, then exits non-zero.) The soak tests' full size runs once, below.
  # The random user runs a minute an engine here instead of two: the sanitized build is slower.
  (cd build-sanitize &&
    KELVORA_RANDOM_SECONDS=60 \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    QT_QPA_PLATFORM=offscreen ctest -j2 -LE soak --exclude-regex '^package\.' --output-on-failure)
fi

cd build
QT_QPA_PLATFORM=offscreen ctest -j2 -L soak --output-on-failure
