// One factor for the time limits of every test wait: PB_TEST_TIME_SCALE.
// A limit in a test is the ceiling of a wait for a state, written for a quiet
// machine; the factor stretches it for a slow or busy one. Its default (4) is
// sized for a loaded two-core machine; the sanitizer passes raise it
// (scripts/sanitize-tests.sh, scripts/tsan-tests.sh). A larger factor only
// lengthens a wait that is going to fail: a state that holds ends the wait.
// The road tests' driver (tests/e2e/editorrun.py) reads the same variable.
#ifndef TESTTIME_H
#define TESTTIME_H

// The factor: PB_TEST_TIME_SCALE when it is a number above 0, else 4.
double testTimeScale();

// `ms` times the factor (at least 1 ms, at most a day).
int scaledMs(int ms);

#endif // TESTTIME_H
