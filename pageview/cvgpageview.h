// The page editor widget ("editor"): shows one book scene on an OpenGL canvas
// in Preview mode (every spread in a grid, pages arranged with the page
// control) or Edit mode (one spread zoomed, its items edited with the
// geometry control); lays the book out and zooms it, keeps its images loaded
// from a loader thread, takes mouse, keys and drops, copies pictures into the
// project and undoes and redoes changes.
//
// The scene, the controls, the loader and the scripts read and write the
// members directly, so they are public. Lengths: spreads and pages in book
// millimetres, view geometry in scene pixels (scales convert).
//
// Threads: everything runs on the GUI thread except the loader's loop, which
// reads `scene` (changed only while the loop is stopped) and `idle`. The
// operations that wait for animations or for the loader (drops, undo and
// redo, mode switches, showing a scene) deliver events while they wait; a
// call of one of them from inside such a wait is refused (logged, nothing
// changes).
#ifndef CVGPAGEVIEW_H
#define CVGPAGEVIEW_H

#include "cvgpageviewthread.h"

#include <controls/smousestate.h>

#include <QGraphicsSceneMouseEvent>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScriptValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <atomic>

class CVGCtrl;
class CVGDrag;
class CVGGIProxyItem;
class CVGGIUndoItem;
class CVGGL;
class CVGGraphicsItem;
class CVGMakeup;
class CVGPageViewIdleTimer;
class CVGPageViewPaintBox;
class CVGPageViewScene;
class CVGPageViewToolBox;
class CVGStorage;
class QGraphicsItem;
class QKeyEvent;
class QWheelEvent;

class CVGPageView : public QWidget
{
    Q_OBJECT

public:
    enum VGPVMode { VGPV_PREVIEW = 0, VGPV_EDIT = 1 };
    // Preview grid: rows fitted to the height (scrolls horizontally) or
    // columns fitted to the width (scrolls vertically).
    enum VGPVViewMode { VGPV_ROWS = 0, VGPV_COLUMNS = 1 };
    // Selects the loader's pauses: 0 none, 1 normal, 2 busy.
    enum VGPVIdle { VGPV_IDLE_NONE = 0, VGPV_IDLE_NORMAL = 1, VGPV_IDLE_BUSY = 2 };
    // Why a layout pass runs.
    enum VGPVCalcContext {
        VGPV_CC_SCROLL = 1,
        VGPV_CC_SCENE = 2,
        VGPV_CC_RESIZE = 3,
        VGPV_CC_SCALE = 4,
        VGPV_CC_VIEW_MODE = 5,
        VGPV_CC_EDIT_CONTAINER = 6,
        VGPV_CC_PAGES = 7,
        VGPV_CC_SYNCHRONIZE = 8
    };

    // Storage and makeup may be null (the view then makes and owns its own);
    // the drag window may not (the view registers itself as a drop target).
    CVGPageView(CVGStorage *storage, CVGDrag *drag, CVGMakeup *makeup, QWidget *parent = nullptr);
    ~CVGPageView() override;

    // --- scene and modes ---
    CVGPageViewScene *createScene();
    void setSceneFromParent(CVGPageViewScene *scene);
    // Shows a scene the project reader filled (the previous one is deleted).
    void setScene(CVGPageViewScene *scene);
    // Back to the state after construction (the mode of the Preview grid
    // and the scene stay); the loader stays stopped.
    void reset();
    void setEmpty(bool on);
    // `item` names the spread to edit, or in Preview the one the switch
    // animates from.
    void setMode(VGPVMode mode, CVGGraphicsItem *item);
    void setScaleMin(double value, VGPVMode mode);
    void setScaleMax(double value, VGPVMode mode);
    void setScaleStep(double value, VGPVMode mode);
    void setModeComplite(bool complete);
    bool checkModeComplite(CVGGraphicsItem *spread);
    void setItemLoadCallback(CVGGraphicsItem *item);
    // The page shows what its display mode draws: its textures reported
    // since the view last released them (what a mode switch waits for), or,
    // in overview, its preview image.
    bool isPageLoaded(const QGraphicsItem *page) const;
    // True while slotSynhronize runs.
    bool inSynchronisation() const { return m_inSynchronisation; }
    void setRotateME(double value, bool recompute);
    void setRotateMP(double value, bool recompute);
    void setIdle(VGPVIdle state, int ms);
    void setScale(double zoom);
    void releaseControls();
    void setItemsToControl(QList<QGraphicsItem *> items);

