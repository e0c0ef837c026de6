// The dark look of the visible scroll bars of the pool and the page view: a
// rounded track and handle, no arrow buttons (they are painted over with the
// background). Sizes, metrics and hit testing are QCommonStyle's. Each bar
// owns its own instance.
#ifndef CVGSCROLLSTYLE_H
#define CVGSCROLLSTYLE_H

#include <QCommonStyle>

class CVGScrollStyle : public QCommonStyle
{
    Q_OBJECT

public:
    CVGScrollStyle();

    // Draws the scroll bar of the option whatever control is asked for.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

#endif // CVGSCROLLSTYLE_H
