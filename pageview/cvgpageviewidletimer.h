// The page view's idle timer: when it fires the view's idle state goes back
// to normal and the timer stops. GUI thread.
#ifndef CVGPAGEVIEWIDLETIMER_H
#define CVGPAGEVIEWIDLETIMER_H

#include <QTimer>

class CVGPageView;

class CVGPageViewIdleTimer : public QTimer
{
    Q_OBJECT

public:
    explicit CVGPageViewIdleTimer(CVGPageView *view);
    ~CVGPageViewIdleTimer() override;

    CVGPageView *view;

protected:
    void timerEvent(QTimerEvent *event) override;
};

#endif // CVGPAGEVIEWIDLETIMER_H
