#!/usr/bin/env bash
# Installs what is missing, builds, checks the layering, runs every test (under
# Xvfb for GL and widgets), runs them again each under one sanitizer (ASan +
# UBSan; the tests of the folders with threads under ThreadSanitizer), then
# the image library's vector-level and fuzz checks. Prints the time of each
# phase.
# The tests wait for states; PB_TEST_TIME_SCALE stretches their limits
# (default 4, for a loaded two-core machine; see tests/common/testtime.h).
set -euo pipefail
cd "$(dirname "$0")"

times=()
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "==== $name"
  "$@"
  times+=("$(printf '%-18s %4d s' "$name" $((SECONDS - start)))")
}
report() {
  echo "==== phase times"
  printf '%s\n' "${times[@]}"
  echo "total              $SECONDS s"
}
trap report EXIT

jobs=$(nproc 2>/dev/null || echo 2)
main_tests() {
  (cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --timeout 300 -j "$jobs")
}

phase install ./scripts/install-deps.sh
phase build ./scripts/build.sh
# Every folder includes only from the folders it links, and no two depend on each other.
phase layering ./scripts/check-layering.py build
phase tests main_tests
phase sanitizers ./scripts/sanitize-tests.sh
phase threads ./scripts/tsan-tests.sh
phase imagelib-checks ./scripts/imagelib-checks.sh
