#!/usr/bin/env bash
# The test command: installs what is missing, builds Kelvora in build/, checks that the C++
# files are formatted as .clang-format says and that no SQL lives outside src/store, runs the
# test suite offscreen with CTest, two tests at a time, and then clang-tidy over src/. The soak
# tests run their short size here; their full size (label soak) and the pass under the
# sanitizers are the CI's (scripts/ci.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/check-format.sh
bash scripts/check-sql.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest -j2 -LE soak --output-on-failure)
bash scripts/check-tidy.sh build
