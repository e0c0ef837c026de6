// The web panel as a drawer: collapsed and expanded geometry, dragging the
// bar, the lock, and the console box seam.
#include "shell/cvgwebcontrol.h"
#include "shell/cvgwebcontroltoolbox.h"
#include "shell/cvgwebcontrolview.h"
#include "shell/cvgwebpage.h"
#include "storage/cvgstorage.h"

#include "shell_test_helpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebFrame>
#include <QWebHistory>

namespace {

// A root of W x H with the panel in its bottom rows, as the editor places it.
struct Drawer
{
    // Creates the panel as a child of the root, with the storage and two null arguments, places
    // it, and shows the root so that geometry is live.
    explicit Drawer(int w = 1000, int h = 800)
    {
        root.resize(w, h);
        control = new CVGWebControl(&storage, nullptr, nullptr, &root);
        place();
        root.show();
    }
    // The base rectangle runs from (0, h-26) to (w-1, h-1) inclusive. For 1000x800 that is
    // QRect(0, 774, 1000, 26), the collapsed geometry. Call it again after each resize of the
    // root.
    void place()
    {
        const int w = root.width();
        const int h = root.height();
        control->setBaseGeometry(QRect(QPoint(0, h - 26), QPoint(w - 1, h - 1)));
    }
    // A mouse event on the tool box at a y in the root's coordinates.
    void mouse(QEvent::Type type, int rootY, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // The point is mapped from the root into the bar at x 50. The event's button is always the
        // left one, and buttons lets a release pass NoButton.
        QWidget *bar = control->toolBox();
        const QPoint local = bar->mapFrom(&root, QPoint(50, rootY));
        QMouseEvent event(type, local, bar->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    // Declared before root, so it is destroyed after root, and root deletes the control as its
    // child.
    CVGStorage storage;
    QWidget root;
    CVGWebControl *control;
};

// Each console box the page raises is recorded here as "title|text".
QStringList g_boxes;
void recordBox(const QString &title, const QString &text)
{
    g_boxes << title + "|" + text;
}

} // namespace

// The tool box is the panel's top 20 rows.
TEST(ShellPanel, CollapsedAndExpandedGeometry)
{
    Drawer d(1000, 800);
    EXPECT_EQ(d.control->geometry(), QRect(0, 774, 1000, 26));
    EXPECT_EQ(d.control->state(), CVGWebControl::StateCollapsed);
    EXPECT_EQ(d.control->toolBox()->geometry(), QRect(0, 0, 1000, 20));

    d.control->expand();
    EXPECT_EQ(d.control->geometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(d.control->state(), CVGWebControl::StateExpanded);
    // The view sits 4 columns in from each side, below the 20-row bar, and 774 high: 20 + 774
    // leaves 6 rows under it in 800.
    EXPECT_EQ(d.control->webView()->geometry(), QRect(4, 20, 992, 774));

    // Resizing keeps an expanded panel at the full new height.
    d.root.resize(900, 600);
    // place must come before resizeParentEvent, which works from the new base rectangle; an
    // expanded panel then fills the whole 900x600.
    d.place();
    d.control->resizeParentEvent(nullptr);
    EXPECT_EQ(d.control->geometry(), QRect(0, 0, 900, 600));

    d.control->reduce();
    // A collapsed panel keeps to the bottom 26 rows: 600 - 26 = 574.
    EXPECT_EQ(d.control->geometry(), QRect(0, 574, 900, 26));
    d.root.resize(1000, 700);
    d.place();
    d.control->resizeParentEvent(nullptr);
    EXPECT_EQ(d.control->geometry(), QRect(0, 674, 1000, 26));
}

TEST(ShellPanel, DraggingTheBar)
{
    // The state columns are compared as plain integers with state().
    struct Row { const char *what; int pressY; int moveY; int releaseY; int offsetAfterMove; int stateAfterMove;
                 int offsetAfterRelease; int stateAfterRelease; };
    // The offset after a move is press y minus move y (780 - 680 = 100), capped at 774 = 800 - 26
    // when the move goes above the top. State is 2 after a lesser move or a click and 3 at 774. On
    // release, 100 is in the lower half of 774 and returns to 0; 500 is in the upper half and
    // snaps to 774.
    const Row rows[] = {
        {"up 100, released in the lower half", 780, 680, 680, 100, 2, 0, 2},
        {"up 500, released in the upper half", 780, 280, 280, 500, 2, 774, 3},
        {"above the top edge", 780, -300, -300, 774, 3, 774, 3},
        {"a click without a move", 780, 780, 780, 0, 2, 0, 2},
    };
    for (const Row &row : rows) {
        Drawer d(1000, 800);
        d.mouse(QEvent::MouseButtonPress, row.pressY);
        d.mouse(QEvent::MouseMove, row.moveY);
        EXPECT_EQ(d.control->offset(), row.offsetAfterMove) << row.what;
        EXPECT_EQ(d.control->state(), row.stateAfterMove) << row.what;
        // The panel grows upward by its offset, so its top is 774 minus the offset.
        EXPECT_EQ(d.control->geometry().top(), 774 - row.offsetAfterMove) << row.what;
        d.mouse(QEvent::MouseButtonRelease, row.releaseY, Qt::NoButton);
        EXPECT_EQ(d.control->offset(), row.offsetAfterRelease) << row.what;
        EXPECT_EQ(d.control->state(), row.stateAfterRelease) << row.what;
    }
}

TEST(ShellPanel, DoubleClickAndLock)
{
    Drawer d(1000, 800);
    // A double click on the collapsed bar at y 780 expands the panel. After that the bar is at the
    // top, so the double click at y 5 lands on it and collapses the panel.
    d.mouse(QEvent::MouseButtonDblClick, 780);
    d.mouse(QEvent::MouseButtonRelease, 780, Qt::NoButton);
    EXPECT_EQ(d.control->state(), CVGWebControl::StateExpanded);
    EXPECT_EQ(d.control->offset(), 774);
    d.mouse(QEvent::MouseButtonDblClick, 5);
    d.mouse(QEvent::MouseButtonRelease, 5, Qt::NoButton);
    EXPECT_EQ(d.control->state(), CVGWebControl::StateCollapsed);

    // While locked, a drag and a double click leave the offset at 0, but expand and reduce called
    // directly still move the panel.
    d.control->setLock(true);
    d.mouse(QEvent::MouseButtonPress, 780);
    d.mouse(QEvent::MouseMove, 100);
    d.mouse(QEvent::MouseButtonRelease, 100, Qt::NoButton);
    d.mouse(QEvent::MouseButtonDblClick, 780);
    EXPECT_EQ(d.control->offset(), 0);
    EXPECT_EQ(d.control->state(), CVGWebControl::StateCollapsed);
    // The page's own calls still work.
    d.control->expand(true);
    EXPECT_EQ(d.control->offset(), 774);
    d.control->reduce(false);
    EXPECT_EQ(d.control->offset(), 0);

    struct Row { int value; int stored; };
    // Durations below 100 are stored as 100; larger values are kept.
    for (const Row &row : {Row{50, 100}, Row{99, 100}, Row{100, 100}, Row{2500, 2500}}) {
        d.control->setDuration(row.value);
        EXPECT_EQ(d.control->animationDuration(), row.stored) << row.value;
    }
}

TEST(ShellPanel, ConsoleMessagesGoToTheBoxSeam)
{
    g_boxes.clear();
    // The handler is installed before the Drawer creates its page, and is reset afterwards so
    // later tests record nothing.
    CVGWebPage::setConsoleBoxHandler(recordBox);
    Drawer d;
    ASSERT_TRUE(setHtmlAndWait(d.control->webView(),
                               "<html><body><script>\nconsole.log('hello');\nnoSuchFunction();\n</script></body></html>",
                               QUrl("file:///fixture/page.html")));
    CVGWebPage::setConsoleBoxHandler(nullptr);
    ASSERT_EQ(g_boxes.size(), 2);
    EXPECT_EQ(g_boxes[0], QString::fromUtf8("Ошибка интерфейса|2 : hello : file:///fixture/page.html"));
    EXPECT_TRUE(g_boxes[1].startsWith(QString::fromUtf8("Ошибка интерфейса|3 : ReferenceError"))) << g_boxes[1].toStdString();
}

namespace {

// A menu of the view's own, when one opens: its entries; its "Reload" is
// chosen, as a user would.
struct MenuWatch
{
    bool shown = false;
    QStringList entries;
    void arm()
    {
        // The zero-delay timer fires inside the context menu's own exec loop, so a menu of the
        // view's own is the active popup when it runs.
        QTimer::singleShot(0, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            QAction *reload = nullptr;
            for (QAction *action : menu->actions()) {
                entries << action->text();
                if (action->text() == QLatin1String("Reload"))
                    reload = action;
            }
            if (reload)
                reload->trigger();
            // Closing the menu ends its loop, so the sendEvent that opened it returns.
            menu->close();
        });
    }
};

// The key events go straight to the view, without focus handling, as a press followed by a
// release.
void key(QWidget *view, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QApplication::sendEvent(view, &release);
}

} // namespace

// The panel shows the interface and nothing of a browser's own: no menu with
// Back and Reload, no key, action or dropped file that reloads or leaves the
// page (a reloaded interface has forgotten the open book). The engine starts
// such loads within the call that asks for them.
TEST(ShellPanel, NoNavigationOfTheViewsOwn)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.html");
    const QString second = dir.filePath("second.html");
    ASSERT_TRUE(writeFile(first, "<html><body><p>first</p></body></html>"));
    ASSERT_TRUE(writeFile(second, "<html><body><p>second</p></body></html>"));
    Drawer d;
    d.control->expand();
    QWebView *view = d.control->webView();
    QWebPage *page = view->page();
    const QPoint inPage(200, 100);
    MenuWatch menu;

