// The frameless main window: resizing by its eight pieces, moving by the
// caption and the top strip, its own maximize, the close query, the content's
// signals, and the size shown while an edge is dragged.
#include "popups_test_helpers.h"

#include "popups/cvgmainwindow.h"
#include "popups/cvgwindowcaption.h"
#include "popups/cvgwindowframe.h"
#include "popups/cvgwindowstatebtn.h"
#include "popups/cvgwindowstatebtnwidget.h"
#include "common/testtime.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the editor's root widget.
class Content : public QWidget
{
    Q_OBJECT
public:
    explicit Content(QWidget *parent) : QWidget(parent)
    {
        // A solid blue background makes the content area visible in screenshots.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(40, 90, 160));
        setPalette(p);
    }
    // allowClose is the answer closeQuery gives. queries counts the calls, so a test can see how
    // often the window asked before closing.
    bool allowClose = true;
    int queries = 0;

signals:
    // Signals the tests emit to drive the window as content would. A plain QWidget without them is
    // accepted as content too.
    void signalShowMaximized();
    void signalShowMinimized();
    void signalShowNormal();
    void signalClose();
    void signalSetWindowTitle(QString title);

public slots:
    // The window calls this before closing; a false answer keeps the window open.
    bool closeQuery()
    {
        ++queries;
        return allowClose;
    }
};

// The geometry of a newly built window, and the geometry restored when its own maximize is toggled
// off.
const QRect kStart(50, 50, 980, 500);

struct Window
{
    Window()
    {
        // The content is parented to the window, so the window's destruction takes the content
        // with it.
        content = new Content(&window);
        window.setContent(content);
        window.show();
        // exposed records whether the window was mapped within the scaled timeout.
        exposed = QTest::qWaitForWindowExposed(&window, scaledMs(5000));
    }
    CVGMainWindow window;
    Content *content;
    bool exposed = false;
};

// Press at the piece's local (1, 1), make one move to the global target, then release with no
// buttons held. Local positions are mapped from the global ones so both agree.
void drag(QWidget *piece, const QPoint &to)
{
    const QPoint from = piece->mapToGlobal(QPoint(1, 1));
    sendMouse(piece, QEvent::MouseButtonPress, QPoint(1, 1), from);
    sendMouse(piece, QEvent::MouseMove, piece->mapFromGlobal(to), to);
    sendMouse(piece, QEvent::MouseButtonRelease, piece->mapFromGlobal(to), to, Qt::NoButton);
}

void doubleClick(QWidget *w)
{
    // A double click needs a press first, both at local (300, 10) in the widget.
    sendMouse(w, QEvent::MouseButtonPress, QPoint(300, 10), w->mapToGlobal(QPoint(300, 10)));
    sendMouse(w, QEvent::MouseButtonDblClick, QPoint(300, 10), w->mapToGlobal(QPoint(300, 10)));
}

} // namespace

TEST(CVGMainWindow, Construction)
{
    CVGMainWindow window;
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    EXPECT_EQ(window.geometry(), kStart);
    // The minimum height equals the start height of 500, so any inward drag of a horizontal edge
    // is refused.
    EXPECT_EQ(window.minimumSize(), QSize(780, 500));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.caption()->title(), QStringLiteral("Редактор фотопродукции KELVARO® (v0.1 Beta)"));
    // Locations 0 and 1 take vertical resize cursors and 2 and 3 horizontal ones; the corners, 4
    // to 7, take diagonal cursors.
    const Qt::CursorShape cursors[8] = {Qt::SizeVerCursor, Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeHorCursor,
                                        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
                                        Qt::SizeFDiagCursor};
    for (int location = 0; location < 8; ++location) {
        SCOPED_TRACE(location);
        CVGWindowFrame *piece = window.framePiece(location);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->location(), location);
        EXPECT_EQ(piece->isCorner(), location >= 4);
        EXPECT_EQ(piece->cursor().shape(), cursors[location]);
    }
    EXPECT_EQ(window.framePiece(VGWFTop)->parentWidget(), window.caption());
    // The buttons: minimize, maximize, close, each 32 x 18, right-aligned in the caption.
    CVGWindowStateBtnWidget *buttons = window.caption()->stateButtons();
    // Each button is 32 pixels wide with a 1-pixel gap between them, giving x offsets 0, 33 and
    // 66.
    EXPECT_EQ(buttons->minimizeButton()->geometry(), QRect(0, 0, 32, 18));
    EXPECT_EQ(buttons->maximizeButton()->geometry(), QRect(33, 0, 32, 18));
    EXPECT_EQ(buttons->closeButton()->geometry(), QRect(66, 0, 32, 18));
}

