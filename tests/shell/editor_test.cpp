// The root widget in this process: the refresh tick, the placement of the
// splitter and the panel, the script interface's window members, closing.
#include "shell/cvgeditor.h"
#include "shell/cvgeditorsplitter.h"
#include "shell/cvgwebcontrol.h"
#include "script/cvgscriptengine.h"
#include "storage/cvgstorage.h"

#include "controls/uiwait.h"

#include "../common/testtime.h"
#include "bookworld.h"
#include "closerequest.h"
#include "shell_test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Runs script text through the editor's own engine under the name test.js and returns its result,
// so tests can read script values back.
QScriptValue run(CVGEditor &editor, const QString &script)
{
    return editor.scriptEngineOwned()->runScript(script, QStringLiteral("test.js"));
}

// Runs an event loop, as the program's own, until the window has gone or
// the limit has passed; whether it went.
bool goesWithin(QWidget &window, int ms)
{
    // The loop is a nested one, so the window's close, hide and deferred deletes are handled just
    // as the program's own loop would handle them.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isVisible())
            loop.quit();
    });
    // Polls visibility every 20 ms, so the loop quits at most about one poll after the window
    // goes.
    poll.start(20);
    // The limit goes through scaledMs, and this timer ends the loop whether or not the window has
    // gone; the return value tells the two apart.
    QTimer::singleShot(scaledMs(ms), &loop, &QEventLoop::quit);
    loop.exec();
    return !window.isVisible();
}

} // namespace

// Each refreshClick advances the wait angle by 30 degrees and wraps after 12 ticks: tick 11 gives
// 330, tick 12 gives 0, tick 13 gives 30 and tick 24 gives 0 again.
TEST(ShellEditor, WaitAngleRunsRound)
{
    CVGEditor editor;
    const double start = editor.waitAngle();
    EXPECT_EQ(start, 0.0);
    struct Row { int ticks; double angle; };
    int done = 0;
    // The done counter carries over between rows, so each row's ticks are a running total rather
    // than a fresh count.
    for (const Row &row : {Row{1, 30}, Row{11, 330}, Row{12, 0}, Row{13, 30}, Row{24, 0}}) {
        for (; done < row.ticks; ++done)
            QMetaObject::invokeMethod(&editor, "refreshClick");
        EXPECT_EQ(editor.waitAngle(), row.angle) << row.ticks;
    }
}

