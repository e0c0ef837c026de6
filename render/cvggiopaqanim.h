// One of a page item's five fades (source, content, preview, text, margin
// field): 300 ms, linear, progress 0.0 to 1.0 between two opacities.
// GUI thread only.
#ifndef CVGGIOPAQANIM_H
#define CVGGIOPAQANIM_H

#include <QVariantAnimation>

class CVGGraphicsItem;

class CVGGIOpaqAnim : public QVariantAnimation
{
public:
    enum Type : qint32 { Source = 0, Content = 1, Preview = 2, Text = 3, RedField = 4 };

    CVGGIOpaqAnim(CVGGraphicsItem *item, Type kind);

    // False, changing nothing, when from equals to or the fade already runs
    // towards `to`; else restarts from `from`.
    bool start(double from, double to);
    // One frame at progress v, as the timer would deliver it.
    void frame(double v) { updateCurrentValue(QVariant(v)); }

    CVGGraphicsItem *item;
    Type kind;
    bool running = false;
    double fromOpacity = 0.0;
    double toOpacity = 0.0;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;

private:
    // Qt delivers a frame while the start and end values are set up: frames
    // count only once a fade was started.
    bool m_armed = false;
};

#endif // CVGGIOPAQANIM_H
