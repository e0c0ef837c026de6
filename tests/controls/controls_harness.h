// The controls' test bench: the fixture book (one spread of two pages, every
// content kind, a photo turned by 30 degrees and one of zero width) shown by
// the real page view under Xvfb in Edit mode, its canvas sized so that the
// Edit scale is 2 scene pixels per millimetre, and QTest's mouse and key
// events on the canvas. The page view hands the selection and the events to
// its scene's geometry control as it does in the editor.
//
// Animation time is driven by settle(); idle() also waits until the page
// loader has loaded every picture it can (bounded), so that book XML read
// before and after an edit compares. Undo and redo are the page view's.
#ifndef CONTROLS_HARNESS_H
#define CONTROLS_HARNESS_H

#include <controls/cvgctrlgeom.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

class CVGDrag;
class CVGPageView;
class QWidget;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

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
    // settle(), and the loader's pictures in (at most 5 s, scaled).
    void idle();
    // Structural changes by hand (deleting items) while the loader is away.
    void pauseLoader();
    void resumeLoader();

    // QTest events on the canvas at scene points.
    QWidget *canvas() const;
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
    // The page view's undo and redo of the edited spread; whether a step was there.
    bool undo();
    bool redo();

    std::unique_ptr<CVGDrag> dragWindow;
    std::unique_ptr<CVGPageView> view;
    CVGPageViewScene *scene = nullptr;   // the view's
    CVGCtrlGeom *geom = nullptr;         // the scene's
    CVGGraphicsItem *spread = nullptr;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    bool m_loaderPaused = false;
};

#endif // CONTROLS_HARNESS_H
