// A wait that keeps the test thread's event loop running, for tests whose
// results arrive by queued signals or from other processes.
#ifndef WAITUNTIL_H
#define WAITUNTIL_H

#include <functional>

// Processes events until `done` holds or `ms` milliseconds pass; answers `done()`.
bool waitUntil(const std::function<bool()> &done, int ms = 10000);

#endif // WAITUNTIL_H
