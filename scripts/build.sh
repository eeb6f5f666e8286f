#!/usr/bin/env bash
# Installs what is missing, then configures and builds Kelvora in build/.
# The build prepares build/program/DB/Kelvora.db and build/program/Pictures/ only when missing.
# Under CI (CI=true) any compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_WERROR="$werror" "$@"
cmake --build build --parallel "$(nproc)"
