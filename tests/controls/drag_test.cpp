// The drag window: its size and the picture's place for a picture size,
// where it follows the cursor, and the delivery of a release to the drop
// targets under the real cursor (QCursor::setPos under Xvfb).
#include "common/testtime.h"
#include "tools/waituntil.h"

#include <controls/cursorpos.h>
#include <controls/cvgdrag.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records what the drag held during the call; sawImage starts true, so a call that finds the image
// gone shows as false.
class Target : public QWidget
{
    Q_OBJECT

public:
    explicit Target(CVGDrag *drag) : m_drag(drag) {}
    int calls = 0;
    bool sawFromPage = false;
    QPoint sawReleasePos;
    QStringList sawPaths;
    bool sawImage = true;

public slots:
    void dropEvent()
    {
        ++calls;
        sawFromPage = m_drag->fromPage;
        sawReleasePos = m_drag->releasePos;
        sawPaths = m_drag->sourcePaths;
        sawImage = !m_drag->image.isNull();
    }

private:
    CVGDrag *m_drag;
};

// An object with no extent and no painting, used to see whether the drag's pageItem clears when
// its object is deleted.
class Token : public QGraphicsObject
{
public:
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// Moves the real pointer and waits until the server reports it there.
bool pointerTo(const QPoint &global)
{
    // The server applies the move asynchronously, so the position is polled until it reads back.
    QCursor::setPos(global);
    return waitUntil([&] { return QCursor::pos() == global; }, 2000, 5000);
}

} // namespace

TEST(Drag, SizesAndOffsets)
{
    CVGDrag drag;
    EXPECT_EQ(drag.size(), QSize(128, 128));
    EXPECT_EQ(drag.imageOffset, QPoint(0, 0));
    // The fourth row shows that the picture's own x and y are ignored: 60 x 100 at (7, 9) gives
    // side 110 and offset (25, 5), and the rectangle is placed at the offset.
    struct Row { QRect picture; QSize window; QPoint offset; QRect placed; } rows[] = {
        {QRect(0, 0, 100, 60), {110, 110}, {5, 25}, QRect(QPoint(5, 25), QPoint(104, 84))},
        {QRect(0, 0, 128, 128), {138, 138}, {5, 5}, QRect(5, 5, 128, 128)},
        {QRect(0, 0, 1, 1), {11, 11}, {5, 5}, QRect(5, 5, 1, 1)},
        {QRect(7, 9, 60, 100), {110, 110}, {25, 5}, QRect(25, 5, 60, 100)},
    };
    for (const auto &r : rows) {
        drag.setImageGeometry(r.picture);
        EXPECT_EQ(drag.size(), r.window);
        EXPECT_EQ(drag.imageOffset, r.offset);
        EXPECT_EQ(drag.imageRect, r.placed);
    }
    QImage picture(4, 4, QImage::Format_RGB32);
    drag.setImage(&picture);
    EXPECT_EQ(drag.image.format(), QImage::Format_ARGB32_Premultiplied);
    drag.setImage(nullptr);
    EXPECT_TRUE(drag.image.isNull());
}

TEST(Drag, FollowsTheCursor)
{
    CVGDrag drag;
    drag.setImageGeometry(QRect(0, 0, 100, 60));
    drag.grabOffset = QPoint(50, 30);
    setCursorPosForTest(QPoint(400, 300));
    // exec() places the window at once: 400-50-5 = 345 and 300-30-25 = 245; process() then follows
    // the cursor's move of (20, 10) by the same amount.
    drag.exec(&drag);
    EXPECT_TRUE(drag.isVisible());
    EXPECT_EQ(drag.pos(), QPoint(400 - 50 - 5, 300 - 30 - 25));
    setCursorPosForTest(QPoint(420, 310));
    drag.process();
    EXPECT_EQ(drag.pos(), QPoint(420 - 50 - 5, 310 - 30 - 25));
    clearCursorPosForTest();
    drag.release();
    EXPECT_FALSE(drag.isVisible());
}

TEST(Drag, DeliveryUnderTheRealCursor)
{
    CVGDrag drag;
    Target a(&drag), b(&drag);
    a.setGeometry(100, 100, 200, 150);
    b.setGeometry(400, 100, 200, 150);
    a.show();
    b.show();
    // The targets are exposed before registration so that their global positions are final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a, scaledMs(5000)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b, scaledMs(5000)));
    drag.addWidget(&a);
    drag.addWidget(&b);
    drag.addWidget(&b);   // twice: two calls

    struct Row { const char *what; QWidget *over; int a, b; } rows[] = {
        {"over the first", &a, 1, 0}, {"over the second, registered twice", &b, 0, 2}, {"over none", nullptr, 0, 0},
    };
    for (const auto &r : rows) {
        a.calls = b.calls = 0;
        // (20, 30) is inside the chosen target; (5, 900) lies below both targets, whose windows
        // run from y 100 to 250.
        const QPoint at = r.over ? r.over->mapToGlobal(QPoint(20, 30)) : QPoint(5, 900);
        ASSERT_TRUE(pointerTo(at)) << r.what;
        QImage picture(10, 10, QImage::Format_RGB32);
        drag.setImage(&picture);
        drag.fromPage = true;
        drag.sourcePaths = QStringList{QStringLiteral("/p/one.jpg")};
        // The drag window serves as its own source here.
        drag.exec(&drag);
        drag.release();
        EXPECT_EQ(a.calls, r.a) << r.what;
        EXPECT_EQ(b.calls, r.b) << r.what;
        Target *hit = r.a ? &a : r.b ? &b : nullptr;
        if (hit) {
            // The target reads the ended drag during its call; the picture is gone already.
            EXPECT_TRUE(hit->sawFromPage) << r.what;
            EXPECT_EQ(hit->sawReleasePos, at) << r.what;
            EXPECT_EQ(hit->sawPaths, QStringList{QStringLiteral("/p/one.jpg")}) << r.what;
            EXPECT_FALSE(hit->sawImage) << r.what;
        }
        // releasePos holds the pointer even when no target was hit.
        EXPECT_EQ(drag.releasePos, at) << r.what;
        EXPECT_FALSE(drag.fromPage) << r.what;
        EXPECT_TRUE(drag.sourcePaths.isEmpty()) << r.what;
        EXPECT_FALSE(drag.isVisible()) << r.what;
    }
}