    // --- layout and zoom ---
    void setPrevFromCurent();
    void calcScale(double zoom);
    void calcViewMetrics();
    void calcContainersPos();
    void setPosScroll(Qt::Orientation orientation, int position, bool passOn);
    void calcScroll(Qt::Orientation orientation, bool fromMaster);
    void calcItemsMetrics(VGPVCalcContext context, CVGGraphicsItem *item = nullptr);
    // The relayout after the spread list changed (page structure, synchronisation).
    void calcContainersChanged(VGPVCalcContext context);

    // --- the widgets' handlers ---
    void scaleSliderEvent(double scale);
    void resizeViewEvent();
    void scrollBeginEvent(Qt::Orientation orientation);
    void scrollEndEvent(Qt::Orientation orientation);
    void scrollEvent(Qt::Orientation orientation, int value);
    void wheelEvent(QWheelEvent *event) override;

    // --- input, called by the scene ---
    using QWidget::mouseDoubleClickEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mousePressEvent;
    using QWidget::mouseReleaseEvent;
    void mousePressEvent(QGraphicsSceneMouseEvent *event);
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event);
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event);
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool mousePressEventPriv(QGraphicsSceneMouseEvent *event);
    void mouseTapEvent(QGraphicsSceneMouseEvent *event);
    // The root widget's 120 ms refresh tick.
    void parentTimerEvent();
    void setFreeScroll(bool on);
    // The topmost item of `level` at a scene point, whatever its deletion state.
    CVGGraphicsItem *itemAt(const QPointF &scenePos, int level);
    void calcControls(QGraphicsSceneMouseEvent *event);
    // Asks the scripts for a context menu (signalQueryMenu) with a menu
    // context of the selection; nothing without a script engine.
    void queryMenu(const QPoint &screenPos);

    // --- view state ---
    // The view keeps the given object and no longer owns it; null and the
    // current object are ignored.
    void setStorage(CVGStorage *value);
    void setMakeup(CVGMakeup *value);
    void setEnableControls(bool on);
    void setPosMasterScroll(Qt::Orientation orientation, int value);
    void setPosViewScroll(Qt::Orientation orientation, int value);
    void setPosViewMasterScroll(Qt::Orientation orientation, int value);
    // Renders the edited spread's previews and saves every page's preview
    // under "pages:\\" before the project is written.
    void prepareToSave();
    // The live page, or live content item of a live page, with that GUID.
    CVGGraphicsItem *getItemByGUID(const QString &guid);
    // Emits signalCallJavaScriptExternal; the receiver's answer, or an
    // invalid QVariant.
    QVariant callJavaScriptExternal(const QString &function, const QVariant &value);
    // Every handled item takes the reference's height (true) or width.
    void equalItemsSize(bool height);
    QSize sizeHint() const override;

    // Owned and linked objects.
    CVGPageViewThread thread;
    CVGGL *gl = nullptr;
    CVGPageViewToolBox *toolBox = nullptr;
    CVGPageViewPaintBox *paintBox = nullptr;
    CVGDrag *drag;
    CVGStorage *storage = nullptr;
    CVGPageViewScene *scene = nullptr;
    CVGMakeup *makeup = nullptr;
    CVGPageViewIdleTimer *idleTimer = nullptr;
    bool ownStorage = false;
    bool ownMakeup = false;
    QString clipboardEdit;
    QString clipboardPreview;

    // State.
    VGPVMode mode = VGPV_PREVIEW;
    VGPVViewMode viewMode = VGPV_ROWS;
    bool modeComplite = true;
    bool empty = true;
    bool animate = true;
    std::atomic<int> idle{VGPV_IDLE_NORMAL};   // read by the loader thread
    bool scrolling = false;
    bool hasScroll = false;
    QRectF rectView;
    QRectF rectViewPrev;
    QRectF rectScene;
    QRectF rectScenePrev;
    int rows = 1;
    int columns = 1;
    int scrollH = 0;
    int scrollHPrev = 0;
    int scrollHDelta = 0;
    int scrollV = 0;
    int scrollVPrev = 0;
    int panH = 0;
    int panV = 0;
    int masterHPrev = 0;
    double scalePreview = 1.0;
    double scaleViewPreview = 1.0;
    double scaleViewPreviewMax = 1.0;
    double scaleEdit = 1.0;
    double scaleViewEdit = 1.0;
    double rotateME = 0.0;   // degrees
    double rotateMP = 0.0;
    double fitWidth = 1.0;
    double fitHeight = 1.0;
    double baseSize = 512;   // pixels of the tallest spread at Preview zoom 1
    int gap = 60;            // pixels
    double cellWidth = 1.0;
    double cellHeight = 1.0;
    QPoint marginEdit{50, 50};
    double scaleMinPreview = 0.3;
    double scaleMaxPreview = 1.0;
    double scaleStepPreview = 5;
    double scaleMinEdit = 1.0;
    double scaleMaxEdit = 5.0;
    double scaleStepEdit = 10;

    // Input state.
    sMouseState mouseState;
    QPointF pressScenePos;
    QPoint pressScrollPos;
    QPoint lastCursorPos;
    bool movedOut = false;
    bool pressOnBackground = false;
    bool rubberBandActive = false;
    QRectF rubberBand;
    bool freeScrollActive = false;
    bool spaceHeld = false;
    QGraphicsSceneMouseEvent pressEvent{QEvent::None};
    bool longPressArmed = false;
    int tickCount = 0;
    bool dragActive = false;
    int candidateIndex = 0;

