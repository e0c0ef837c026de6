// The pool item's move-and-grow animation: 500 ms, out-expo, eased progress
// 0 to 1 driving position, show factor and view scale together. GUI thread.
#ifndef CVGITEMANIM_H
#define CVGITEMANIM_H

#include <QPointF>
#include <QVariantAnimation>

class CVGItem;

class CVGItemAnim : public QVariantAnimation
{
public:
    explicit CVGItemAnim(CVGItem *owner);

    // Stores an animation; true when the caller has to start it.
    bool setValues(const QPointF &from, const QPointF &to, double showFrom, double showTo, double viewFrom,
                   double viewTo, bool force);
    // False when there is nothing to animate.
    bool start();
    void stop();

    CVGItem *item;
    QPointF posFrom;
    QPointF posTo;
    double showFrom = 0;
    double showTo = 0;
    double viewFrom = 0;
    double viewTo = 0;
    double globalFrom = 0;
    double globalTo = 0;
    bool moving = false;
    bool scaling = false;
    bool ready = false;
    bool running = false;
    QPointF startPos;
    QPointF targetPos;
    double startGlobal = 0;
    double targetGlobal = 0;
    bool movingRunning = false;
    bool scalingRunning = false;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;

private:
    // A shrink of an item being deleted runs to its end.
    bool keepRunning() const;
    void stopUnlessShrinking();
};

#endif // CVGITEMANIM_H
