// One window-state button, drawn by hand: a two-part gradient face, a double
// rounded outline and its glyph (a cross, a box or a bar), lighter on hover.
#ifndef CVGWINDOWSTATEBTN_H
#define CVGWINDOWSTATEBTN_H

#include <QAbstractButton>

class CVGWindowStateBtn : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWindowStateBtn)
public:
    enum Kind { Close = 0, Maximize = 1, Minimize = 2 };

    CVGWindowStateBtn(Kind kind, QWidget *parent);
    ~CVGWindowStateBtn() override;

    int kind() const { return m_kind; }
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
    int m_kind;
};

#endif // CVGWINDOWSTATEBTN_H
