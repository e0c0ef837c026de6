// The view driven by synthetic mouse, wheel and key events on the canvas:
// double click and Escape, the zoom keys and the wheel, the selection
// rectangle, hand scrolling with the right button, turning spreads, and the
// long press that picks a photo up. The cursor seam follows every event
// (Xvfb's pointer does not move with synthetic events).
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlpage.h>
#include <controls/cvgdrag.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewdrivenscroll.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewtoolbox.h>
#include <render/cvggraphicsitem.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const QList<QSizeF> kPage{QSizeF(210, 297)};
const QList<QSizeF> kTwoPages{QSizeF(210, 297), QSizeF(210, 297)};

// Mouse events as a user's hand makes them, with the cursor seam kept in step.
struct Hand
{
    explicit Hand(View &v) : view(v), port(v.viewport()) {}
    ~Hand() { clearCursorPosForTest(); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        setCursorPosForTest(port->mapToGlobal(at));
        QMouseEvent e(type, at, port->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(port, &e);
        held = buttons;
    }
    void press(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, b, held | b, m);
    }
    void move(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, held); }
    void release(QPoint at, Qt::MouseButton b = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, at, b, held & ~Qt::MouseButtons(b));
    }
    void doubleClick(QPoint at)
    {
        press(at);
        release(at);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }
    void wheel(QPoint at, int delta)
    {
        setCursorPosForTest(port->mapToGlobal(at));
        QWheelEvent e(at, port->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &e);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(view.view->paintBox->canvas, Qt::Key(k), m);
    }
    // Where a scene point is on the viewport.
    QPoint at(const QPointF &scenePos) const { return view.view->paintBox->canvas->mapFromScene(scenePos); }
    QPoint centreOf(QGraphicsItem *g) const { return at(g->sceneBoundingRect().center()); }

    View &view;
    QWidget *port;
    Qt::MouseButtons held = Qt::NoButton;
};

// A page control that counts the keys it is handed.
class CountingPageControl : public CVGCtrlPage
{
public:
    using CVGCtrlPage::CVGCtrlPage;
    void sceneKeyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
    QList<int> keys;
};

TEST(ViewInput, DoubleClickOpensEditAndEscapeReturns)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages, kTwoPages});
    Hand hand(v);
    CVGGraphicsItem *spread = item(s->containers[1]);
    hand.doubleClick(hand.centreOf(spread));
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_EDIT);
    EXPECT_EQ(s->editedContainer, spread);
    EXPECT_TRUE(waitUntil([&]() { return v.view->modeComplite; }));
    hand.key(Qt::Key_Escape);
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
    EXPECT_TRUE(waitUntil([&]() { return v.view->modeComplite; }));
    // A double click on the background in Preview does nothing.
    hand.doubleClick(QPoint(3, 3));
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
    // Edit, then a double click beside the spread returns to Preview.
    ASSERT_TRUE(v.edit(spread));
    hand.doubleClick(QPoint(3, 3));
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
}

TEST(ViewInput, ZoomKeysAndWheelStepTheSlider)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    auto *counting = new CountingPageControl(s, nullptr);
    s->ctrl = counting;
    Hand hand(v);
    CVGPageViewToolBox *box = v.view->toolBox;
    const double step = (1.0 - 0.3) / 4;
    hand.key(Qt::Key_Plus);
    EXPECT_NEAR(v.view->scalePreview, 0.3 + step, 1e-12);
    hand.wheel(QPoint(5, 5), 120);
    EXPECT_NEAR(v.view->scalePreview, 0.3 + 2 * step, 1e-12);
    hand.wheel(QPoint(5, 5), -120);
    hand.key(Qt::Key_Minus);
    EXPECT_NEAR(v.view->scalePreview, 0.3, 1e-12);
    EXPECT_EQ(counting->keys, (QList<int>{Qt::Key_Plus, Qt::Key_Minus}));
    // "-" at the lowest position is dropped and not handed on.
    hand.key(Qt::Key_Minus);
    EXPECT_NEAR(v.view->scalePreview, 0.3, 1e-12);
    EXPECT_EQ(counting->keys.size(), 2);
    box->setSliderValue(1.0);
    hand.key(Qt::Key_Plus);
    EXPECT_EQ(counting->keys.size(), 2);
    // Z without Command only reaches the control.
    hand.key(Qt::Key_Z);
    EXPECT_EQ(counting->keys.last(), int(Qt::Key_Z));
    s->ctrl = s->ctrlPage;
}

TEST(ViewInput, SelectionRectangle)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages, kTwoPages, kTwoPages});
    Hand hand(v);
    CVGGraphicsItem *first = item(s->containers[0]);
    const QRectF r = first->sceneBoundingRect();
    const QPoint from = hand.at(r.topLeft() - QPointF(20, 20));
    ASSERT_EQ(v.view->itemAt(r.topLeft() - QPointF(20, 20), CVGGraphicsItem::VGGI_CONTAINER), nullptr);
    hand.press(from);
    EXPECT_TRUE(v.view->pressOnBackground);
    // Within 5 pixels nothing is drawn yet.
    hand.move(from + QPoint(5, 5));
    EXPECT_FALSE(v.view->rubberBandActive);
    // Over the first spread's left page only.
    hand.move(hand.at(QPointF(r.left() + r.width() / 4, r.center().y())));
    EXPECT_TRUE(v.view->rubberBandActive);
    EXPECT_EQ(s->ctrl->getItems(), QList<QGraphicsItem *>{first->childItems()[0]});
    // Over both pages of it: recomputed from the whole rectangle.
    hand.move(hand.at(r.center() + QPointF(r.width() / 4, 0)));
    EXPECT_EQ(s->ctrl->getItems().size(), 2);
    hand.release(hand.at(r.center()));
    EXPECT_FALSE(v.view->rubberBandActive);
    EXPECT_EQ(s->ctrl->getItems().size(), 2);
}