signals:
    QVariant signalCallEventExternal(QObject *value);
    QVariant signalCallJavaScriptExternal(QString function, QVariant value);
    void signalOpenProduct();
    void signalChangeMode(QString mode);
    void signalQueryMenu(QScriptValue context);
    void signalDrop(QString mode, QString pageGUID, QString itemGUID, QString src);

public slots:
    void slotSynhronize();
    void slotChangeItem(CVGGraphicsItem *item, int code);
    void turnPrevContainer();
    void turnNextContainer();
    void undo();
    void redo();
    bool setPagePermission(QString text);
    void setMode(QString text);
    void setPageRotate(double value);
    void setViewMode(int value);
    int getCountPages();
    int getCountContainers();
    void setSnapMode(int value);
    void setContentResizeMode(int value);
    // Clipboards of page XML, one per mode; the system clipboard is not used.
    void copyItem();
    void pasteItem();
    void pasteItemNext();
    void addPrevContainer();
    void addNextContainer();
    void turnOtherContainer(CVGGraphicsItem *item);
    void updateControls();
    void saveProject();
    void newProject();
    void prepareProject();

    // The selection's commands, handed to the active control.
    void delItem();
    void clearItemContent();
    void clearItemSource();
    void clearItem();
    void upItemZLevel();
    void downItemZLevel();
    void upItemZLevelForce();
    void downItemZLevelForce();
    void setItemText(QString text);
    void setItemTextFont(QString font);
    void setItemTextSize(int size);
    void setItemTextAlign(int align);
    void setItemTextColor(uint color);
    void setItemTextVector(bool vector);
    void setItemOpaq(int value);
    void setItemR(int value);
    void setItemG(int value);
    void setItemB(int value);
    void setItemMirror(int value);
    void setItemBgColor(uint color);
    void beginUndo();
    void commitUndo();
    void rejectUndo();
    // An empty image or text region at a screen point (Edit mode).
    void addItemImage(int x, int y);
    void addItemText(int x, int y);

    // Alignment of the handled items on the last pressed item.
    void alignItems(int type);
    void alignItemsCentersHorizontal();
    void alignItemsCentersVertical();
    void alignItemsTopSide();
    void alignItemsRightSide();
    void alignItemsBottomSide();
    void alignItemsLeftSide();
    void alignItemsCenters();
    void equalItemsIntervalsHorizontal();
    void equalItemsIntervalsVertical();
    void equalItemsRotation();
    void equalItemsHeight();
    void equalItemsWidth();
    void setItemsByContent();

    // The book by GUID.
    QString getProjectXML();
    QStringList getPagesGUID();
    QStringList getItemsGUID();
    QStringList getActivePagesGUID();
    QString getPageXMLByGUID(QString guid);
    QString getPagesXMLByGUID(QStringList guids);
    QString getLastClickPageGUID();
    bool selectItemsByGUID(QString guid);
    QString getItemSrcByGUID(QString guid, bool decode);
    QString getItemSrcContentByGUID(QString guid, bool decode);
    bool setItemParamsByGUID(QString guid, QString params);
    bool setItemTextByGUID(QString guid, QString text);
    bool setItemTextFontByGUID(QString guid, QString font);
    bool setItemTextSizeByGUID(QString guid, int size);
    bool setItemTextAlignByGUID(QString guid, int align);
    bool setItemTextColorByGUID(QString guid, uint rgb);
    // Lays a page description over the last pressed page of the edited
    // spread (the GUID is not read), keeping the photos it shares.
    void setPageXMLByGUID(QString guid, QString xml);

protected slots:
    // Only the first path is used; an empty list takes the drag window's drop.
    void dropEvent(QStringList fileList);
    void dropEvent();
    bool addFileToBook(const QString &fileName, QString &bookFileName, QString &hashUse);

