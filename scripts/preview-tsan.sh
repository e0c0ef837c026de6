#!/usr/bin/env bash
# Builds the preview engine's tests (document_preview_tests) with
# ThreadSanitizer in build-tsan/ and runs them on a private X display with the
# suppressions for Qt's, Mesa's and the X libraries' own internals
# (tests/document/tsan.supp). Run by hand, not in CI, like the other TSan
# scripts: a TSan build of the GL tests takes a while.
# QT_NO_GLIB: Qt's own event dispatcher; glib's, not built for TSan, reuses
# its eventfds across threads in ways TSan takes for races.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j4 --target document_preview_tests
export QT_NO_GLIB=1
# detect_deadlocks=0: llvmpipe's shader compiler holds more locks at once than
# the detector can track (it stops with an internal CHECK).
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 detect_deadlocks=0 suppressions=$PWD/tests/document/tsan.supp"
scripts/with-display.sh build-tsan/tests/document_preview_tests
