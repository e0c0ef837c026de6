// The canvas' own scroll bar, never shown; its visible bar mirrors its range
// and steps in the animated scroll mode. GUI thread.
#ifndef CVGPAGEVIEWMASTERSCROLL_H
#define CVGPAGEVIEWMASTERSCROLL_H

#include <QScrollBar>

class CVGPageViewDrivenScroll;

class CVGPageViewMasterScroll : public QScrollBar
{
    Q_OBJECT

public:
    CVGPageViewMasterScroll(Qt::Orientation orientation, QWidget *parent);
    ~CVGPageViewMasterScroll() override;

    CVGPageViewDrivenScroll *driven = nullptr;

protected:
    void sliderChange(SliderChange change) override;
};

#endif // CVGPAGEVIEWMASTERSCROLL_H
