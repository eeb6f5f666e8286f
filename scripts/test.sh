#!/usr/bin/env bash
# The test command: installs what is missing, builds Kelvora in build/, checks that the C++
# files are formatted as .clang-format says, and runs the test suite offscreen with CTest, two
# tests at a time. The soak tests run their short size here; their full size (label soak) and
# the pass under the sanitizers are the CI's (scripts/ci.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/check-format.sh
cd build
QT_QPA_PLATFORM=offscreen ctest -j2 -LE soak --output-on-failure
