// The page view's loader: walks the open book's pages round robin and has
// each bring its images up to date for the way it is shown (the preview in
// overview, the textures in editing), the edited spread's pages alone while
// the scene lists them. It pauses between pages and between loading steps by
// the view's idle state, and when items wait for removal it has the GUI
// thread take them out (a blocking queued signal) before it goes on. Once a
// whole round found nothing to do it rests until something wakes it.
//
// Threads: run() is the loader thread; everything else is the GUI thread's.
// The loop reads the view's scene and idle state, the scene's page lists
// (pagesAll under the scene's mutex, pagesSelected only while it cannot
// change) and the removal count. The GUI thread stops the loop before it
// changes the scene, the mode or the page structure, and restarts it after.
#ifndef CVGPAGEVIEWTHREAD_H
#define CVGPAGEVIEWTHREAD_H

#include <QThread>

#include <atomic>

class CVGGraphicsItem;
class CVGPageView;

class CVGPageViewThread : public QThread
{
    Q_OBJECT

public:
    explicit CVGPageViewThread(CVGPageView *view);
    ~CVGPageViewThread() override;

    // Starts the loop when it is not running.
    void start(QThread::Priority priority = QThread::InheritPriority);
    // Ends the loop and waits for it, delivering posted calls (not paint,
    // timer or input events) meanwhile so that a synchronisation the loop
    // asked for just before still runs. Nothing when not running. The loop
    // gives up every wait for the GUI thread when it is asked to stop, so a
    // stop from inside the synchronisation, or from a slot the loop waits
    // for, returns too, and no stop depends on the view being repainted.
    void stop();
    // The page being checked ends its loading at its next step.
    void loopBreak();
    // Pauses in milliseconds for the view's current idle state.
    int getSleepLoop() const;
    int getSleepCallback() const;

    // Whether the loop waits for the synchronisation now: only then may the
    // GUI thread change the lists the loop reads; syncDone lets it go on.
    bool syncWanted() const { return m_syncWanted.load(); }
    void syncDone() { m_syncWanted = false; }

    // The load callback every item gets; `context` is the thread.
    static bool callLoadStatic(void *context, CVGGraphicsItem *item);
    bool callLoad(CVGGraphicsItem *item);

    CVGPageView *view;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> breakFlag{false};
    std::atomic<bool> running{false};
    int sleepLoop[3] = {0, 10, 100};
    int sleepCallback[3] = {0, 1, 100};
    // Pages checked since construction, and whether the loop rests: a whole
    // round of its pages found nothing to do and nothing woke it since
    // (CVGGraphicsItem::wakeLoader).
    std::atomic<quint64> checks{0};
    std::atomic<bool> resting{false};
    // Whether the loop rests and no wake came since it began to: a rest seen
    // just after a change may be one the change already ended. Any thread.
    bool restsUnwoken() const;

signals:
    // Emitted on the loader thread; queued to the view, whose slot runs
    // while the loop waits (until syncDone, or a stop).
    void signalSynhronize();

protected:
    void run() override;

private:
    CVGGraphicsItem *nextPage();
    // Pages in one round: the edited spread's while listed, else the book's.
    int roundSize() const;
    // Waits for a wake (or a stop, a break, items to remove) after `seen`.
    void rest(quint64 seen);
    // Sleeps `ms` in short steps, ending early when the loop is to break.
    void pause(int ms);

    std::atomic<bool> m_syncWanted{false};
    // The wake count the current rest waits to pass.
    std::atomic<quint64> m_restingAfter{0};
};

// Stops the loader of `view` for a scope and restarts it at the end when it
// was running. Null view: nothing. GUI thread.
class CVGLoaderPause
{
public:
    explicit CVGLoaderPause(CVGPageView *view);
    ~CVGLoaderPause();
    CVGLoaderPause(const CVGLoaderPause &) = delete;
    CVGLoaderPause &operator=(const CVGLoaderPause &) = delete;

private:
    CVGPageView *m_view;
    bool m_restart = false;
};

#endif // CVGPAGEVIEWTHREAD_H
