// The common base of the JSON popups: a frameless, translucent window with a
// drop shadow, a margin on every side and one content widget inside it.
#ifndef CDXFLOATBOX_H
#define CDXFLOATBOX_H

#include <QWidget>

class QVBoxLayout;

class CDXFloatBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CDXFloatBox)
public:
    // Created hidden, as a frameless splash-screen window (subclasses may change
    // the flags); the shadow effect, layout and content are owned through Qt parents.
    explicit CDXFloatBox(QWidget *parent = nullptr);
    ~CDXFloatBox() override;

    QWidget *contentWidget() const { return m_contentWidget; }
    int margin() const { return m_margin; }

protected:
    QWidget *m_contentWidget;
    QVBoxLayout *m_layout;
    int m_margin;  // pixels on every side: transparent but for the shadow
};

#endif // CDXFLOATBOX_H
