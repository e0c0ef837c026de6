// The open book: one graphics scene of spreads, pages and content items, with
// the spread and page lists in book order, the items waiting for removal or
// kept for undo, the product limits and page permissions.
//
// It also works without a page view (a null view and a null CVGGL), which is
// how the book XML readers and the tests fill it; with a view, new items take
// the view's display mode and scales, the loader's callback and the view as
// the receiver of their change notices, and the scene hands its mouse and
// key events and its drops to the view.
//
// Threads: GUI thread, except getPageFromIterLoop and revisitPage, which the
// page loader thread calls. `mutex` guards `pagesAll`, `pagesIter` and the
// visible pages with their position only: the GUI thread changes those under
// it; every other list changes only while the loader is stopped or waits in
// the view's synchronisation.
#ifndef CVGPAGEVIEWSCENE_H
#define CVGPAGEVIEWSCENE_H

#include <controls/cvgpagearrangehost.h>
#include <document/cvgbookscene.h>

#include <QGraphicsScene>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class CVGCtrl;
class CVGCtrlGeom;
class CVGCtrlPage;
class CVGGL;
class CVGItemSetup;
class CVGGraphicsItem;
class CVGMakeup;
class CVGPageView;
class CVGPGUndoEngine;

class CVGPageViewScene : public QGraphicsScene, public CVGBookScene, public CVGPageArrangeHost
{
    Q_OBJECT

public:
    // `view` may be null: the scene then hands its own storage and painter to
    // its items.
    explicit CVGPageViewScene(CVGPageView *view, CVGStorage *storage = nullptr, CVGMakeup *makeup = nullptr);
    ~CVGPageViewScene() override;

    // A new item under `parent` (spread without one, page under a spread,
    // content item under a page), bound to the view.
    CVGGraphicsItem *createItem(QGraphicsItem *parent) override;
    // Enters a parentless spread with everything under it into the lists
    // (depth 0); calls itself for deeper levels.
    void addItem(CVGGraphicsItem *item, int depth) override;
    using QGraphicsScene::addItem;
    // Binds an existing item to the view (storage, painter, loader, notices).
    void setItemFromParent(CVGGraphicsItem *item);
    // Sizes the spread holding `item` from its live pages, lays them side by
    // side, and recomputes the largest spread size.
    void calcContainerProperties(CVGGraphicsItem *item);

    // Keeps the product meta text and applies it (calcPagePermission).
    bool setPagePermission(const QString &text);
    // Renumbers the pages, re-applies the product meta and its makeup
    // templates and sets the page locks; the meta reader's result.
    bool calcPagePermission();

    // Releases the item's book-use counts and deletes it.
    void deleteItem(CVGGraphicsItem *item);
    // Out of use for undo (textures, text and counts released) and back.
    void hibernateItem(CVGGraphicsItem *item, int depth);
    void unhibernateItem(CVGGraphicsItem *item, QGraphicsItem *parent, int depth);
    // A hibernated item was destroyed: forget it.
    void finallyDeleteItem(CVGGraphicsItem *item);
    // The page-structure undo engine around a change of spreads and pages
    // (made on first use); commit does nothing without one.
    void beginUndo() override;
    void commitUndo() override;
    // Applies a new page order: pages left out fly out, spreads refill in
    // order. A list that the live spreads cannot take back whole (more pages
    // than they hold, a null, a repeated or a foreign entry) changes nothing.
    // The view's loader is paused meanwhile (pages change parents).
    void reorganizePages(QList<QGraphicsItem *> pages) override;

    // The page arrangement control's view of the book.
    QList<QGraphicsItem *> arrangePages() const override { return pagesAll; }
    QList<QGraphicsItem *> arrangeContainers() const override { return containers; }
    int arrangePagesMinCount() const override { return pagesMinCount; }
    int arrangeSampleNumber() const override { return newPageSampleNumber; }
    // Drops every pointer the scene keeps to `item` outside the Qt scene
    // tree: the clicked, edited and focus spread pointers, the edited
    // spread's pages, the drop candidates and the controls' selections.
    // GUI thread, while the loader cannot read pagesSelected.
    void forgetItem(QGraphicsItem *item);

