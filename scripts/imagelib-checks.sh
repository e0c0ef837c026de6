#!/usr/bin/env bash
# The image library's extra checks, run by ./test.sh after the main tests:
#  1. its kernel and codec tests again at the lower vector levels (PB_SIMD),
#     the main run having used the processor's best level;
#  2. its whole test program built with AddressSanitizer and
#     UndefinedBehaviorSanitizer (build-asan/);
#  3. each libFuzzer target for a short time (scripts/fuzz.sh, build-fuzz/).
# PB_FUZZ_SECONDS sets the fuzzing time per target (default 30; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

echo "== image library tests at the lower vector levels"
for level in none sse2; do
  PB_SIMD=$level build/tests/imagelib_tests --gtest_brief=1 \
    --gtest_filter='JpegDecoderKernels*:JpegDecoderSimd*:JpegDecoderDcOnly*:JpegDecoderSkip*:JpegDecoderCorpus*:JpegDecoderReduced*:JpegDecoderDamage*:JpegEncoderSimd*:JpegEncoderRoundTrip*:Resize*'
done

echo "== image library tests under ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_SANITIZE=ON -DPB_IMAGELIB_ONLY=ON \
  -DPB_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target imagelib_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-asan/tests/imagelib_tests --gtest_brief=1

secs=${PB_FUZZ_SECONDS:-30}
if [ "$secs" != 0 ]; then
  echo "== fuzz targets, ${secs}s each"
  scripts/fuzz.sh "$secs" 1
fi
