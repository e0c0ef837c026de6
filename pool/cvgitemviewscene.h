// One tab of the photo pool: a graphics scene of pool items in display
// order, keyed by the MD5 of their decoded paths, with its pool file (an XML
// list of the items, read when the sheet is made and written after every
// change of the item set).
//
// Threads: GUI thread. The pool's worker reads `items` and moves
// `iterThread` under the worker's item lock; every change of them here takes
// that lock briefly (never while waiting for the worker). `preDelCount` is
// atomic: the worker polls it.
#ifndef CVGITEMVIEWSCENE_H
#define CVGITEMVIEWSCENE_H

#include "cvgitemrec.h"

#include "controls/cvgimagemode.h"

#include <QByteArray>
#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <mutex>

class CVGItem;
class CVGItemView;
class CVGItemViewSheetBtn;
class CVGMakeup;
class CVGStorage;

class CVGItemViewScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit CVGItemViewScene(CVGItemView *view);
    ~CVGItemViewScene() override;

    void addInPoolEvent(CVGItemView *view);
    void delFromPoolEvent();
    void setCurrentInPoolEvent();
    bool isCurrent() const;
    void setSource(const QString &path) { source = path; }

    CVGItem *createItem();
    void setParentMetrics(CVGItem *item);
    void addItem(CVGItem *item);
    void insertItem(CVGItem *item, int index);
    void insertItem(CVGItem *item, CVGItem *before);
    void addHash(const QByteArray &key, CVGItem *item);

    bool checkItem(const CVGItemRec &rec) const;
    QList<CVGItemRec> checkItems(const QList<CVGItemRec> &recs) const;
    CVGItem *addItems(const QList<CVGItemRec> &recs);
    CVGItem *insertItems(const QList<CVGItemRec> &recs, int index, const QPointF &point);

    bool delItem(CVGItem *item, bool animate);
    void delSelectedItems(bool animate);
    void delAllItems(bool animate);
    // Marks the items whose loaded source vanished (not photos missing from
    // the start, awaited downloads or renders).
    void delNotExistingItems(bool animate);
    void delFromPreDelList(bool all);
    void removeItem(CVGItem *item);

    QString serializeInXML();
    // Writes the pool file when saveable; a failed write is logged and
    // tried again at the next save, the old file left whole. Returns whether
    // the file now holds the items (true when nothing is to be written).
    bool save();
    // Records from pool-file text; false (and what was read before) on an
    // XML error.
    static bool readPoolText(const QString &text, QList<CVGItemRec> *out, QString *error);
    // The pool file's text for no items.
    static QString emptyPoolText();

    void iterPoolOnBegin() { iterPool = 0; }
    bool iterPoolIsEnd() const { return iterPool >= items.size(); }
    void iterThreadOnBegin() { iterThread = 0; }
    bool iterThreadIsEnd() const { return iterThread >= items.size(); }
    bool iterThreadIsBegin() const { return iterThread == 0; }
    // The worker's next item (caller holds the worker's item lock).
    CVGItem *itemFromIterThreadInc();
    // Sets the worker's position under the item lock.
    void setIterThread(int index);
    // The worker's item lock, null without a view.
    std::mutex *workerMutex() const;

    QHash<QByteArray, QPointer<CVGItem>> hash;
    QPointer<CVGItemViewSheetBtn> sheetButton;
    CVGItemView *view = nullptr;
    CVGStorage *storage = nullptr;
    CVGMakeup *makeup = nullptr;
    QPointer<CVGItem> markerBefore;
    QPointer<CVGItem> markerAfter;
    int liveCount = 0;
    std::atomic<int> preDelCount{0};
    int preDelCountPrev = 0;
    QList<CVGItem *> items;
    QList<CVGItem *> preDelList;
    int iterPool = 0;
    int iterThread = 0;
    double storedScale = 0;
    double storedScrollPos = 0;
    QString source;
    bool isStyle = false;
    bool saveable = false;
    CVGImageMode mode = imdImage;
    // The pool file had an XML error when read: keep it as "<name>.bak"
    // before the first rewrite.
    bool backupPending = false;

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    CVGItem *makeItem(const CVGItemRec &rec);
};

// "imdImage" ... for the script boundary; 0 for any other text (exact match).
CVGImageMode strToImageMode(const QString &text);

#endif // CVGITEMVIEWSCENE_H
