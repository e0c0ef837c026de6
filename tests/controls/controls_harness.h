// The controls' test bench: the fixture book (one spread of two pages, every
// content kind, a photo turned by 30 degrees and one of zero width) read into
// a book scene in Edit mode at 2 scene pixels per millimetre, the geometry
// control over it, and a shown view whose canvas takes QTest's mouse and key
// events. The view paints nothing (the page items draw with OpenGL).
//
// A press that hits no frame or handle selects the content item under it,
// as the page view's press does: setItems, then updateItems with the press,
// so the new frame takes over the drag (with Control, the item joins the
// selection and nothing is grabbed). Keys go to the control's
// sceneKeyPressEvent. Animation time is driven by settle(). Undo and redo
// apply the newest item-property step of the spread, as the page view does.
#ifndef CONTROLS_HARNESS_H
#define CONTROLS_HARNESS_H

#include <controls/cvgctrlgeom.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class HarnessScene : public CVGPageViewScene
{
public:
    using CVGPageViewScene::CVGPageViewScene;
    CVGCtrlGeom *geom = nullptr;
    double scaleEdit = 2.0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
};

class HarnessView : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;

protected:
    void paintEvent(QPaintEvent *) override {}
    void keyPressEvent(QKeyEvent *event) override;
};

class ControlsHarness
{
public:
    static constexpr double kScale = 2.0;   // scene pixels per millimetre

    ControlsHarness();
    ~ControlsHarness();
    bool ok() const { return m_ok; }

    CVGGraphicsItem *page(int index) const;
    // The content item named `name` on the page.
    CVGGraphicsItem *region(int pageIndex, const QString &name) const;
    CVGCtrlGeomItem *frameOf(CVGGraphicsItem *item) const;

    // As the page view hands a selection without a press.
    void select(const QList<CVGGraphicsItem *> &items);
    // Finishes every running animation of the frames, the snap targets and
    // the page items, and deletes what scheduled its own deletion.
    void settle();

    // QTest events on the canvas at scene points.
    QPoint toView(const QPointF &scenePoint) const;
    void press(const QPointF &scenePoint, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    void move(const QPointF &scenePoint, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void release(const QPointF &scenePoint, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton);
    // Press, move in steps of at most 10 pixels, release.
    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // A handle's centre in the scene.
    static QPointF at(CVGCtrlAnchor *anchor);

    // The whole book as the writer gives it.
    QString bookXml() const;
    bool undo();
    bool redo();

    std::unique_ptr<HarnessScene> scene;
    std::unique_ptr<HarnessView> view;
    CVGCtrlGeom *geom = nullptr;
    CVGGraphicsItem *spread = nullptr;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

#endif // CONTROLS_HARNESS_H
