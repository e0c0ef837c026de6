// Hints to the sanitizers about what they cannot see; nothing in other builds.
//
// ThreadSanitizer: Qt 5 is not built for it, so a QMutex that waits inside
// Qt, or QThread::wait for a thread that has already ended (a futex only),
// orders nothing in its eyes. tsanRelease before the hand-over and
// tsanAcquire after it, on the same address, tell it the order.
//
// LeakSanitizer: Mesa unloads its software driver when the last GL display
// closes, and the report at exit then cannot name the module of the driver's
// own leaks, so their suppression (scripts/lsan-suppressions.txt) would never
// match. keepGlDriverLoaded keeps it loaded for the program's life.
#ifndef SANITIZERHINTS_H
#define SANITIZERHINTS_H

#if defined(__SANITIZE_THREAD__)
#define PB_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PB_TSAN 1
#endif
#endif

#ifdef PB_TSAN
#include <sanitizer/tsan_interface.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

inline void tsanRelease(const void *key)
{
#ifdef PB_TSAN
    __tsan_release(const_cast<void *>(key));
#else
    (void)key;
#endif
}

inline void tsanAcquire(const void *key)
{
#ifdef PB_TSAN
    __tsan_acquire(const_cast<void *>(key));
#else
    (void)key;
#endif
}

inline void keepGlDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
#endif
}

#endif // SANITIZERHINTS_H
