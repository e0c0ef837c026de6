#!/usr/bin/env bash
# Builds the page view and controls tests with ThreadSanitizer in build-tsan/
# and runs them (the view tests each on a private X display) with the
# suppressions for Qt's and Mesa's own internals (tests/render/tsan.supp).
# Run by hand, not in CI.
# QT_NO_GLIB: Qt's own event dispatcher; glib's, not built for TSan, reuses
# its eventfds across threads in ways TSan takes for races.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j4 --target pageview_tests pageview_view_tests controls_tests
export QT_NO_GLIB=1
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 detect_deadlocks=0 suppressions=$PWD/tests/render/tsan.supp"
QT_QPA_PLATFORM=offscreen build-tsan/tests/controls_tests
QT_QPA_PLATFORM=offscreen build-tsan/tests/pageview_tests
scripts/with-display.sh build-tsan/tests/pageview_view_tests