    // Queues an item in deletion state 2 for the synchronisation (GUI
    // thread); the loader thread asks hasItemsToRemove. Append to and empty
    // `itemsToRemove` only through these two.
    void queueRemoval(CVGGraphicsItem *item);
    void clearItemsToRemove();
    // Any thread: whether the synchronisation has work.
    bool hasItemsToRemove() const { return m_removals.load(std::memory_order_acquire) > 0; }

    // Round-robin walks; of these only getPageFromIterLoop takes `mutex`
    // (loader thread), as do setPagesVisible and revisitPage below.
    CVGGraphicsItem *getContainerFromIterLoop();
    // The next visible page still waiting for its preview, each once after a
    // layout pass; then pagesAll round robin.
    CVGGraphicsItem *getPageFromIterLoop();
    // The pages of the spreads in view, in order (GUI thread, under `mutex`).
    void setPagesVisible(const QList<QGraphicsItem *> &pages);
    // A page whose check was broken off is offered again first when it is
    // visible (loader thread).
    void revisitPage(CVGGraphicsItem *page);
    CVGGraphicsItem *getPageSelectedFromIterLoop();
    void clearPagesSelected();
    void setIterFromItem(CVGGraphicsItem *item);

    // The root window's periodic update of the whole scene (null rect)
    // turns the wait signs; with none in view it would only redraw an
    // unchanged book, so it is dropped then. This hides
    // QGraphicsScene::update for calls through this class; a rect, or a call
    // through QGraphicsScene, always updates.
    void update(const QRectF &rect = QRectF());
    // The live pages of the spreads in view, in order.
    QList<CVGGraphicsItem *> pagesInView() const;
    // A page of a spread in view draws the wait sign.
    bool waitSignInView() const;

    bool hasPageView() const override;
    double rotateME() const override;
    void setRotateME(double value, bool relayout) override;

    QMutex mutex;
    CVGPageView *view;
    CVGGL *gl = nullptr;                        // handed in by the view when it binds the scene
    CVGMakeup *makeup = nullptr;
    // `containers`, `pagesAll`, `storage`, the limits and `makeupPages` are
    // the book's (CVGBookScene).
    QList<QGraphicsItem *> pagesSelected;       // pages of the spread shown in Edit mode
    QList<QGraphicsItem *> itemsToRemove;       // deletion state 2, waiting for the GUI thread
    QList<QGraphicsItem *> itemsHibernated;     // out of the scene, kept for undo; owned
    QList<QGraphicsItem *> dropCandidates;
    CVGGraphicsItem *editedContainer = nullptr;
    CVGGraphicsItem *focusContainer = nullptr;
    CVGGraphicsItem *clickedContainer = nullptr;
    CVGGraphicsItem *clickedPage = nullptr;
    CVGGraphicsItem *clickedItem = nullptr;
    std::unique_ptr<CVGPGUndoEngine> undoEngine;
    // Round-robin positions as list indices (size() is the end).
    int containersIter = 0;
    int pagesIter = 0;                          // under `mutex`
    QList<QGraphicsItem *> pagesVisible;        // under `mutex`; may hold pages gone from pagesAll
    int pagesVisibleIter = 0;                   // under `mutex`
    int pagesSelectedIter = 0;
    int countContainers = 0;                    // spreads not being removed
    int countPages = 0;
    double maxContainerWidth = 0;               // of the live spreads, millimetres
    double maxContainerHeight = 0;
    CVGCtrl *ctrl = nullptr;                    // the active control: ctrlPage in Preview, ctrlGeom in Edit
    CVGCtrlPage *ctrlPage = nullptr;            // scene items, deleted with the scene
    CVGCtrlGeom *ctrlGeom = nullptr;
    QString pagePermission;                     // the product meta text
    bool destroying = false;

protected:
    // Drags are taken only as drops (no hand-over to items).
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    // Local file URLs become the view's dropEvent list; others are skipped.
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    // Every mouse and key event goes to the view first; a mouse event
    // reaches the items (the control's handles) only when the view accepted it.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    // The view's selection rectangle.
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    // What new and adopted items get from the scene and its view.
    CVGItemSetup itemSetup() const;
    void dropItem(CVGGraphicsItem *item);
    void applyMakeup(CVGGraphicsItem *page);
    bool takesBack(const QList<QGraphicsItem *> &pages) const;

    // The size of itemsToRemove, for the loader thread, which must not read
    // the list while the GUI thread appends.
    std::atomic<int> m_removals{0};
};

#endif // CVGPAGEVIEWSCENE_H
