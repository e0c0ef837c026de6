// The pointer-state record, the drag window's sizing and its drop delivery,
// the bounded GUI wait and the cursor seam.
#include "common/testtime.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlpage.h>
#include <controls/cvgdrag.h>
#include <controls/cvgimagemode.h>
#include <controls/smousestate.h>
#include <controls/uiwait.h>
#include <render/cvggraphicsitem.h>

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One row gives the buttons and modifiers put on a press event and the nine flags sMouseState
// should derive from them, in the order listed below.
struct StateRow
{
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    // left, right, leftOnly, rightOnly, both, control, shift, controlOnly, shiftOnly
    bool flags[9];
};

TEST(MouseState, FlagsFromButtonsAndModifiers)
{
    // Both buttons with Control sets both but neither left-only nor right-only; Control plus Shift
    // sets control and shift but neither only-flag; middle with Alt sets nothing, so buttons and
    // modifiers outside the record are ignored.
    const StateRow rows[] = {
        {Qt::LeftButton, Qt::ShiftModifier, {true, false, true, false, false, false, true, false, true}},
        {Qt::RightButton, Qt::NoModifier, {false, true, false, true, false, false, false, false, false}},
        {Qt::LeftButton | Qt::RightButton, Qt::ControlModifier,
         {true, true, false, false, true, true, false, true, false}},
        {Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier,
         {false, false, false, false, false, true, true, false, false}},
        {Qt::MiddleButton, Qt::AltModifier, {false, false, false, false, false, false, false, false, false}},
    };
    for (const StateRow &row : rows) {
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
        e.setButtons(row.buttons);
        e.setModifiers(row.modifiers);
        sMouseState s;
        s.update(&e);
        const bool got[9] = {s.left, s.right, s.leftOnly, s.rightOnly, s.both, s.control, s.shift, s.controlOnly,
                             s.shiftOnly};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], row.flags[i]) << "buttons " << int(row.buttons) << " flag " << i;
        // clear() is checked here on two of the flags only.
        s.clear();
        EXPECT_FALSE(s.left || s.control);
    }
}

TEST(ImageMode, Names)
{
    EXPECT_EQ(imageModeToStr(imdImage), "imdImage");
    EXPECT_EQ(imageModeToStr(imdLayout), "imdLayout");
    // A value outside the enum still names, as imdUndefined.
    EXPECT_EQ(imageModeToStr(CVGImageMode(42)), "imdUndefined");
}

struct GeometryRow
{
    QRect picture;
    int side;
    QPoint offset;
    QRect imageRect;
};

TEST(DragWindow, SizedForThePicture)
{
    CVGDrag d;
    // A fresh drag window is 128 pixels square, with no offset and the image mode.
    EXPECT_EQ(d.size(), QSize(128, 128));
    EXPECT_EQ(d.imageOffset, QPoint(0, 0));
    EXPECT_EQ(d.imageMode, imdImage);
    // The window is a square of the picture's longer side plus 10, with the picture centred: 100 x
    // 60 gives side 110, offset ((110-100)/2, (110-60)/2) = (5, 25), so the placed rectangle runs
    // from (5, 25) to (104, 84).
    const GeometryRow rows[] = {
        {QRect(0, 0, 100, 60), 110, QPoint(5, 25), QRect(QPoint(5, 25), QPoint(104, 84))},
        {QRect(0, 0, 128, 128), 138, QPoint(5, 5), QRect(5, 5, 128, 128)},
        {QRect(0, 0, 1, 1), 11, QPoint(5, 5), QRect(5, 5, 1, 1)},
    };
    for (const GeometryRow &row : rows) {
        d.setImageGeometry(row.picture);
        EXPECT_EQ(d.geometry(), QRect(0, 0, row.side, row.side));
        EXPECT_EQ(d.imageOffset, row.offset);
        EXPECT_EQ(d.imageRect, row.imageRect);
    }
    // An RGB888 picture is stored converted to premultiplied ARGB32, and a null pointer clears the
    // image.
    QImage rgb(4, 4, QImage::Format_RGB888);
    d.setImage(&rgb);
    EXPECT_EQ(d.image.format(), QImage::Format_ARGB32_Premultiplied);
    d.setImage(nullptr);
    EXPECT_TRUE(d.image.isNull());
}

// A drop target that counts its drops and what the drag window still held.
class Target : public QWidget
{
    Q_OBJECT
public:
    explicit Target(CVGDrag *drag) : m_drag(drag) {}
    int drops = 0;
    QStringList pathsSeen;
    bool fromPageSeen = false;
public slots:
    // Copies the drag's fields at call time, so the test sees what the window still held during
    // delivery, before its reset.
    void dropEvent()
    {
        ++drops;
        pathsSeen = m_drag->sourcePaths;
        fromPageSeen = m_drag->fromPage;
    }

private:
    CVGDrag *m_drag;
};

