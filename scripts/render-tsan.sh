#!/usr/bin/env bash
# Builds the render tests (render_tests, render_gl_tests, and render_item_tests
# with the loader's hand-over to the GUI thread) with ThreadSanitizer in
# build-tsan/ and runs them under Xvfb with the suppressions for Qt's and
# Mesa's own internals (tests/render/tsan.supp). Run by hand, not in CI.
# QT_NO_GLIB: Qt's own event dispatcher; glib's, not built for TSan, reuses
# its eventfds across threads in ways TSan takes for races.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j4 --target render_tests render_gl_tests render_item_tests
export QT_NO_GLIB=1
# detect_deadlocks=0: llvmpipe's shader compiler holds more locks at once than the
# detector can track (it stops with an internal CHECK).
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 detect_deadlocks=0 suppressions=$PWD/tests/render/tsan.supp"
QT_QPA_PLATFORM=offscreen build-tsan/tests/render_tests
QT_QPA_PLATFORM=offscreen build-tsan/tests/render_item_tests
xvfb-run -a -s "-screen 0 1280x1024x24" build-tsan/tests/render_gl_tests
