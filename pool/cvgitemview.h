// The photo pool ("pool"): sheets of photo, style and layout items shown one
// at a time as a column-major grid of thumbnails on a horizontally scrolling
// canvas, with a scale slider, sorting and filtering for the scripts, drag
// and drop inside the pool and onto the page view, files dropped from other
// programs, and the worker that checks and thumbnails the photos.
//
// Threads: GUI thread. The worker (thread) reads `currentScene` (changed only
// while it is stopped), `scrolling` and `delScenesCount` (atomic), and the
// current sheet's items under its item lock.
#ifndef CVGITEMVIEW_H
#define CVGITEMVIEW_H

#include "cvgitemcheck.h"
#include "cvgitemrec.h"
#include "cvgitemviewthread.h"

#include "controls/cvgimagemode.h"
#include "controls/smousestate.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScriptValue>
#include <QStringList>
#include <QWidget>

#include <atomic>

class CVGDrag;
class CVGItem;
class CVGItemViewPaintBox;
class CVGItemViewScene;
class CVGItemViewToolBox;
class CVGMakeup;
class CVGStorage;
class QGLWidget;
class QGraphicsSceneDragDropEvent;

class CVGItemView : public QWidget
{
    Q_OBJECT

public:
    enum calcItemOrder {
        orderDrag = 0,
        orderSort = 1,
        orderScale = 2,
        orderScrollEnd = 3,
        orderSwitch = 4,
        orderBeforeRemove = 5,
        orderAfterRemove = 6,
        orderAfterAdd = 7,
        orderFreed = 8,
        orderItemSized = 9,
        orderPlace = 10
    };

    CVGItemView(CVGStorage *storage, CVGDrag *drag, CVGMakeup *makeup, QGLWidget *shareWidget);
    ~CVGItemView() override;

    void setCurrentScene(CVGItemViewScene *scene);
    CVGItemViewScene *createScene();
    void addScene(CVGItemViewScene *scene);
    void delScene(CVGItemViewScene *scene);
    void freeSceneList();
    void reset();

    void delItem(CVGItem *item);
    void sort(int type);
    void queryMenu(const QPoint &pos);

    void setScale(double value);
    void setScaleMin(double value);
    void setScaleMax(double value);
    void setScaleStep(double value);
    void setEmpty(bool value);
    void setStorage(CVGStorage *value);
    void setMakeup(CVGMakeup *value);

    int getScrollPos();
    void setScrollPos(int value);
    int getScrollViewPos();
    void setScrollViewPos(int value);
    void setPrevFromCurent();

    void calcViewMetrics(int columnCount);
    void calcItemsMetrics(calcItemOrder order);
    void calcScale(double value);

    void sceneBtnClickEvent(CVGItemViewScene *scene);
    void plusBtnClickEvent();
    void scaleSliderEvent(double value);
    void scrollBeginEvent();
    void scrollEndEvent();
    void resizeViewEvent();

    // The full form of the layout import (the view's own drops); `index` < 0
    // appends.
    bool addLayoutsFromXML(const QString &pathOrXml, bool lock, const QPointF &point, int index);

    // Pointer, keys and drops (the sheet forwards its events here).
    void mousePressEvent(QGraphicsSceneMouseEvent *event);
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event);
    void dragEnterEvent(QGraphicsSceneDragDropEvent *) {}
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event);
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event);
    void dropEvent(QGraphicsSceneDragDropEvent *event);
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void parentTimerEvent();
    void mouseTapEvent(QGraphicsSceneMouseEvent *) {}
    void mouseToolTipEvent(QGraphicsSceneMouseEvent *event, bool show);

    CVGDrag *drag;
    CVGItemViewThread thread;
    CVGItemViewToolBox *toolBox = nullptr;
    CVGItemViewPaintBox *paintBox = nullptr;
    CVGItemViewScene *currentScene = nullptr;
    QList<CVGItemViewScene *> scenes;
    QList<CVGItemViewScene *> delScenes;
    CVGStorage *storage = nullptr;
    CVGMakeup *makeup = nullptr;
    QImage checkerImage;
    bool ownStorage = false;
    bool ownMakeup = false;
    bool empty = true;
    bool animate = true;
    std::atomic<bool> scrolling{false};
    bool dragGap = false;
    int autoScroll = 0;
    bool scrollable = false;
    int itemPause = 5;
    QRectF sceneRect;
    QRectF prevSceneRect;
    QRectF viewRect;
    QRectF prevViewRect;
    int rows = 1;
    int columns = 0;
    std::atomic<int> delScenesCount{0};
    double scale = 0;
    double scaleMin = 0.61f;
    double scaleMax = 1.3f;
    double scaleStep = 10;
    double scrollPos = 0;
    double prevScrollPos = 0;
    double scrollDelta = 0;
    double itemSize = 128;
    int itemMetric = 128;
    double itemHalf = 64;
    double columnSpacing = 22;
    double rowSpacing = 12;
    double gapShift = 64;
    QGraphicsSceneMouseEvent mouseEvent{QEvent::None};
    int tickCount = 0;
    bool pressed = false;
    bool hovering = false;
    sMouseState mouseState;

    // A drag of files from another program is over the canvas (never taken
    // for a drag inside the pool).
    bool platformDrag = false;
    // A drag of pool items started here: its sheet and items, guarded.
    bool poolDrag = false;
    QPointer<CVGItemViewScene> dragSheet;
    QList<QPointer<CVGItem>> dragItems;

public slots:
    QString currentSceneCaption();
    QString currentSceneMode();
    bool currentSceneIsStyle();
    void sortItemsByName() { sort(1); }
    void sortItemsByDate() { sort(2); }
    void sortItemsByFactor() { sort(3); }
    void sortItemsByPixelSize() { sort(4); }
    void sortItemsByUsage() { sort(5); }
    void filterItemsByFactor(qreal min, qreal max);
    void filterItemsByPixelSize(qreal min, qreal max);
    void filterItemsByUsage(bool used);
    void filterDrop();
    CVGItemViewScene *addSceneFromXML(const QString &path, const QString &caption, CVGImageMode mode, bool isStyle,
                                      bool saveable);
    bool addItemsFromList(const QStringList &paths);
    bool addLayoutsFromXML(const QString &pathOrXml);
    void delSelectedItems();
    void delAllItems();

signals:
    void signalQueryMenu(QScriptValue context);
    QVariant signalCallEventExternal(QObject *object);

protected slots:
    void threadListsCheckEvent(quint64 seq, quint64 generation);
    void threadItemCheckEvent(const CVGItemResult &result);
    void dropEvent() {}

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void delFromDelScens();
    void delNotExistingItems();
    // A loaded item's size is known: it grows in where it stands.
    void itemSized(CVGItem *item);
    // The right edge kept across a change of the item count (E taken before).
    void keepRightEdge(int before, calcItemOrder order);
    void filterApply(const std::function<bool(const CVGItem *)> &match);
    void stopThread();
    void startThread();
    void endPoolDrag();
    CVGItem *itemUnder(const QPointF &scenePos) const;
    CVGItem *firstItemIn(const QRectF &cell, const CVGItem *except) const;
};

#endif // CVGITEMVIEW_H
