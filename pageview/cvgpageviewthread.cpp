#include "cvgpageviewthread.h"

#include "cvgpageview.h"
#include "cvgpageviewscene.h"

#include <controls/uiwait.h>
#include <render/cvggraphicsitem.h>

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Longest single sleep of a pause: a stop or break waits no longer than this.
constexpr int kPauseStepMs = 5;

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
}

void CVGPageViewThread::start(QThread::Priority priority)
{
    if (isRunning()) {
        // A stop asked from inside the synchronisation (which could not wait)
        // is taken back: the loop is blocked there and goes on afterwards.
        if (stopFlag && m_waitingForGui) {
            stopFlag = false;
            breakFlag = false;
        }
        return;
    }
    stopFlag = false;
    breakFlag = false;
    QThread::start(priority);
}

void CVGPageViewThread::stop()
{
    if (!isRunning())
        return;
    stopFlag = true;
    breakFlag = true;
    // The loop waits for the slot this call runs in: it ends when that returns.
    if (m_waitingForGui && QThread::currentThread() != this)
        return;
    const bool blocked = view ? view->blockSignals(true) : false;
    uiWaitWhile(
        [this]() {
            // A nested start may have cleared the flags; this stop still holds.
            stopFlag = true;
            breakFlag = true;
            return running.load();
        },
        -1, 10);
    wait();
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
        if (breakFlag)
            continue;
        CVGPageViewScene *scene = view->scene;
        if (scene && scene->hasItemsToRemove()) {
            m_waitingForGui = true;
            emit signalSynhronize();
            m_waitingForGui = false;
        }
        pause(getSleepLoop());
    }
    running = false;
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
