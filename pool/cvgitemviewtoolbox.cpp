/*
 * Lays out the pool's strip of sheet tabs, the plus button and the scale slider, and forwards the
 * user's actions to the view. The slider maps positions 1..`sliderSteps` onto
 * `sliderMin`..`sliderMax` through `sliderscale`. Only user moves reach `view->calcScale`: `ready`
 * is false during construction, teardown and programmatic moves. `calcBtnPos` gives each tab a
 * slot in the order of `view->scenes` and puts the plus button after the last tab. When a dragged
 * tab overlaps a neighbour, `btnMoveEvent` swaps the two sheets in that list and swaps their
 * slots.
 */
#include "cvgitemviewtoolbox.h"

#include "cvgitemview.h"
#include "cvgitemviewscene.h"
#include "cvgsliderstyle.h"
#include "sliderscale.h"

#include <QLinearGradient>
#include <QPainter>

CVGItemViewToolBoxScaleSlider::CVGItemViewToolBoxScaleSlider(CVGItemViewToolBox *box)
    : QSlider(Qt::Horizontal, box)
    , toolBox(box)
    , sliderStyle(std::make_unique<CVGSliderStyle>())
{
    // `setStyle` does not take ownership; `sliderStyle` keeps the style alive.
    setStyle(sliderStyle.get());
}

CVGItemViewToolBoxScaleSlider::~CVGItemViewToolBoxScaleSlider()
{
    // The style must outlive the widget's use of it.
    setStyle(nullptr);
}

void CVGItemViewToolBoxScaleSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    // The `ready` test keeps setup and `moveSlider`'s own moves from reaching the view.
    if (change == SliderValueChange && toolBox && toolBox->ready)
        toolBox->sliderEvent(value());
}

CVGItemViewToolBox::CVGItemViewToolBox(CVGItemView *owner)
    : QWidget(owner)
    , view(owner)
    , plusBtn(nullptr, this)
{
    plusBtn.kind = 1;
    plusBtn.setVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    slider = new CVGItemViewToolBoxScaleSlider(this);
    // The range runs 1..10 by default.
    slider->setRange(1, sliderSteps);
    slider->setGeometry(10, 32, 70, 16);
    calcBtnPos();
    resize(width(), 36);
    // Set last, so the range and layout set up above send nothing to the view.
    ready = true;
}

CVGItemViewToolBox::~CVGItemViewToolBox()
{
    ready = false;
}

QSize CVGItemViewToolBox::sizeHint() const
{
    return size();
}

int CVGItemViewToolBox::positionOf(double v) const
{
    return sliderscale::position(v, sliderMin, sliderMax, sliderSteps);
}

void CVGItemViewToolBox::moveSlider()
{
    if (!slider)
        return;
    // The old state is restored rather than set to true, so a call made before construction ends
    // leaves `ready` false.
    const bool was = ready;
    ready = false;  // a programmatic move is not a user's change
    slider->setValue(positionOf(sliderValue));
    ready = was;
}

void CVGItemViewToolBox::setSliderValue(double value)
{
    sliderValue = value;
    moveSlider();
}

void CVGItemViewToolBox::setSliderMinValue(double value)
{
    sliderMin = value;
    moveSlider();
}

void CVGItemViewToolBox::setSliderMaxValue(double value)
{
    sliderMax = value;
    moveSlider();
}

void CVGItemViewToolBox::setSliderStep(double value)
{
    // The maximum follows the new step count, and the position is then recomputed under it.
    sliderSteps = sliderscale::steps(value, sliderSteps);
    if (slider)
        slider->setMaximum(sliderSteps);
    moveSlider();
}

void CVGItemViewToolBox::sliderEvent(int position)
{
    // When `valueAt` rejects the position, the view is not rescaled.
    if (!sliderscale::valueAt(position, sliderMin, sliderMax, sliderSteps, &sliderValue))
        return;
    if (view)
        view->calcScale(sliderValue);
}

