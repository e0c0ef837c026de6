// One entry of a pool sheet: a photo, a product-style element or a layout
// page rendered from page XML, drawn as a thumbnail in a square cell with a
// shadow, a red cross while its source is missing, a selection frame, a wait
// sign until it is loaded and a check mark telling whether the book uses it.
//
// Threads: the item lives on the GUI thread, and only the GUI thread touches
// it. The pool's worker copies its fields (checkInputs) under the worker's
// item lock, runs the check on the copy and hands the result back; the GUI
// thread applies it (applyCheck) while the worker waits. `state` is atomic,
// as the worker reads it while the GUI marks items deleted.
#ifndef CVGITEM_H
#define CVGITEM_H

#include "cvgitemanim.h"
#include "cvgitemcheck.h"

#include "storage/cvgbookuseitem.h"

#include <QByteArray>
#include <QGraphicsItem>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

#include <atomic>
#include <memory>

class CVGMakeup;
class CVGStorage;

class CVGItem : public QObject, public QGraphicsItem, public CVGBookUseItem
{
    Q_OBJECT
    Q_INTERFACES(CVGBookUseItem)
    Q_PROPERTY(QString src READ getSrcEncoded WRITE setSrcProperty STORED true USER true)
    Q_PROPERTY(int srcWidth READ getSrcWidth WRITE setSrcWidth STORED true USER true)
    Q_PROPERTY(int srcHeight READ getSrcHeight WRITE setSrcHeight STORED true USER true)
    Q_PROPERTY(int srcChan READ getSrcChan WRITE setSrcChan STORED true USER true)
    Q_PROPERTY(qint64 srcTime READ getSrcTime WRITE setSrcTime STORED true USER true)

public:
    enum CVGItemState {
        stNew = 0,
        stMissing = 1,
        stDeleting = 2,
        stDeleted = 3,
        stLoading = 4,
        stWaiting = 5,
        stLoaded = 6
    };

    explicit CVGItem(QGraphicsItem *parent = nullptr);
    ~CVGItem() override;

    // Source, key (MD5 of the decoded path) and cache path; a null storage
    // keeps the one held. GUI thread, before the item is handed to a sheet.
    void setSource(const QString &path, CVGStorage *newStorage);

    // Convenience for the GUI thread (tests, single steps): runs a check on
    // the item's own fields and applies it at once. The pool's worker uses
    // checkInputs / runItemCheck / applyCheck instead.
    int check();
    // Makes the thumbnail at once; only in state 4.
    bool load();

    // The fields the worker works on; copied under the worker's item lock.
    CVGItemInputs checkInputs() const;
    // Applies a result made from this item's fields; returns its code, or 0
    // and changes nothing when the item changed meanwhile (another state, or
    // another key).
    int applyCheck(const CVGItemResult &result);

    void release();
    void setState(CVGItemState value);
    CVGItemState getState() const { return CVGItemState(state.load()); }

    void setMetric(double value);
    void setScaleParent(double value);
    void setScale(double value);
    void setScaleGlobal(double viewScale, double showFactor);
    void setHidden(bool value);
    void setVisibleInView(bool now, bool before);
    void setPos(const QPointF &pos);
    bool setAnimValues(const QPointF &from, const QPointF &to, double showFrom, double showTo, double viewFrom,
                       double viewTo, bool force);
    void animEvent(const QPointF &position, double viewScale, double showFactor, bool moving, bool scaling);
    void animStartEvent() {}
    void animStopEvent() {}

    // CVGBookUseItem: the storage's count of the book's uses; repaints.
    void setUseCount(int count) override;

    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QRectF boundingRect() const override;

    QString getSrcEncoded() const { return srcEncoded; }
    int getSrcWidth() const { return srcWidth; }
    int getSrcHeight() const { return srcHeight; }
    int getSrcChan() const { return srcChan; }
    qint64 getSrcTime() const { return srcTime; }
    void setSrcProperty(const QString &value) { setSource(value, nullptr); }
    void setSrcWidth(int value) { srcWidth = value; }
    void setSrcHeight(int value) { srcHeight = value; }
    void setSrcChan(int value) { srcChan = value; }
    void setSrcTime(qint64 value) { srcTime = value; }

    CVGItemAnim anim;
    CVGStorage *storage = nullptr;
    CVGMakeup *makeup = nullptr;
    QImage *checker = nullptr;             // the view's checkerboard, not owned
    std::unique_ptr<QImage> thumbnail;     // owns its pixel buffer
    std::atomic<int> state{stNew};
    int row = 0;
    int column = 0;
    double metric = 128;
    double scaleGlobal = 0;
    double scaleParent = 0;
    double scale = 0;
    double scaleTarget = 0;
    QRectF boundRect;
    QRectF frameRect;
    QRectF baseImageRect;
    QRectF imageRect;
    bool visibleInView = false;
    bool visibleBefore = false;
    bool paintPending = true;
    bool dragMark = false;
    bool isStyle = false;
    QString srcPath;
    QString srcEncoded;
    QByteArray key;
    QString cachePath;
    bool sourcePresent = false;
    bool cacheValid = false;
    int srcWidth = 0;
    int srcHeight = 0;
    int srcChan = 0;
    qint64 fileTime = 0;
    qint64 srcTime = 0;
    int useCount = 0;
    bool hidden = false;
    bool useWebCache = false;
    QString webCachePath;
    QString compositeXml;
    bool isComposite = false;
    // A loaded source that disappeared: the only items the view removes for
    // a vanished file.
    bool vanished = false;
    qint64 failedSize = -1;
    qint64 failedTime = -1;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void calcRects();
    void setPlaceholder();
    void storeState(int value);
};

#endif // CVGITEM_H
