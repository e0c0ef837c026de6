#include "cvgpageviewthread.h"

#include "cvgpageview.h"
#include "cvgpageviewscene.h"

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

void CVGPageViewThread::run()
{
    running = true;
    while (!stopFlag) {
        breakFlag = false;
        CVGGraphicsItem *page = nextPage();
        if (!page) {
            pause(10);
            continue;
        }
        page->check();
        if (breakFlag) {
            // Taken up again first when it is in view (the loop may be
            // stopping: the scene keeps that for the next start).
            if (CVGPageViewScene *scene = view->scene)
                scene->revisitPage(page);
            continue;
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
