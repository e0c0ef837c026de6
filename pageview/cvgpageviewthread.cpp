#include "cvgpageviewthread.h"

#include "cvgpageview.h"
#include "cvgpageviewscene.h"
#include "pageslock_p.h"

#include <common/sanitizerhints.h>
#include <render/cvggraphicsitem.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

namespace {

// Longest single sleep of a pause: a stop or break waits no longer than this.
constexpr int kPauseStepMs = 5;
// How long a stop lets a synchronisation asked for just before run first.
constexpr int kSyncBoundMs = 500;
// How long a stop waits for the loop between two hand-overs.
constexpr int kStopStepMs = 5;
// A resting loop is woken by every change that may give it work (the
// removals queued included); it looks for removals this often besides.
constexpr int kRestStepMs = 2000;

// While `busy()` holds, at most `boundMs` (negative: no bound), hands over
// what a waiting loop may need of the GUI thread, then sleeps `sleepMs`:
// the loader's calls to the items and the calls queued to the view (the
// synchronisation). Nothing else: no repaint, timer or input runs in here.
void handOverWhile(QObject *view, const std::function<bool()> &busy, int boundMs, int sleepMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, CVGGraphicsItem::loaderCallEventType());
        if (view)
            QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
        QThread::msleep(unsigned(sleepMs));
    } while (busy() && (boundMs < 0 || clock.elapsed() <= boundMs));
}

} // namespace

CVGPageViewThread::CVGPageViewThread(CVGPageView *view_)
    : QThread(view_), view(view_)
{
}

CVGPageViewThread::~CVGPageViewThread()
{
    // The view stops the loop first; this only covers a thread left running.
    stopFlag = true;
    breakFlag = true;
    wait();
    // All the thread did (Qt's reads of this object as it started included)
    // comes before wait() returns, which ThreadSanitizer cannot see.
    tsanAcquire(this);
}

void CVGPageViewThread::start(QThread::Priority priority)
{
    if (isRunning())
        return;
    stopFlag = false;
    breakFlag = false;
    QThread::start(priority);
}

void CVGPageViewThread::stop()
{
    if (!isRunning())
        return;
    // A synchronisation the loop asked for just before runs first, unless
    // this stop comes from inside it; a request nobody takes within the
    // bound is given up.
    if (!view || !view->inSynchronisation())
        handOverWhile(view, [this]() { return m_syncWanted.load(); }, kSyncBoundMs, 1);
    stopFlag = true;
    breakFlag = true;
    // A resting loop hears the flags at once.
    CVGGraphicsItem::wakeLoader();
    const bool blocked = view ? view->blockSignals(true) : false;
    // The loop sees the flags wherever it waits (its pauses, its waits for
    // the GUI thread); what it posted meanwhile is still handed over.
    handOverWhile(
        view,
        [this]() {
            // A handed-over call may stop and start the loop itself; that
            // stop ends with the flags cleared, this one still holds.
            stopFlag = true;
            breakFlag = true;
            return !wait(QDeadlineTimer(kStopStepMs));
        },
        -1, 0);
    // Ended (wait() above): what the loop did is ours now.
    tsanAcquire(this);
    if (view)
        view->blockSignals(blocked);
    stopFlag = false;
}

void CVGPageViewThread::loopBreak()
{
    breakFlag = true;
    CVGGraphicsItem::wakeLoader();
}

int CVGPageViewThread::getSleepLoop() const
{
    const int idle = view ? view->idle.load() : 1;
    return idle >= 0 && idle <= 2 ? sleepLoop[idle] : sleepCallback[1];
}

int CVGPageViewThread::getSleepCallback() const
{
    const int idle = view ? view->idle.load() : 1;
    return idle >= 0 && idle <= 2 ? sleepCallback[idle] : sleepCallback[1];
}

bool CVGPageViewThread::callLoadStatic(void *context, CVGGraphicsItem *item)
{
    return context ? static_cast<CVGPageViewThread *>(context)->callLoad(item) : true;
}

