#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under Xvfb for GL and
# widgets), then the image library's sanitizer, vector-level and fuzz checks and the
# script engine's sanitizer checks.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
# Every folder includes only from the folders it links, and no two depend on each other.
./scripts/check-layering.py build
jobs=$(nproc 2>/dev/null || echo 2)
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 300 -j "$jobs")
./scripts/imagelib-checks.sh
./scripts/script-checks.sh
