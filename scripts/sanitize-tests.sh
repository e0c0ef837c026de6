#!/usr/bin/env bash
# The sanitizer pass of ./test.sh: every folder's tests again, built once with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (-O1, line
# tables for readable stacks; no benchmarks), run by CTest under Xvfb like the
# main run, but for those the ThreadSanitizer pass runs (scripts/thread-tests.sh):
# each test runs under one sanitizer. The programs the tests start (packer,
# launcher) are the sanitized builds too, and report into the same test.
#   scripts/sanitize-tests.sh [extra ctest arguments...]
# Leaks of third-party libraries are suppressed by scripts/lsan-suppressions.txt
# (see there why allocation stacks are two frames deep; raise
# malloc_context_size by hand to see more of a stack while debugging).
# Tests labelled "no-sanitizer" (pb_no_sanitizer in the folder's tests
# CMakeLists.txt, with the reason) are left out; the pass lists them.
# The libraries and programs are built at -O1, the test programs' own code at
# -O0 (see pb_add_test_program).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=thread-tests.sh
. scripts/thread-tests.sh

# Set before the build too: it runs a sanitized program of ours (the sample
# package's picture maker).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=2
export LSAN_OPTIONS=suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sanitized code runs two to three times slower: the waits' limits
# stretch with it (tests/common/testtime.h).
scale=${PB_TEST_TIME_SCALE:-4}
export PB_TEST_TIME_SCALE=$(awk -v s="$scale" 'BEGIN { print s * 2 }')

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DPB_SANITIZE=ON -DPB_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"

cd build-asan
left_out=$(ctest -N -L no-sanitizer | grep -E '^ *Test +#' || true)
if [ -n "$left_out" ]; then
  echo "sanitizer pass: left out (label no-sanitizer):"
  echo "$left_out"
fi
# LeakSanitizer's own tracer now and then crashes at exit while Mesa's threads
# wind down ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
# error", after the test passed; about one run in ten of some GL suites): a
# failed test runs up to twice more, and a failure that comes every time fails
# the pass.
run() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --timeout 300 -j "$jobs" --repeat until-pass:3 "$@"
}
status=0
# The programs without threads of their own, then the GUI-thread suites of
# those with threads.
run -LE "no-sanitizer|$thread_labels" "$@" || status=1
run -L "$thread_labels" -LE no-sanitizer -R "$thread_skip" "$@" || status=1
exit $status
