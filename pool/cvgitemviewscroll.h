// The pool's scroll bars. The canvas's own bar (CVGItemViewMasterScroll) is
// never shown: it follows the graphics view. The visible bar
// (CVGItemViewDrivenScroll) copies its range and steps; when the user moves
// the visible bar, a 10 ms timer glides the canvas's bar after it with a
// 500 ms out-expo animation, and the view lays out once the two agree.
// GUI thread.
#ifndef CVGITEMVIEWSCROLL_H
#define CVGITEMVIEWSCROLL_H

#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <memory>

class CVGItemViewDrivenScroll;
class CVGItemViewPaintBox;
class CVGScrollStyle;

class CVGItemViewScrollTimer : public QTimer
{
public:
    explicit CVGItemViewScrollTimer(CVGItemViewDrivenScroll *bar)
        : driven(bar)
    {
    }

    CVGItemViewDrivenScroll *driven;

protected:
    void timerEvent(QTimerEvent *event) override;
};

class CVGItemViewScrollAnim : public QVariantAnimation
{
public:
    explicit CVGItemViewScrollAnim(CVGItemViewDrivenScroll *bar);
    void startProcess(int from, int to);

    CVGItemViewDrivenScroll *driven;

protected:
    void updateState(State, State) override {}
    void updateCurrentValue(const QVariant &value) override;
};

class CVGItemViewDrivenScroll : public QScrollBar
{
    Q_OBJECT

public:
    CVGItemViewDrivenScroll(Qt::Orientation orientation, QScrollBar *masterBar, CVGItemViewPaintBox *box);
    ~CVGItemViewDrivenScroll() override;

    // One step of the glide.
    void tickTaimer();
    // Stops the glide (timer and animation).
    void stopGlide();

    CVGItemViewPaintBox *paintBox;
    QScrollBar *master;
    CVGItemViewScrollTimer timer;
    CVGItemViewScrollAnim anim;
    std::unique_ptr<CVGScrollStyle> scrollStyle;

protected:
    void sliderChange(SliderChange change) override;
};

class CVGItemViewMasterScroll : public QScrollBar
{
    Q_OBJECT

public:
    CVGItemViewMasterScroll(Qt::Orientation orientation, QWidget *parent);

    CVGItemViewDrivenScroll *driven = nullptr;

protected:
    void sliderChange(SliderChange change) override;
};

#endif // CVGITEMVIEWSCROLL_H