bool CVGPageViewThread::callLoad(CVGGraphicsItem *item)
{
    Q_UNUSED(item)
    if (breakFlag)
        return false;
    // Only the loop's own passes pause; the GUI thread's loads go on at once.
    if (QThread::currentThread() == this)
        pause(getSleepCallback());
    return !breakFlag;
}

void CVGPageViewThread::pause(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = ms; left > 0 && !breakFlag && !stopFlag; left = ms - clock.elapsed())
        QThread::msleep(unsigned(std::min<qint64>(left, kPauseStepMs)));
}

CVGGraphicsItem *CVGPageViewThread::nextPage()
{
    CVGPageViewScene *scene = view ? view->scene : nullptr;
    if (!scene)
        return nullptr;
    // The edited spread's pages change only while the loop is stopped.
    if (!scene->pagesSelected.isEmpty())
        return scene->getPageSelectedFromIterLoop();
    return scene->getPageFromIterLoop();
}

int CVGPageViewThread::roundSize() const
{
    CVGPageViewScene *scene = view ? view->scene : nullptr;
    if (!scene)
        return 0;
    if (!scene->pagesSelected.isEmpty())
        return scene->pagesSelected.size();
    CVGPagesLock lock(&scene->mutex);
    return scene->pagesAll.size();
}

bool CVGPageViewThread::restsUnwoken() const
{
    return resting && m_restingAfter == CVGGraphicsItem::loaderWakeCount();
}

void CVGPageViewThread::rest(quint64 seen)
{
    m_restingAfter = seen;
    resting = true;
    while (!stopFlag && !breakFlag && !CVGGraphicsItem::waitLoaderWake(seen, kRestStepMs)) {
        CVGPageViewScene *scene = view->scene;
        if (scene && scene->hasItemsToRemove())
            break;
    }
    resting = false;
}

void CVGPageViewThread::run()
{
    running = true;
    // Checks in a row that found nothing to do, and the wake count before
    // the first of them: a wake since starts the count again.
    int idleChecks = 0;
    quint64 idleSince = 0;
    while (!stopFlag) {
        breakFlag = false;
        CVGGraphicsItem *page = nextPage();
        if (!page) {
            pause(10);
            continue;
        }
        const quint64 wake = CVGGraphicsItem::loaderWakeCount();
        const quint64 work = CVGGraphicsItem::loaderWorkCount();
        page->check();
        ++checks;
        if (breakFlag) {
            idleChecks = 0;
            // Taken up again first when it is in view (the loop may be
            // stopping: the scene keeps that for the next start).
            if (CVGPageViewScene *scene = view->scene)
                scene->revisitPage(page);
            continue;
        }
        if (CVGGraphicsItem::loaderWorkCount() != work || (idleChecks > 0 && wake != idleSince)) {
            idleChecks = 0;
        } else if (idleChecks++ == 0) {
            idleSince = wake;
        }
        CVGPageViewScene *scene = view->scene;
        if (scene && scene->hasItemsToRemove()) {
            // Waits for the GUI thread to take the items out; a stop ends
            // the wait (the slot then finds nobody waiting and does nothing).
            m_syncWanted = true;
            emit signalSynhronize();
            while (m_syncWanted && !stopFlag)
                QThread::msleep(1);
            m_syncWanted = false;
        }
        if (idleChecks > 0 && idleChecks >= roundSize()) {
            rest(idleSince);
            idleChecks = 0;
            continue;
        }
        pause(getSleepLoop());
    }
    running = false;
    tsanRelease(this);
}

CVGLoaderPause::CVGLoaderPause(CVGPageView *view)
    : m_view(view)
{
    if (m_view && m_view->thread.isRunning()) {
        m_view->thread.stop();
        m_restart = true;
    }
}

CVGLoaderPause::~CVGLoaderPause()
{
    if (m_restart)
        m_view->thread.start();
}
