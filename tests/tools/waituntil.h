// A wait that keeps the test thread's event loop running, for tests whose
// results arrive by queued signals, from other threads or from other processes.
#ifndef WAITUNTIL_H
#define WAITUNTIL_H

#include <functional>

// Processes events until `done` holds or `ms` milliseconds pass, pausing
// `pauseUs` microseconds between looks (short for a thread that waits on the
// test's posted calls, longer for other processes); answers the last look at
// `done`, taken after the time ran out.
bool waitUntil(const std::function<bool()> &done, int ms = 10000, int pauseUs = 2000);

#endif // WAITUNTIL_H
