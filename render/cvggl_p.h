// Private to render/: reaching a wrapper of the calling thread from code that
// holds none (the font engine's purge).
#ifndef CVGGL_P_H
#define CVGGL_P_H

#include <functional>

// Runs `work` with the context of a live wrapper whose context belongs to the
// calling thread made current, then restores the caller's context. False, and
// `work` not run, when there is no such wrapper.
bool vgWithThreadContext(const std::function<void()> &work);

// The wrapper registry behind it; every wrapper joins on construction.
class CVGGLLife;
void vgRegisterWrapper(const std::shared_ptr<CVGGLLife> &life);

#endif // CVGGL_P_H
