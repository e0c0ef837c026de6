// Private to document/: tells ThreadSanitizer that a worker thread's last
// steps happen before QThread::wait returns to its owner. Qt 5 is not built
// for it, and its wait for a thread that has already ended passes only
// through a futex that ThreadSanitizer cannot see. Nothing in other builds.
#ifndef THREADEND_P_H
#define THREADEND_P_H

#if defined(__SANITIZE_THREAD__)
#define PB_DOC_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PB_DOC_TSAN 1
#endif
#endif

#ifdef PB_DOC_TSAN
#include <sanitizer/tsan_interface.h>
#endif

class QThread;

// Worker, as the last thing it does with shared state.
inline void threadEnding(QThread *thread)
{
#ifdef PB_DOC_TSAN
    __tsan_release(thread);
#else
    (void)thread;
#endif
}

// Owner, right after QThread::wait returned.
inline void threadEnded(QThread *thread)
{
#ifdef PB_DOC_TSAN
    __tsan_acquire(thread);
#else
    (void)thread;
#endif
}

#endif // THREADEND_P_H
