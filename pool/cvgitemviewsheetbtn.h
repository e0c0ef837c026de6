// A tab of the pool's tool box: one per sheet (its caption drawn engraved,
// the current one filled with a small triangle under it), plus the hidden
// plus button. A tab switches its sheet on the press and can be dragged
// sideways to reorder the sheets; it slides to its slot with a 500 ms
// out-expo animation. GUI thread.
#ifndef CVGITEMVIEWSHEETBTN_H
#define CVGITEMVIEWSHEETBTN_H

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

class CVGItemViewScene;
class CVGItemViewSheetBtn;
class CVGItemViewToolBox;

class CVGItemViewSheetBtnAnim : public QVariantAnimation
{
public:
    explicit CVGItemViewSheetBtnAnim(CVGItemViewSheetBtn *button);

protected:
    void updateCurrentValue(const QVariant &value) override;

private:
    CVGItemViewSheetBtn *btn;
};

class CVGItemViewSheetBtn : public QWidget
{
    Q_OBJECT

public:
    CVGItemViewSheetBtn(CVGItemViewScene *scene, CVGItemViewToolBox *toolBox);
    ~CVGItemViewSheetBtn() override;

    void animPos();
    void setMainPos(int x);
    void setActive(bool value);
    void setParent(CVGItemViewToolBox *box);
    void addEvent();
    void setCurrentEvent();
    void delEvent();
    QSize sizeHint() const override;

    QPointer<CVGItemViewScene> scene;
    CVGItemViewToolBox *toolBox;
    std::unique_ptr<CVGItemViewSheetBtnAnim> anim;
    int kind = 0;                    // 0 a sheet tab, 1 the plus button
    QPoint pressPos;
    QFont font;
    QString caption;
    int mainPos = 0;
    bool active = false;
    bool armed = true;
    bool dragging = false;
    bool animating = false;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *) override {}
};

#endif // CVGITEMVIEWSHEETBTN_H
