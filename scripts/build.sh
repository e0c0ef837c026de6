#!/usr/bin/env bash
# Configures and builds the whole system into build/ (programs in build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
# Ninja's automoc step does not notice source files that a new glob brings in;
# start it afresh whenever the set of sources changed.
sources=$(find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort | md5sum)
if [ "$(cat build/.source-list 2>/dev/null)" != "$sources" ]; then
  find build -type d -name '*_autogen' -prune -exec rm -rf {} +
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j "$jobs"
echo "$sources" > build/.source-list