TEST(ViewInput, RightDragScrollsByHand)
{
    View v;
    QList<QList<QSizeF>> spreads;
    for (int i = 0; i < 12; ++i)
        spreads.append(kTwoPages);
    CVGPageViewScene *s = v.openSpreads(spreads);
    ASSERT_TRUE(v.view->hasScroll);
    Hand hand(v);
    const QPoint start(600, 300);
    const int before = v.view->paintBox->getPosScroll(Qt::Horizontal);
    hand.press(start, Qt::RightButton);
    hand.move(start - QPoint(2, 0));  // inside the 4 by 4 square: no hand yet
    EXPECT_FALSE(v.view->freeScrollActive);
    hand.move(start - QPoint(150, 0));
    EXPECT_TRUE(v.view->freeScrollActive);
    EXPECT_EQ(v.view->paintBox->getPosScroll(Qt::Horizontal), before + 150);
    hand.release(start - QPoint(150, 0), Qt::RightButton);
    EXPECT_FALSE(v.view->freeScrollActive);
    // The canvas follows through its animation.
    EXPECT_TRUE(waitUntil([&]() { return v.view->paintBox->getPosMasterScroll(Qt::Horizontal) == before + 150; }));
    Q_UNUSED(s);
}

TEST(ViewInput, KeysTurnSpreadsInEdit)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages, kTwoPages});
    Hand hand(v);
    auto edited = [&]() { return s->containers.indexOf(s->editedContainer); };
    hand.key(Qt::Key_Right);  // Preview: nothing
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
    ASSERT_TRUE(v.edit(item(s->containers[1])));
    struct Row
    {
        int key;
        Qt::KeyboardModifiers mods;
        int edited;
    } rows[] = {{Qt::Key_Right, Qt::NoModifier, 2},       {Qt::Key_Right, Qt::NoModifier, 0},
                {Qt::Key_Left, Qt::NoModifier, 2},        {Qt::Key_Left, Qt::ControlModifier, 2},
                {Qt::Key_PageUp, Qt::ControlModifier, 1}, {Qt::Key_PageDown, Qt::NoModifier, 2}};
    for (const Row &row : rows) {
        hand.key(row.key, row.mods);
        EXPECT_EQ(edited(), row.edited) << "key " << row.key;
        EXPECT_TRUE(waitUntil([&]() { return v.view->modeComplite; })) << "key " << row.key;
        EXPECT_EQ(item(s->editedContainer)->scale, 1.0);
    }
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_EDIT);
    EXPECT_EQ(v.view->idle, CVGPageView::VGPV_IDLE_BUSY);
}

TEST(ViewInput, LongPressPicksThePhotoUp)
{
    // Photos inside the book: a book opens nothing outside its folders.
    QTemporaryDir dir(bookfixture::bookFolder() + QStringLiteral("/photos-XXXXXX"));
    QImage photo(64, 48, QImage::Format_RGB888);
    photo.fill(QColor(10, 200, 90));
    const QString file = dir.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(file, "JPEG", 95));

    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages});
    CVGGraphicsItem *page = item(s->pagesAll[0]);
    CVGGraphicsItem *region = v.addPhoto(page, QRectF(20, 20, 120, 90), file);
    ASSERT_TRUE(v.edit(item(s->containers[0])));
    ASSERT_TRUE(v.contentLoaded({region}));
    Hand hand(v);
    const QPoint at = hand.centreOf(region);
    hand.press(at);
    hand.release(at);
    ASSERT_EQ(s->ctrl->getItems(), QList<QGraphicsItem *>{region});
    hand.press(at);
    for (int i = 0; i < 9; ++i)
        v.view->parentTimerEvent();
    EXPECT_FALSE(v.view->dragActive);  // nine ticks: not yet
    v.view->parentTimerEvent();
    EXPECT_TRUE(v.view->dragActive);
    EXPECT_TRUE(v.drag->isVisible());
    EXPECT_TRUE(v.drag->fromPage);
    EXPECT_EQ(v.drag->pageItem, region);
    EXPECT_EQ(v.drag->grabOffset, QPoint(64, 48));  // the 128-pixel picture's centre
    EXPECT_TRUE(region->inProcessOpaqContent());
    EXPECT_EQ(s->dropCandidates, QList<QGraphicsItem *>{region});
    EXPECT_EQ(s->ctrl->mode, 1);
    // Released over itself: the photo fades back, nothing else changes.
    hand.move(at + QPoint(3, 3));
    hand.release(at + QPoint(3, 3));
    EXPECT_FALSE(v.view->dragActive);
    EXPECT_FALSE(v.drag->isVisible());
    EXPECT_EQ(s->ctrl->mode, 0);
    EXPECT_TRUE(waitUntil([&]() { return !region->inProcessOpaqContent() && region->fadeContent == 1.0; }));
    EXPECT_EQ(region->srcContentDecode, file);

    // A move before the tenth tick cancels the long press.
    hand.press(at);
    hand.move(at + QPoint(1, 0));
    for (int i = 0; i < 12; ++i)
        v.view->parentTimerEvent();
    EXPECT_FALSE(v.view->dragActive);
    hand.release(at + QPoint(1, 0));
}

} // namespace
