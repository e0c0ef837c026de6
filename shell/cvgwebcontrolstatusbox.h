// The web panel's thin status strip under the web view.
#ifndef CVGWEBCONTROLSTATUSBOX_H
#define CVGWEBCONTROLSTATUSBOX_H

#include <QWidget>

class CVGWebControl;

class CVGWebControlStatusBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControlStatusBox)

public:
    explicit CVGWebControlStatusBox(CVGWebControl *control);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CVGWebControl *m_control;
};

#endif // CVGWEBCONTROLSTATUSBOX_H
