#!/usr/bin/env bash
# Installs what is missing, then configures and builds Kelvora in build/.
# The build prepares build/program/DB/Kelvora.db and build/program/Pictures/ only when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build --parallel "$(nproc)"