TEST(CVGMainWindow, ResizeByEdgesAndCorners)
{
    struct Row
    {
        const char *what;
        VGWFLocation piece;
        QPoint to;  // global pointer position of the move
        QRect expected;
    };
    // Worked: dragging the right edge to x 1100 gives a width of 1100 - 50 = 1050. Dragging the
    // left edge to x 30 keeps the right side and gives a width of 1000. Dragging the right edge to
    // 800 would give 750, below the 780 minimum, so the geometry stays at kStart instead of
    // clamping. The last row shows each axis is checked separately: the width is refused and the
    // height accepted.
    const Row rows[] = {
        {"right edge outwards", VGWFRight, QPoint(1100, 300), QRect(50, 50, 1050, 500)},
        {"right edge below the minimum width", VGWFRight, QPoint(800, 300), kStart},
        {"left edge outwards", VGWFLeft, QPoint(30, 300), QRect(30, 50, 1000, 500)},
        {"left edge below the minimum width", VGWFLeft, QPoint(300, 300), kStart},
        {"top edge outwards", VGWFTop, QPoint(400, 20), QRect(50, 20, 980, 530)},
        {"bottom edge outwards", VGWFBottom, QPoint(400, 600), QRect(50, 50, 980, 550)},
        {"bottom edge below the minimum height", VGWFBottom, QPoint(400, 500), kStart},
        {"top-left corner", VGWFTopLeft, QPoint(30, 20), QRect(30, 20, 1000, 530)},
        {"top-right corner", VGWFTopRight, QPoint(1100, 20), QRect(50, 20, 1050, 530)},
        {"bottom-left corner", VGWFBottomLeft, QPoint(30, 600), QRect(30, 50, 1000, 550)},
        {"bottom-right corner", VGWFBottomRight, QPoint(1100, 600), QRect(50, 50, 1050, 550)},
        {"bottom-right, width too small only", VGWFBottomRight, QPoint(700, 600), QRect(50, 50, 980, 550)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Window w;
        CVGWindowFrame *piece = w.window.framePiece(row.piece);
        const QPoint from = piece->mapToGlobal(QPoint(1, 1));
        sendMouse(piece, QEvent::MouseButtonPress, QPoint(1, 1), from);
        // While the button is held, the content is hidden and isContentShown is false; the release
        // shows it again.
        EXPECT_FALSE(w.window.isContentShown());
        EXPECT_TRUE(w.content->isHidden()) << "the content hides while the drag lasts";
        sendMouse(piece, QEvent::MouseMove, piece->mapFromGlobal(row.to), row.to);
        EXPECT_EQ(w.window.geometry(), row.expected);
        sendMouse(piece, QEvent::MouseButtonRelease, piece->mapFromGlobal(row.to), row.to, Qt::NoButton);
        EXPECT_TRUE(w.window.isContentShown());
        EXPECT_FALSE(w.content->isHidden());
        // Processing events lets the layout settle before the content's geometry is checked.
        QApplication::processEvents();
        // The content fills the grid's centre: 5-pixel edges, 22-pixel caption.
        EXPECT_EQ(w.content->geometry(), QRect(5, 22, row.expected.width() - 10, row.expected.height() - 27));
    }
}

TEST(CVGMainWindow, MoveByCaptionAndTopStrip)
{
    Window w;
    CVGWindowCaption *caption = w.window.caption();
    // The window's top-left goes to the pointer less the press position in the caption.
    sendMouse(caption, QEvent::MouseButtonPress, QPoint(100, 10), caption->mapToGlobal(QPoint(100, 10)));
    sendMouse(caption, QEvent::MouseMove, QPoint(0, 0), QPoint(400, 200));
    EXPECT_EQ(w.window.geometry(), QRect(300, 190, 980, 500));

    // A press on the window itself in its top 45 pixels drags it, lower down not.
    sendMouse(&w.window, QEvent::MouseButtonPress, QPoint(300, 40), QPoint(600, 230));
    sendMouse(&w.window, QEvent::MouseMove, QPoint(0, 0), QPoint(320, 60));
    EXPECT_EQ(w.window.pos(), QPoint(20, 20));
    sendMouse(&w.window, QEvent::MouseButtonRelease, QPoint(0, 0), QPoint(320, 60), Qt::NoButton);
    sendMouse(&w.window, QEvent::MouseButtonPress, QPoint(300, 46), QPoint(320, 66));
    sendMouse(&w.window, QEvent::MouseMove, QPoint(0, 0), QPoint(500, 400));
    EXPECT_EQ(w.window.pos(), QPoint(20, 20));
}

TEST(CVGMainWindow, OwnMaximizeToggles)
{
    // The available geometry excludes the screen areas reserved by the desktop, so maximizing
    // fills that area, not the full screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Row
    {
        const char *what;
        // Captureless lambdas convert to this plain function pointer.
        void (*toggle)(Window &);
    };
    const Row rows[] = {
        {"caption double click", [](Window &w) { doubleClick(w.window.caption()); }},
        {"maximize button",
         [](Window &w) {
             QTest::mouseClick(w.window.caption()->stateButtons()->maximizeButton(), Qt::LeftButton);
         }},
        {"content signal", [](Window &w) { emit w.content->signalShowMaximized(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Window w;
        row.toggle(w);
        EXPECT_TRUE(w.window.isOwnMaximized());
        EXPECT_EQ(w.window.geometry(), available);

        // Neither the caption nor an edge moves or resizes it now.
        CVGWindowCaption *caption = w.window.caption();
        sendMouse(caption, QEvent::MouseButtonPress, QPoint(100, 10), caption->mapToGlobal(QPoint(100, 10)));
        sendMouse(caption, QEvent::MouseMove, QPoint(0, 0), QPoint(400, 300));
        drag(w.window.framePiece(VGWFRight), QPoint(600, 300));
        drag(w.window.framePiece(VGWFTopLeft), QPoint(100, 100));
        EXPECT_EQ(w.window.geometry(), available);

        // The same action toggles back and restores kStart exactly.
        row.toggle(w);
        EXPECT_FALSE(w.window.isOwnMaximized());
        EXPECT_EQ(w.window.geometry(), kStart);
    }
}

TEST(CVGMainWindow, CloseQuery)
{
    {
        Window w;
        w.content->allowClose = false;
        // close() returns false when closeQuery answers false. The content's signalClose asks too,
        // so two refusals count two queries.
        EXPECT_FALSE(w.window.close());
        EXPECT_TRUE(w.window.isVisible());
        emit w.content->signalClose();
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(w.content->queries, 2);
        w.content->allowClose = true;
        // Once closeQuery allows it, the content's close signal closes the window.
        emit w.content->signalClose();
        EXPECT_FALSE(w.window.isVisible());
    }
    {
        Window w;
        // The close button asks the content exactly once.
        QTest::mouseClick(w.window.caption()->stateButtons()->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(w.window.isVisible());
        EXPECT_EQ(w.content->queries, 1);
    }
    {
        // Without a content nothing objects.
        CVGMainWindow window;
        window.show();
        // With no content, nothing is asked and close succeeds.
        EXPECT_TRUE(window.close());
    }
}

TEST(CVGMainWindow, ContentSignalsAndReplacement)
{
    Window w;
    // The title signal sets both the window title and the caption's title.
    emit w.content->signalSetWindowTitle(QStringLiteral("Book 1"));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Book 1"));
    EXPECT_EQ(w.window.caption()->title(), QStringLiteral("Book 1"));

    // The QPointer watches the old content, so its deletion by setContent can be observed.
    QPointer<Content> old = w.content;
    auto *next = new Content(&w.window);
    w.window.setContent(next);
    EXPECT_TRUE(old.isNull()) << "the previous content is deleted";
    // Title signals from the new content reach the caption, so setContent connects the new
    // content's signals.
    EXPECT_EQ(w.window.content(), next);
    emit next->signalSetWindowTitle(QStringLiteral("Book 2"));
    EXPECT_EQ(w.window.caption()->title(), QStringLiteral("Book 2"));

    // A plain widget has none of the signals: nothing to connect, nothing breaks.
    auto *plain = new QWidget(&w.window);
    w.window.setContent(plain);
    EXPECT_EQ(w.window.content(), plain);
    // With plain content, close succeeds, because there is no closeQuery to ask.
    EXPECT_TRUE(w.window.close());
}

TEST(CVGMainWindow, SizeShownWhileAnEdgeIsDragged)
{
    Window w;
    // The short wait lets the first paint finish before the press.
    QTest::qWait(50);
    CVGWindowFrame *edge = w.window.framePiece(VGWFRight);
    sendMouse(edge, QEvent::MouseButtonPress, QPoint(1, 1), edge->mapToGlobal(QPoint(1, 1)));
    // With the content hidden, the window paints its own face, including the size text.
    ASSERT_TRUE(w.content->isHidden());
    QTest::qWait(50);
    saveScreenshot(QStringLiteral("mainwindow_drag"));

    // The text "980X500" darkens the window's face in its middle; the gradient
    // is even along a row, so a pixel that differs from the row's left end is text.
    const QImage face = w.window.grab().toImage();
    int textPixels = 0;
    // Rows 200 to 299 and columns 290 to 689 cover the middle of the 980 x 500 face. Column 20
    // gives each row's reference colour, away from the text. A pixel counts as text when its red
    // channel is more than 10 darker than that reference.
    for (int y = 200; y < 300; ++y) {
        const QColor rowColour = face.pixelColor(20, y);
        for (int x = 290; x < 690; ++x) {
            if (rowColour.red() - face.pixelColor(x, y).red() > 10)
                ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 500);
    // Releasing the edge ends the drag, so the content is shown again before the window is
    // destroyed.
    sendMouse(edge, QEvent::MouseButtonRelease, QPoint(1, 1), edge->mapToGlobal(QPoint(1, 1)), Qt::NoButton);
}

#include "mainwindow_test.moc"