    struct Row
    {
        const char *what;
        bool forwardAhead;   // starts on the first page with the second ahead
        std::function<void()> input;
    };
    const Row rows[] = {
        {"the view's context menu and its Reload", false, [&] {
             menu.arm();
             QContextMenuEvent event(QContextMenuEvent::Mouse, inPage, view->mapToGlobal(inPage));
             QApplication::sendEvent(view, &event);
         }},
        {"the Reload key", false, [&] { key(view, Qt::Key_Refresh); }},
        {"F5", false, [&] { key(view, Qt::Key_F5); }},
        {"the Back key", false, [&] { key(view, Qt::Key_Back); }},
        {"Backspace", false, [&] { key(view, Qt::Key_Backspace); }},
        {"Alt+Left", false, [&] { key(view, Qt::Key_Left, Qt::AltModifier); }},
        {"the Forward key", true, [&] { key(view, Qt::Key_Forward); }},
        {"a file dropped on the page", false, [&] {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(first)});
             const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
             QDragEnterEvent enter(inPage, actions, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(view, &enter);
             QDragMoveEvent move(inPage, actions, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(view, &move);
             QDropEvent drop(inPage, actions, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(view, &drop);
         }},
        {"the page's Reload action", false, [&] { page->triggerAction(QWebPage::Reload); }},
        {"the page's Back action", false, [&] { page->triggerAction(QWebPage::Back); }},
        {"the page's Forward action", true, [&] { page->triggerAction(QWebPage::Forward); }},
    };
    for (const Row &row : rows) {
        // Each row starts from first then second in the history, so Back and Backspace have a page
        // to go back to.
        ASSERT_TRUE(loadAndWait(view, QUrl::fromLocalFile(first))) << row.what;
        ASSERT_TRUE(loadAndWait(view, QUrl::fromLocalFile(second))) << row.what;
        // Forward rows go back one step first, so the second page lies ahead; the wait for the
        // back load is bounded at 15 s.
        if (row.forwardAhead) {
            bool back = false;
            const auto c = QObject::connect(view, &QWebView::loadFinished, [&] { back = true; });
            page->history()->back();
            waitUntil([&] { return back; }, 15000);
            QObject::disconnect(c);
            ASSERT_EQ(view->url(), QUrl::fromLocalFile(first)) << row.what;
        }
        const QUrl before = view->url();
        // A reload or any navigation replaces the document and loses window.mark, so it shows
        // whether the page survived.
        page->mainFrame()->evaluateJavaScript("window.mark = 'kept';");
        int started = 0;
        int finished = 0;
        const auto s = QObject::connect(view, &QWebView::loadStarted, [&] { ++started; });
        const auto f = QObject::connect(view, &QWebView::loadFinished, [&] { ++finished; });
        // The watch is reset, so shown and entries belong to this row only.
        menu = MenuWatch();
        row.input();
        // Loads start within the call that asks for them, so started is read right after the
        // input.
        const int startedByInput = started;
        // A load that did start is let finish before the next row.
        waitUntil([&] { return finished >= started; }, 15000);
        QObject::disconnect(s);
        QObject::disconnect(f);
        EXPECT_FALSE(menu.shown) << row.what << ": " << menu.entries.join(", ").toStdString();
        EXPECT_EQ(startedByInput, 0) << row.what;
        EXPECT_EQ(view->url(), before) << row.what;
        EXPECT_EQ(page->mainFrame()->evaluateJavaScript("window.mark").toString(), "kept") << row.what;
    }

    // The page's own handler still gets the right click.
    page->mainFrame()->evaluateJavaScript(
        "document.addEventListener('contextmenu', function () { window.asked = 'menu'; });");
    QContextMenuEvent event(QContextMenuEvent::Mouse, inPage, view->mapToGlobal(inPage));
    QApplication::sendEvent(view, &event);
    EXPECT_EQ(page->mainFrame()->evaluateJavaScript("window.asked").toString(), "menu");
}
