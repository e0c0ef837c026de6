// The live wrappers, so that code holding none (the font engine's purge) can
// borrow the context of its thread.
#include "cvggl.h"
#include "cvggl_p.h"
#include "glentries_p.h"
#include "vglock_p.h"

#include <QGLContext>
#include <QMutex>
#include <QOpenGLContext>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

QMutex registryMutex;
// Weak pointers, so the registry never keeps a life alive; expired entries are dropped at each
// registration.
std::vector<std::weak_ptr<CVGGLLife>> registry;

} // namespace

void vgRegisterWrapper(const std::shared_ptr<CVGGLLife> &life)
{
    VGMutexLocker lock(&registryMutex);
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [](const std::weak_ptr<CVGGLLife> &w) { return w.expired(); }),
                   registry.end());
    registry.push_back(life);
}

bool vgWithThreadContext(const std::function<void()> &work)
{
    // Live lives are copied out under the registry lock, which is released before any life's own
    // mutex is taken, so the two locks are never held together here.
    std::vector<std::shared_ptr<CVGGLLife>> lives;
    {
        VGMutexLocker lock(&registryMutex);
        for (const auto &w : registry)
            if (auto life = w.lock())
                lives.push_back(life);
    }
    for (const auto &life : lives) {
        VGMutexLocker lock(&life->mutex);
        CVGGL *gl = life->gl;
        // Only a wrapper whose context belongs to the calling thread qualifies. The first one that
        // becomes current runs `work` and ends the search; false means `work` never ran.
        if (!gl || !gl->context || !gl->context->contextHandle()
            || gl->context->contextHandle()->thread() != QThread::currentThread())
            continue;
        VGGLContextRestorer restore;
        if (!gl->makeCurrent())
            continue;
        work();
        return true;
    }
    return false;
}
