#!/usr/bin/env bash
# The ThreadSanitizer pass of ./test.sh: the tests that drive the threads of
# render (item loading, textures, fonts), document (the preview engine),
# pageview (the loader), pool (the worker) and storage (the download thread),
# built with -fsanitize=thread into build-tsan/ (-O1, line tables; only those
# test programs and what they link, no benchmarks) and run by CTest under Xvfb
# like the main run.
#   scripts/tsan-tests.sh [extra ctest arguments...]
# A report fails its test (exit code 66). The suppressions (scripts/tsan.supp)
# name only what Qt, Mesa, X and D-Bus do inside themselves, each with its
# reason; a race in our code is mended, never suppressed.
# The tests it runs, and those it leaves to the ASan pass: scripts/thread-tests.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${PB_JOBS:-$(nproc 2>/dev/null || echo 2)}
# shellcheck source=thread-tests.sh
. scripts/thread-tests.sh

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DPB_BUILD_BENCH=OFF -DPB_TEST_PROGRAMS="$thread_programs" -DPB_TEST_TIMEOUT=900 >/dev/null
cmake --build build-tsan -j "$jobs" --target test_programs

# QT_NO_GLIB: Qt's own event dispatcher; glib's, not built for TSan, reuses
# its eventfds across threads in ways TSan takes for races.
export QT_NO_GLIB=1
# detect_deadlocks=0: llvmpipe's shader compiler holds more locks at once than
# the detector can track (it stops with an internal CHECK).
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 detect_deadlocks=0 suppressions=$root/scripts/tsan.supp"
# The waits' limits stretch with the slower code (tests/common/testtime.h),
# by about the slowdown of the busiest suites.
scale=${PB_TEST_TIME_SCALE:-4}
export PB_TEST_TIME_SCALE=$(awk -v s="$scale" 'BEGIN { print s * 8 }')

cd build-tsan
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 900 -j "$jobs" -L "$thread_labels" -E "$thread_skip" "$@"
