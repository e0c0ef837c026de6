// Private to the document library and its tests: points in the preview
// engine's worker life where a test can hold a thread, to reach the windows
// between a decision and its effect.
#ifndef CVGPREVIEWENGINE_P_H
#define CVGPREVIEWENGINE_P_H

#include <functional>

struct CVGPreviewEngineHooks
{
    // Worker: it has decided to end (nothing queued) and is about to end.
    std::function<void()> beforeEnd;
    // addSource or startThread: a worker that decided to end is still running;
    // the caller waits for it to end before starting it again.
    std::function<void()> waitingForEnd;
    // Worker: the load callback is asked, before its pause.
    std::function<void()> loadAsked;
};

#endif // CVGPREVIEWENGINE_P_H