protected:
    using QWidget::dropEvent;
    void enterEvent(QEvent *event) override;

    // The use digest of a source path: the upper-case hex MD5 of its UTF-8 bytes.
    static QByteArray useDigest(const QString &path);

private:
    friend class CVGBusyScope;
    friend class CVGPageViewScene;

    struct CopyRequest
    {
        bool acceptContainer = false;   // a CDCTMIP file is copied as it is
        bool lookForMask = false;       // a PNG with alpha takes its ".pna" companion
    };
    struct CopyResult
    {
        QString bookPath;               // "book:\\" and the GUID, on success
        QString realPath;               // where the copy is (or would have been) stored
        QByteArray digest;
        bool digestMade = false;
        int width = 0;                  // pixels, as read from the source
        int height = 0;
    };
    // The one copy procedure of addFileToBook and the drops. On failure no
    // file is left and false comes back (logged).
    bool copyIntoBook(const QString &fileName, const CopyRequest &request, CopyResult *result);

    void setModeImpl(VGPVMode mode, CVGGraphicsItem *item);
    // Stores a zoom setting of a mode; true when that mode is the current one.
    bool storeZoomSetting(double value, VGPVMode mode, double &edit, double &preview);
    // Before the shown spreads change: controls released and disabled, the
    // loader stopped, the edited pages forgotten; false when the scene went.
    bool leaveShownSpreads();
    // The spread becomes the edited one (geometry control, the others
    // collapsed, its pages the loader's); optionally the others go to overview.
    void showOnlySpread(CVGGraphicsItem *spread, bool othersToOverview);
    void relayoutRotated();
    // Turns to the live spread `step` places on, wrapping.
    void turnBy(int step);
    void stepZoom(int direction);
    void controlRefresh(QGraphicsSceneMouseEvent *event);
    void selectInRubberBand();
    void updateDropCandidates(CVGGraphicsItem *page, const QPointF &scenePos);
    // The in-view drag's drop: the dragged region's photo and the target's
    // change places (or the photo fades back when there is no other target).
    void dropExchange(CVGGraphicsItem *dragged, CVGGraphicsItem *spread);
    // Undo and redo share everything but the engines' direction.
    void undoRedo(bool redo);
    void undoRedoEdit(bool redo);
    void undoRedoPreview(bool redo);
    // One recorded item back to its recorded state (animated); `stage` is
    // the stage's tracked item and clearing lists (private to the undo file).
    struct UndoStage;
    void applySnapshot(const CVGGIUndoItem &e, UndoStage *stage, QList<QPointer<CVGGraphicsItem>> *selection);

    // --- the second share's helpers ---
    void insertContainer(bool after);
    // Pictures of a pasted record become new files of the project.
    void copyRecordFiles(CVGGIProxyItem &record);
    // The record onto the item, with one use of each picture it now shows.
    void applyRecord(const CVGGIProxyItem &record, CVGGraphicsItem *item);
    void pasteEdit();
    void pastePreview();
    // True, with a warning, while another operation waits delivering events.
    bool busyRefuses(const char *what) const;
    // The active control for a command, or none (no scene, or the view waits).
    CVGCtrl *commandControl(const char *what);
    void addItemAt(const QPoint &screenPos, int kind);
    bool alignmentFrame(bool needReference, QList<QPointer<CVGGraphicsItem>> *held, QList<CVGGraphicsItem *> *items,
                        CVGGraphicsItem **reference);
    void handBack(const QList<QPointer<CVGGraphicsItem>> &held);
    void alignItemsImpl(int type);
    void equalItemsIntervals(bool horizontal);
    // The item for a script's call, or none with a warning (unknown GUID, or
    // a change asked while the view waits).
    CVGGraphicsItem *itemForScript(const QString &guid, const char *what, bool changes = true);
    // A picture of a page description made the project's own (style
    // pictures stay); false, with path and key emptied, when it cannot be.
    bool importLayer(QString &path, QByteArray &key);
    bool applyPageLayer(CVGGraphicsItem *page, bool content, const QString &path, const QByteArray &key,
                        const QRectF &rectContent, QList<QPointer<CVGGraphicsItem>> *clearAfter);

    // Pages that reported their textures since the view last released them.
    QSet<const QGraphicsItem *> m_pagesLoaded;
    // Depth of the operations that wait delivering events; see the top.
    int m_busy = 0;
    bool m_inSynchronisation = false;
};

// The application's one override cursor: replaces an override set here
// before, never stacking. GUI thread.
void setAppCursor(const QCursor &cursor);
void restoreAppCursor();

#endif // CVGPAGEVIEW_H
