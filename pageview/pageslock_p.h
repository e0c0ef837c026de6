// Private to pageview/: the lock of the scene's page list and round-robin
// position. A QMutexLocker that also tells ThreadSanitizer about the lock
// (Qt 5 is not built for it, and a QMutex that waits inside Qt is invisible
// to it), so the loader's and the GUI thread's uses of the list are seen as
// ordered.
#ifndef PAGESLOCK_P_H
#define PAGESLOCK_P_H

#include <common/sanitizerhints.h>

#include <QMutex>

class CVGPagesLock
{
public:
    explicit CVGPagesLock(QMutex *mutex)
        : m_mutex(mutex)
    {
        m_mutex->lock();
        tsanAcquire(m_mutex);
    }
    ~CVGPagesLock()
    {
        tsanRelease(m_mutex);
        m_mutex->unlock();
    }
    CVGPagesLock(const CVGPagesLock &) = delete;
    CVGPagesLock &operator=(const CVGPagesLock &) = delete;

private:
    QMutex *m_mutex;
};

#endif // PAGESLOCK_P_H
