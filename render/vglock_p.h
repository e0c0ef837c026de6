// Private to render/: the folder's lock helpers. They are QMutex and
// QMutexLocker, and under ThreadSanitizer they also tell it about each lock
// and unlock: Qt 5 is not built for it, and a QMutex that waits in Qt's own
// code is invisible to it.
#ifndef VGLOCK_P_H
#define VGLOCK_P_H

#include <common/sanitizerhints.h>

#include <QMutex>

inline void vgLockAcquired(QMutex *m) { tsanAcquire(m); }
inline void vgLockReleasing(QMutex *m) { tsanRelease(m); }

inline bool vgTryLock(QMutex &m)
{
    if (!m.tryLock())
        return false;
    vgLockAcquired(&m);
    return true;
}

inline void vgUnlock(QMutex &m)
{
    vgLockReleasing(&m);
    m.unlock();
}

class VGMutexLocker
{
public:
    explicit VGMutexLocker(QMutex *m) : m_mutex(m) { relock(); }
    ~VGMutexLocker() { unlock(); }
    VGMutexLocker(const VGMutexLocker &) = delete;
    VGMutexLocker &operator=(const VGMutexLocker &) = delete;

    void unlock()
    {
        if (m_locked) {
            vgUnlock(*m_mutex);
            m_locked = false;
        }
    }
    void relock()
    {
        if (!m_locked) {
            m_mutex->lock();
            vgLockAcquired(m_mutex);
            m_locked = true;
        }
    }

private:
    QMutex *m_mutex;
    bool m_locked = false;
};

#endif // VGLOCK_P_H
