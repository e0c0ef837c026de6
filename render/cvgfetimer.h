// The font engine's purge timer: a QTimer whose timer event runs the purge.
#ifndef CVGFETIMER_H
#define CVGFETIMER_H

#include <QTimer>

class CVGFontEngine;

class CVGFETimer : public QTimer
{
public:
    explicit CVGFETimer(CVGFontEngine *engine) : fontEngine(engine) {}

    CVGFontEngine *fontEngine;

protected:
    void timerEvent(QTimerEvent *event) override;
};

#endif // CVGFETIMER_H
