// The bounded wait of GUI-thread operations that let their animations run
// before they go on (drops, undo, the loader's stop): sleep 1 ms, then
// deliver pending events except user input and socket notifiers, while the
// condition holds and the bound has not passed. The first sleep always
// happens. Timers, animations, repaints and queued calls (a blocking queued
// call from a worker among them) are delivered meanwhile, so a caller must
// expect re-entrance from them and hold items across the wait as QPointers.
// GUI thread.
#ifndef UIWAIT_H
#define UIWAIT_H

#include <functional>

// Milliseconds a drop or undo stage waits for its animations at most.
constexpr int kUiWaitBoundMs = 500;

// Waits while `busy()` is true, at most `boundMs` milliseconds (a negative
// bound: no limit), sleeping `stepMs` before each delivery. Returns whether
// `busy()` ended false.
bool uiWaitWhile(const std::function<bool()> &busy, int boundMs = kUiWaitBoundMs, int stepMs = 1);

// Tests only: called once per step of every wait, after the events were
// delivered (a test may advance animations or start a re-entrant call from
// it). An empty function removes the hook.
void setUiWaitStepHookForTest(std::function<void()> hook);

#endif // UIWAIT_H
