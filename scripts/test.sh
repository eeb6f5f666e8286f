#!/usr/bin/env bash
# Builds Kelvora and runs the whole test suite offscreen with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900
