// A visible scroll bar of the canvas box, paired with the canvas' hidden
// master bar of its orientation. While its pass-on flag is false, changes of
// its value are not passed on as scrolling. Drawn by its own scroll bar
// style. GUI thread.
#ifndef CVGPAGEVIEWDRIVENSCROLL_H
#define CVGPAGEVIEWDRIVENSCROLL_H

#include <QScrollBar>

#include <memory>

class CVGPageViewPaintBox;
class CVGPageViewScrollAnim;
class CVGScrollStyle;

class CVGPageViewDrivenScroll : public QScrollBar
{
    Q_OBJECT

public:
    CVGPageViewDrivenScroll(Qt::Orientation orientation, QScrollBar *master, CVGPageViewPaintBox *paintBox);
    ~CVGPageViewDrivenScroll() override;

    // Ends the scroll when the master bar has reached this bar's value.
    void stopAnim();

    CVGPageViewPaintBox *paintBox;
    QScrollBar *master;
    std::unique_ptr<CVGPageViewScrollAnim> anim;
    std::unique_ptr<CVGScrollStyle> scrollStyle;
    bool passOn = false;

protected:
    void sliderChange(SliderChange change) override;
};

#endif // CVGPAGEVIEWDRIVENSCROLL_H