TEST(DragWindow, ReleaseDeliversToTheTargetsUnderTheCursor)
{
    CVGDrag d;
    Target a(&d), b(&d);
    a.setGeometry(100, 100, 200, 200);
    b.setGeometry(500, 100, 200, 200);
    a.show();
    b.show();
    d.addWidget(&a);
    d.addWidget(&b);
    d.addWidget(&b);  // twice: two drops

    // Each row gives a global cursor position and the drops each target should count; (5, 5) lies
    // outside both targets.
    struct Row
    {
        QPoint cursor;
        int a, b;
    } rows[] = {{a.mapToGlobal(QPoint(10, 10)), 1, 0}, {b.mapToGlobal(QPoint(199, 199)), 0, 2}, {QPoint(5, 5), 0, 0}};
    for (const Row &row : rows) {
        a.drops = b.drops = 0;
        d.sourcePaths = QStringList{QStringLiteral("/x/a.jpg")};
        d.fromPage = true;
        d.imageMode = imdMask;
        // The cursor seam replaces the real pointer position, so no pointer move on the window
        // server is needed.
        setCursorPosForTest(row.cursor);
        d.exec(&a);
        EXPECT_TRUE(d.isVisible());
        d.release();
        EXPECT_EQ(a.drops, row.a);
        EXPECT_EQ(b.drops, row.b);
        if (row.a + row.b > 0) {
            Target &t = row.a ? a : b;
            EXPECT_EQ(t.pathsSeen, QStringList{"/x/a.jpg"});  // still there inside the slot
            EXPECT_TRUE(t.fromPageSeen);
        }
        // After delivery the window is hidden and its paths, page flag and page item are reset,
        // while the image mode survives.
        EXPECT_EQ(d.releasePos, row.cursor);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(d.sourcePaths.isEmpty());
        EXPECT_FALSE(d.fromPage);
        EXPECT_EQ(d.pageItem, nullptr);
        EXPECT_EQ(d.imageMode, imdMask);  // kept for the next drag
    }
    // A target gone before the window is never called.
    {
        Target gone(&d);
        gone.setGeometry(100, 100, 50, 50);
        gone.show();
        // Registered, then destroyed at the end of this block while the drag window still lists
        // it.
        d.addWidget(&gone);
    }
    setCursorPosForTest(a.mapToGlobal(QPoint(1, 1)));
    d.release();
    // The last row reset a to 0, and this release over a adds exactly one, so the destroyed target
    // took nothing.
    EXPECT_EQ(a.drops, 1);
    // Cleared so that later tests read the real cursor.
    clearCursorPosForTest();
}

TEST(DragWindow, FollowsTheCursorAtTheGrabPoint)
{
    CVGDrag d;
    d.setImageGeometry(QRect(0, 0, 100, 60));
    d.grabOffset = QPoint(50, 30);
    setCursorPosForTest(QPoint(400, 300));
    d.process();
    // The window's corner is the cursor less the grab offset less the picture's place in the
    // window: 400-50-5 = 345 and 300-30-25 = 245.
    EXPECT_EQ(d.pos(), QPoint(400 - 50 - 5, 300 - 30 - 25));
    clearCursorPosForTest();
}

TEST(UiWait, BoundedStepsAndTheTestHook)
{
    // The condition ends the wait; the first sleep always happens.
    int steps = 0;
    setUiWaitStepHookForTest([&]() { ++steps; });
    // The hook counts each step, and the wait stops once the condition turns false at three steps.
    EXPECT_TRUE(uiWaitWhile([&]() { return steps < 3; }));
    EXPECT_EQ(steps, 3);
    steps = 0;
    EXPECT_TRUE(uiWaitWhile([]() { return false; }));
    EXPECT_EQ(steps, 1);
    // The bound ends a condition that never clears (the upper limit, scaled
    // by the test time factor, only tells an end from none).
    QElapsedTimer clock;
    clock.start();
    // The second argument bounds the wait in milliseconds, and a wait that the bound cut short
    // returns false.
    EXPECT_FALSE(uiWaitWhile([]() { return true; }, 50));
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_LT(clock.elapsed(), scaledMs(2000));
    // The hook is removed before the timer check, so no counting runs there.
    setUiWaitStepHookForTest({});
    // Timers are delivered meanwhile.
    bool fired = false;
    QTimer::singleShot(5, [&]() { fired = true; });
    EXPECT_TRUE(uiWaitWhile([&]() { return !fired; }));
}

TEST(CursorSeam, TestPositionUntilCleared)
{
    setCursorPosForTest(QPoint(12, 34));
    EXPECT_EQ(globalCursorPos(), QPoint(12, 34));
    clearCursorPosForTest();
    // Once cleared, the seam falls back to the real QCursor::pos().
    EXPECT_EQ(globalCursorPos(), QCursor::pos());
}

TEST(ControlLayers, KeepTheirItemsAndState)
{
    QGraphicsScene scene;
    CVGCtrlPage page(&scene, nullptr);
    CVGCtrlGeom geom(&scene, nullptr);
    // The page layer sits one z level above the geometry layer.
    EXPECT_EQ(page.zValue(), 101);
    EXPECT_EQ(geom.zValue(), 100);
    EXPECT_EQ(geom.contentResizeMode, 3);
    CVGGraphicsItem spread(nullptr, nullptr);
    spread.setType(CVGGraphicsItem::VGGI_CONTAINER);
    CVGGraphicsItem *region = new CVGGraphicsItem(nullptr, &spread);
    // The container is not passed in; setItems has to find the spread the region was created
    // under.
    geom.setItems({region});
    EXPECT_EQ(geom.getItems(), QList<QGraphicsItem *>{region});
    EXPECT_EQ(geom.container, &spread);
    // Scale 2.0 is kept as scaleView, and with one item the controls show without multi-selection.
    geom.updateItems(2.0, 0, nullptr);
    EXPECT_TRUE(geom.controlsShown);
    EXPECT_FALSE(geom.multiSelection);
    EXPECT_EQ(geom.scaleView, 2.0);
    geom.setMode(1);
    EXPECT_EQ(geom.mode, 1);
    // Disabling the layer also hides it.
    geom.setEnabled(false);
    EXPECT_FALSE(geom.isEnabled());
    EXPECT_FALSE(geom.isVisible());
    page.setItems({region, &spread});
    // Only the listed items are kept, so the region drops out of the page layer's items.
    page.equalizeChildsFromList({&spread});
    EXPECT_EQ(page.getItems(), QList<QGraphicsItem *>{&spread});
    EXPECT_EQ(page.dragState, 0);
}

} // namespace

#include "controls_test.moc"