void CVGItemViewToolBox::calcBtnPos()
{
    if (!view)
        return;
    // Example: with three sheets the slots are 24, 119 and 214 (`tabWidth` 90 plus a 5-pixel gap),
    // and the plus button goes at 309.
    int x = 24;
    for (CVGItemViewScene *s : qAsConst(view->scenes)) {
        CVGItemViewSheetBtn *b = s->sheetButton;
        if (!b)
            continue;
        // Only the top and size are set here; the tab keeps its current x, and its slot goes
        // through `setMainPos`.
        b->setGeometry(b->x(), tabTop, tabWidth, tabHeight);
        b->setMainPos(x);
        // Every tab is lowered and cleared first, so only the current one ends up active and
        // raised above its neighbours.
        b->lower();
        b->setActive(false);
        x += tabWidth + 5;
    }
    if (view->currentScene && view->currentScene->sheetButton) {
        CVGItemViewSheetBtn *b = view->currentScene->sheetButton;
        b->setActive(true);
        b->raise();
    }
    plusBtn.setGeometry(plusBtn.x(), tabTop, plusWidth, tabHeight);
    plusBtn.setMainPos(x);
    plusBtn.lower();
}

CVGItemViewSheetBtn *CVGItemViewToolBox::getCollisionBtn(CVGItemViewSheetBtn *b)
{
    if (!view || !b)
        return nullptr;
    for (CVGItemViewScene *s : qAsConst(view->scenes)) {
        CVGItemViewSheetBtn *t = s->sheetButton;
        if (!t || t == b || t->animating)
            continue;
        // Example: a tab at x 24 with width 90 has its middle at 68. A dragged tab with a larger
        // slot collides when its left edge passes below 58. Tabs that are animating are skipped,
        // and the first hit in sheet order wins.
        const int middle = t->x() + (t->width() - 1) / 2;
        if (t->mainPos < b->mainPos) {
            if (b->x() < middle - 10)
                return t;
        } else if (middle + 10 < b->x() + b->width()) {
            return t;
        }
    }
    return nullptr;
}

void CVGItemViewToolBox::btnMoveEvent(CVGItemViewSheetBtn *b)
{
    if (!view || !b || b->kind != 0)
        return;
    CVGItemViewSheetBtn *t = getCollisionBtn(b);
    if (!t)
        return;
    const int i = view->scenes.indexOf(b->scene);
    const int j = view->scenes.indexOf(t->scene);
    if (i < 0 || j < 0)
        return;
    // The sheet order changes with the slots. The neighbour is sent to the dragged tab's old slot.
    // The dragged tab only records its new slot, so its x stays where the drag put it.
    view->scenes.swapItemsAt(i, j);
    const int pos = t->mainPos;
    t->setMainPos(b->mainPos);
    b->mainPos = pos;
}

void CVGItemViewToolBox::btnClickEvent(CVGItemViewSheetBtn *b)
{
    if (!view || !b)
        return;
    // A sheet tab whose scene is already gone does nothing.
    if (b->kind == 1)
        view->plusBtnClickEvent();
    else if (b->scene)
        view->sceneBtnClickEvent(b->scene);
}

void CVGItemViewToolBox::btnAddEvent(CVGItemViewSheetBtn *)
{
    calcBtnPos();
}

void CVGItemViewToolBox::btnDelEvent(CVGItemViewSheetBtn *b)
{
    // The tab is hidden before the relayout.
    if (b)
        b->setVisible(false);
    calcBtnPos();
}

void CVGItemViewToolBox::btnSetCurrentEvent(CVGItemViewSheetBtn *)
{
    calcBtnPos();
}

void CVGItemViewToolBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, tabTop, 0, height());
    g.setColorAt(0, QColor(41, 41, 41));
    g.setColorAt(1, QColor(26, 26, 26));
    // The fill leaves one pixel column unpainted at each side.
    p.fillRect(QRect(QPoint(1, 0), QPoint(width() - 2, height() - 1)), g);
}

void CVGItemViewToolBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!slider)
        return;
    slider->resize(70, 16);
    // Example: at a height of 36 the slider sits at y 6 (18 − 8 − 4), 80 pixels from the right
    // edge.
    slider->move(width() - 80, height() / 2 - slider->height() / 2 - 4);
}
