// CVGPageViewScene: the Qt event overrides that hand input and drops to the
// page view, and the selection rectangle. GUI thread.
#include "cvgpageviewscene.h"

#include "cvgpageview.h"
#include "pageviewlog.h"

#include <QGraphicsSceneDragDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

void CVGPageViewScene::dragEnterEvent(QGraphicsSceneDragDropEvent *) {}

void CVGPageViewScene::dragMoveEvent(QGraphicsSceneDragDropEvent *) {}

void CVGPageViewScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *) {}

void CVGPageViewScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    // A null event, or one without mime data, ends here without calling the view.
    const QMimeData *data = event ? event->mimeData() : nullptr;
    if (!data)
        return;
    QStringList files;
    // Dropping one local file and one http URL gives a one-path list; when no URL is local, the
    // view still gets an empty list.
    for (const QUrl &url : data->urls()) {
        // Only local files: a remote or other URL never becomes a path.
        if (!url.isLocalFile()) {
            qCInfo(lcPageView) << "drop: skipped a URL that is no local file:" << url.toString();
            continue;
        }
        files.append(url.toLocalFile());
    }
    if (view)
        view->dropEvent(files);
}

void CVGPageViewScene::keyPressEvent(QKeyEvent *event)
{
    if (view)
        view->keyPressEvent(event);
    // Handled here: the canvas must not scroll on the keys nor pass them up.
    event->accept();
}

void CVGPageViewScene::keyReleaseEvent(QKeyEvent *event)
{
    if (view)
        view->keyReleaseEvent(event);
    // Accepted whatever the view did, like a key press.
    event->accept();
}

void CVGPageViewScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (view)
        view->mousePressEvent(event);
    // Only the view's accept or ignore decides whether QGraphicsScene passes the event on to the
    // items.
    if (event->isAccepted())
        QGraphicsScene::mousePressEvent(event);
}

void CVGPageViewScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (view)
        view->mouseMoveEvent(event);
    if (event->isAccepted())
        QGraphicsScene::mouseMoveEvent(event);
}

void CVGPageViewScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (view)
        view->mouseReleaseEvent(event);
    if (event->isAccepted())
        QGraphicsScene::mouseReleaseEvent(event);
}

void CVGPageViewScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (view)
        view->mouseDoubleClickEvent(event);
    // Unlike the other mouse events, a double click always reaches the base handler, whatever the
    // view did.
    QGraphicsScene::mouseDoubleClickEvent(event);
}

void CVGPageViewScene::drawForeground(QPainter *painter, const QRectF &)
{
    // The exposed rect is not used; the whole band is drawn whenever it is active.
    if (!view || !view->rubberBandActive)
        return;
    painter->save();
    // A translucent black frame of width 3, shifted by (1,1), makes a shadow under the opaque blue
    // frame drawn after it. save and restore keep this pen and brush from the painting that
    // follows.
    QPen pen(QColor(0, 0, 0, 55), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(view->rubberBand.translated(1, 1));
    pen.setColor(QColor(0, 0, 255, 255));
    painter->setPen(pen);
    painter->drawRect(view->rubberBand);
    painter->restore();
}
