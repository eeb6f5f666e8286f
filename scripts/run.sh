#!/usr/bin/env bash
# Builds Kelvora when needed and starts it. Without a display it starts under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Kelvora under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/program/Kelvora
fi
exec build/program/Kelvora
