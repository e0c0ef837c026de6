#!/usr/bin/env bash
# The image library's extra checks, run by ./test.sh after the main tests and
# the sanitizer pass (scripts/sanitize-tests.sh, which covers its tests too):
#  1. its kernel and codec tests again at the lower vector levels (PB_SIMD),
#     the main run having used the processor's best level;
#  2. each libFuzzer target for a short time (scripts/fuzz.sh, build-fuzz/).
# PB_FUZZ_SECONDS sets the fuzzing time per target (default 30; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== image library tests at the lower vector levels"
for level in none sse2; do
  PB_SIMD=$level build/tests/imagelib_tests --gtest_brief=1 \
    --gtest_filter='JpegDecoderKernels*:JpegDecoderSimd*:JpegDecoderDcOnly*:JpegDecoderSkip*:JpegDecoderCorpus*:JpegDecoderReduced*:JpegDecoderDamage*:JpegEncoderSimd*:JpegEncoderRoundTrip*:Resize*'
done

secs=${PB_FUZZ_SECONDS:-30}
if [ "$secs" != 0 ]; then
  echo "== fuzz targets, ${secs}s each"
  scripts/fuzz.sh "$secs" 1
fi
