// The editor's own drag window between the photo pool and the page view: a
// small frameless top-level window that shows the dragged picture under the
// cursor while the source keeps the mouse, and that tells the registered
// drop target under the cursor, by its drop() signal, when the source ends
// the drag. The platform's drag and drop is not used.
//
// The sources and targets read and write the members directly. One window
// for the whole run, made by the root widget. GUI thread only; a target's
// dropEvent() slot runs inside release().
//
// The picture lasts no longer than the pointer gesture that carries it: a
// running drag is called off (cancel: hidden, no drop) by Escape, by the
// program losing the focus, by a modal window that blocks input, by the
// source object going away, and by a release of the last mouse button that
// the source did not end the drag on. Sources see it in isRunning() and do
// not start again before isCalledOff() clears (a new press, or every button
// up).
#ifndef CVGDRAG_H
#define CVGDRAG_H

#include "cvgimagemode.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QGraphicsItem;
class QPaintEvent;

// A graphics item pointer that reads as none once its item is gone, when the
// item is a QObject (page items are); it converts to and from QGraphicsItem*.
class CVGDragItemRef
{
public:
    CVGDragItemRef() = default;
    CVGDragItemRef(QGraphicsItem *item) { *this = item; }
    CVGDragItemRef &operator=(QGraphicsItem *item);
    operator QGraphicsItem *() const;
    QGraphicsItem *operator->() const { return *this; }

private:
    QGraphicsItem *m_item = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};

class CVGDrag : public QWidget
{
    Q_OBJECT

public:
    explicit CVGDrag(QWidget *parent = nullptr);
    ~CVGDrag() override;

    // A drop target; it must have a slot "dropEvent()". Removed only when destroyed.
    void addWidget(QWidget *target);
    // A copy as premultiplied ARGB32; null gives a null picture.
    void setImage(QImage *picture);
    // Sizes the window for a picture of that rectangle and centres it.
    void setImageGeometry(const QRect &rect);
    // Stores the source, places the window under the cursor and shows it.
    void exec(QObject *sourceObject);
    // Follows the cursor; sources call it on every move of their drag.
    void process();
    // Ends the drag: hides, records the cursor and emits drop() once for
    // every registered target whose screen rectangle holds it.
    void release();
    // Calls a running drag off: what release() resets is reset and the window
    // hides, but nothing is delivered.
    void cancel();
    // Between exec() and release() or cancel().
    bool isRunning() const { return m_running; }
    // The gesture whose drag was called off still holds a mouse button.
    bool isCalledOff() const { return m_calledOff; }
    // The delivery step of release().
    QWidget *getDropWidget();
    QList<QGraphicsItem *> getSourceContent() const;

    QList<QWidget *> targets;              // a target that is destroyed leaves the list
    CVGDragItemRef pageItem;               // the page view's dragged region; none once it is gone
    QPoint grabOffset;                     // picture pixels from its top-left, under the cursor
    QObject *source = nullptr;
    QList<QGraphicsItem *> sourceItems;    // the dragged pool items
    QImage image;
    bool outside = false;
    QPoint releasePos;                     // global cursor position at release
    QStringList sourcePaths;               // paths of the dragged pool pictures
    QRect imageRect;                       // the picture in window coordinates
    QPoint imageOffset;                    // the picture's top-left in the window
    CVGImageMode imageMode = imdImage;
    bool styleSource = false;
    bool fromPage = false;                 // the page view drags a region's picture

signals:
    void drop();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The watch over the gesture: the application's events while a drag runs
    // or a called-off gesture lasts.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void watchGesture(bool on);
    // The picture, the source and its items gone, the window hidden.
    void endDrag();
    // What the targets read of the drag, gone after their drop.
    void clearCarried();
    // After a release that left no button held: a drag still running was
    // not ended by its source.
    void cancelUnreleased(quint64 drag);

    bool m_running = false;
    bool m_calledOff = false;
    bool m_watching = false;
    quint64 m_dragSerial = 0;     // counts exec() calls
    QMetaObject::Connection m_sourceGone;
    QMetaObject::Connection m_focusWatch;
};

#endif // CVGDRAG_H
