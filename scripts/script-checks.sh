#!/usr/bin/env bash
# The script engine's extra check, run by ./test.sh after the main tests: its
# fault rows (every group's test script), the engine's and enumerations' C++
# tests and the sweep of every script method with bad arguments, built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan-script/).
# Leaks of Qt's script engine and of the font libraries below it are theirs,
# not ours: scripts/lsan-thirdparty.supp suppresses those libraries only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
jobs=$(( jobs > 4 ? 4 : jobs ))

echo "== script engine tests under ASan + UBSan"
cmake -S . -B build-asan-script -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_SANITIZE=ON \
  -DPB_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan-script -j "$jobs" --target script_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-thirdparty.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
QT_QPA_PLATFORM=offscreen \
  build-asan-script/tests/script_tests --gtest_brief=1 \
    --gtest_filter='Groups/ScriptFile.*:Sweep.*:ScriptEngine.*:Tables/*:EnumNames.*'