TEST(Drag, GoneTargetsAndItemsAreSkipped)
{
    CVGDrag drag;
    auto *gone = new Target(&drag);
    gone->setGeometry(100, 300, 200, 150);
    gone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gone, scaledMs(5000)));
    drag.addWidget(gone);
    const QPoint at = gone->mapToGlobal(QPoint(10, 10));
    // Deleted after registration: the release must skip it instead of calling into freed memory.
    delete gone;
    ASSERT_TRUE(pointerTo(at));
    drag.release();   // no call into the deleted target
    // The deleted target is gone from the list after the release.
    EXPECT_TRUE(drag.targets.isEmpty());

    auto *item = new Token;
    // pageItem follows a QGraphicsObject, so deleting the token makes it read back null; a plain
    // item that is no QObject is still accepted.
    drag.pageItem = item;
    EXPECT_EQ(static_cast<QGraphicsItem *>(drag.pageItem), item);
    delete item;
    EXPECT_EQ(static_cast<QGraphicsItem *>(drag.pageItem), nullptr);
    QGraphicsRectItem plain;
    drag.pageItem = &plain;
    EXPECT_EQ(static_cast<QGraphicsItem *>(drag.pageItem), &plain);
}

// Gives the focus to `window` and then to no window of the program's.
void loseFocus(QWidget &window)
{
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, scaledMs(5000)));
    // Hiding the only focused window takes the focus out of the program, which the wait below
    // confirms.
    window.hide();
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, scaledMs(5000)));
}

// A picture whose gesture ended without its source ending the drag stayed on
// screen. Each of these ends calls the drag off: the window hides, and a
// release that the page view makes later hands its target nothing of it.
TEST(Drag, PictureGoesWithItsGesture)
{
    CVGDrag drag;
    QWidget other;
    other.setGeometry(700, 100, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, scaledMs(5000)));
    Target target(&drag);
    target.setGeometry(100, 400, 200, 150);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, scaledMs(5000)));
    drag.addWidget(&target);

    // The end takes the source by reference so the row that deletes it can null it; the loop's
    // later delete of a null pointer then does nothing.
    struct Row
    {
        const char *what;
        std::function<void(QWidget *&source)> end;
    };
    // The dialog lives outside its lambda so it stays up until reset after the row.
    std::unique_ptr<QDialog> box;
    const Row rows[] = {
        {"Escape", [](QWidget *&source) { QTest::keyClick(source, Qt::Key_Escape); }},
        {"a release the source never sees", [&](QWidget *&) { QTest::mouseRelease(&other, Qt::LeftButton); }},
        {"a modal box",
         [&](QWidget *&) {
             box = std::make_unique<QDialog>();
             box->setModal(true);
             box->show();
         }},
        {"the program loses the focus", [&](QWidget *&) { loseFocus(other); }},
        {"the source goes away",
         [](QWidget *&source) {
             delete source;
             source = nullptr;
         }},
    };
    for (const Row &row : rows) {
        // A fresh source for each row, because one row destroys it.
        auto *source = new QWidget;
        source->setGeometry(100, 100, 300, 200);
        source->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(source, scaledMs(5000))) << row.what;
        QImage picture(10, 10, QImage::Format_RGB32);
        drag.setImage(&picture);
        drag.setImageGeometry(picture.rect());
        drag.fromPage = true;
        drag.sourcePaths = QStringList{QStringLiteral("/p/one.jpg")};
        drag.exec(source);
        ASSERT_TRUE(drag.isVisible()) << row.what;

        row.end(source);
        // The end reaches the drag asynchronously, so the hiding is polled; by then the image is
        // already cleared.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drag.isVisible(); }, scaledMs(5000))) << row.what;
        EXPECT_TRUE(drag.image.isNull()) << row.what;
        // The page view's left release, when it comes, finds the drag ended.
        target.calls = 0;
        ASSERT_TRUE(pointerTo(target.mapToGlobal(QPoint(20, 30)))) << row.what;
        drag.release();
        EXPECT_EQ(target.calls, 1) << row.what;
        EXPECT_FALSE(target.sawFromPage) << row.what;
        EXPECT_TRUE(target.sawPaths.isEmpty()) << row.what;
        // Each row is undone here: the box closes, the source goes, and the window that loseFocus
        // hid comes back.
        box.reset();
        delete source;
        other.show();
    }
}

#include "drag_test.moc"
