// Waits that keep the test thread's event loop running, for tests whose
// results arrive by queued signals, from other threads or from other processes.
#ifndef WAITUNTIL_H
#define WAITUNTIL_H

#include <functional>

// Processes events until `done` holds, pausing `pauseUs` microseconds between
// looks (short for a thread that waits on the test's posted calls, longer for
// other processes). Gives up after `ms` milliseconds times the test time
// factor (common/testtime.h); answers the last look at `done`, taken after
// the time ran out.
bool waitUntil(const std::function<bool()> &done, int ms = 10000, int pauseUs = 2000);

// Processes events for `ms` milliseconds, not scaled: for what must keep
// running a while (timers of the code under test, repaints), never as a wait
// for a state.
void pumpEvents(int ms, int pauseUs = 1000);

#endif // WAITUNTIL_H