// With a 1000x800 root the panel takes rows 774 to 799. The splitter starts at y -1 and is 775
// high, so its last row, 773, lies just above the panel.
TEST(ShellEditor, SplitterFollowsThePanel)
{
    CVGEditor editor;
    editor.setWindowState(Qt::WindowNoState);
    editor.resize(1000, 800);
    editor.show();
    QApplication::processEvents();
    ASSERT_EQ(editor.height(), 800);
    EXPECT_EQ(editor.webControl()->geometry(), QRect(0, 774, 1000, 26));
    EXPECT_EQ(editor.splitter()->geometry(), QRect(0, -1, 1000, 775));

    // The splitter moves up by the panel's offset: -1 - 100 = -101. An expanded panel has offset
    // 774, which gives -775.
    editor.webControl()->applyOffset(100);
    EXPECT_EQ(editor.splitter()->y(), -101);
    editor.webControl()->expand();
    EXPECT_EQ(editor.webControl()->geometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(editor.splitter()->y(), -775);
    editor.webControl()->reduce();
    EXPECT_EQ(editor.splitter()->y(), -1);
    EXPECT_EQ(editor.minimumSize(), QSize(780, 500));
}

// Script calls to showMaximized and close only emit signals. The window stays visible with its
// geometry unchanged, and sendToScript passes a string with a quote through unchanged.
TEST(ShellEditor, WindowMembersOnlySignal)
{
    CVGEditor editor;
    editor.setWindowState(Qt::WindowNoState);
    editor.resize(900, 600);
    editor.show();
    QApplication::processEvents();
    const QRect before = editor.geometry();
    QSignalSpy maximized(&editor, &CVGEditor::signalShowMaximized);
    QSignalSpy closed(&editor, &CVGEditor::signalClose);
    QSignalSpy fromWeb(&editor, &CVGEditor::signalFromWeb);
    run(editor, "app.showMaximized(); app.close(); app.sendToScript('x\"y');");
    QApplication::processEvents();
    EXPECT_EQ(maximized.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(fromWeb.count(), 1);
    EXPECT_EQ(fromWeb.at(0).at(0).toString(), "x\"y");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.geometry(), before);

    // After the first run the geometry members answer rectangles.
    EXPECT_EQ(run(editor, "var r = app.appGeometry(); r.width() + 'x' + r.height()").toString(), "900x600");
    // Screen indices -1 and 99 are both out of range for one screen and answer the same width.
    EXPECT_EQ(run(editor, "app.appScreenGeometry(-1).width() == app.appScreenGeometry(99).width()").toBool(), true);
    EXPECT_EQ(run(editor, "app.appScreenCount()").toInt32(), 1);
    EXPECT_EQ(run(editor, "app.getVersion() + ' ' + app.appOS() + ' ' + app.isDebugMode()").toString(),
              "2.40 OS_MAC false");
}

// The close query is made only once a project path is registered. Only a returned false keeps the
// window; 0, no return value and a throw all close. A nested closeApp made during the query does
// not override its false.
TEST(ShellEditor, CloseRows)
{
    QTemporaryDir book;
    struct Row { const char *what; bool project; const char *query; bool closes; int queries; };
    const Row rows[] = {
        {"no project: no query", false, "return false;", true, 0},
        {"false keeps the window", true, "return false;", false, 1},
        {"true closes", true, "return true;", true, 1},
        {"a number closes", true, "return 0;", true, 1},
        {"nothing closes", true, "", true, 1},
        {"a throw is logged and closes", true, "throw new Error('query failed');", true, 1},
        {"a close during the query is ignored", true, "app.closeApp(); return false;", false, 1},
    };
    for (const Row &row : rows) {
        CVGEditor editor;
        editor.show();
        if (row.project)
            editor.storage()->addPathInEncoder("book:\\\\", book.path(), false);
        // The queries counter lives in the script, so each row can read back how many times the
        // query ran.
        run(editor, QString("var queries = 0; function appCloseQueryEvent() { ++queries; %1 }").arg(row.query));
        editor.closeApp();
        QApplication::processEvents();
        EXPECT_EQ(!editor.isVisible(), row.closes) << row.what;
        EXPECT_EQ(run(editor, "queries").toInt32(), row.queries) << row.what;
    }
    // No function to call: closes.
    CVGEditor editor;
    editor.show();
    editor.storage()->addPathInEncoder("book:\\\\", book.path(), false);
    // With appCloseQueryEvent set to a number, there is nothing to call and the close goes ahead.
    run(editor, "appCloseQueryEvent = 5;");
    editor.closeApp();
    EXPECT_FALSE(editor.isVisible());
}

TEST(ShellEditor, CloseDuringAModalWaitIsIgnored)
{
    CVGEditor editor;
    editor.show();
    bool visibleDuringModal = false;
    // This timer fires inside modal.exec's own loop, so closeApp runs while a modal wait is in
    // progress.
    QTimer::singleShot(0, [&] {
        QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        editor.closeApp();
        visibleDuringModal = editor.isVisible();
        if (dialog)
            dialog->reject();
    });
    QDialog modal;
    modal.setModal(true);
    QTimer::singleShot(2000, &modal, &QDialog::reject); // in case the first timer came too early
    modal.exec();
    EXPECT_TRUE(visibleDuringModal);
    // Once the modal loop has ended, the same call closes the window.
    editor.closeApp();
    EXPECT_FALSE(editor.isVisible());
}

// A close button's request, sent over X, ends the editor when it comes while
// the editor is busy: right after its book opened, with the loader at work,
// and during a wait that holds input back (a drop's or an undo's), after
// which the editor has nothing else to do.
TEST(ShellEditor, CloseRequestWhileBusyEndsTheEditor)
{
    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("busy", 8);
    ASSERT_FALSE(book.isEmpty());
    // The first round sends the request right after the book is set; the second sends it from
    // inside a uiWaitWhile wait.
    for (const bool duringWait : {false, true}) {
        SCOPED_TRACE(duringWait ? "during a wait that holds input back" : "while the book loads");
        CVGEditor editor;
        world.attach(editor);
        editor.setGeometry(0, 0, 1100, 800);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        if (!duringWait) {
            ASSERT_TRUE(editor.setProjectSource(book));
            ASSERT_TRUE(sendCloseRequest(editor));
        } else {
            QElapsedTimer sent;
            bool ok = false;
            // The predicate sends the request on its first call, then keeps the wait going for 300
            // ms, so the request reaches the editor while input is held back.
            uiWaitWhile([&] {
                if (!sent.isValid()) {
                    ok = sendCloseRequest(editor);
                    sent.start();
                }
                return sent.elapsed() < 300;
            }, -1);
            ASSERT_TRUE(ok);
        }
        // The ten-second limit, scaled by goesWithin, covers both the load in progress and the end
        // of the wait.
        EXPECT_TRUE(goesWithin(editor, 10000));
    }
}
