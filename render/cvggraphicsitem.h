// One element of the open book: a spread (container), a page, or a content
// item on a page (a region element: photo frame, text box, makeup, clipart or
// gadget). A QObject for its signals and a QGraphicsItem for the page view's
// scene; its level follows its depth in the item tree.
//
// The book reader and writer, the scene, the page view, the controls and the
// undo engines read and write its fields directly, so they are public.
// Lengths are book millimetres unless a field says pixels.
//
// Threads: the item lives on the GUI thread. The page view's loader thread
// calls check(), loadTextures(), loadTexture(), loadTextureContent(),
// clearTextures() and loadPreview(); those take the paths, load states,
// reload marks and `texturesReported` under the item's own lock (every
// writer of those fields in this class takes it too) and never write what
// painting reads: vertexes, clip rects, pixel sizes, a read preview and
// `fadePreview` are handed to the GUI thread as records and applied there
// (slotLoadTextures or a posted call). Signals the loader causes are emitted
// on the GUI thread through the item, so they go with it when it is deleted.
// Everything else runs on the GUI thread.
#ifndef CVGGRAPHICSITEM_H
#define CVGGRAPHICSITEM_H

#include "cvgtext.h"

#include <QByteArray>
#include <QColor>
#include <QEvent>
#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>

class CVGGIMetricAnim;
class CVGGIOpaqAnim;
class CVGGIPreview;
class CVGGIUndoEngine;
class CVGGL;
class CVGMakeup;
class CVGStorage;
class CVGTexture;

// A guide line of a page: opaque colour and position (millimetres from the
// page's left or top edge).
class CVGGILine
{
public:
    QColor color;
    double position = 0.0;
};

class CVGGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum VGGIType { VGGI_REGION = 0, VGGI_PAGE = 1, VGGI_CONTAINER = 2 };
    enum VGGIMode { VGGI_MODE_OVERVIEW = 0, VGGI_MODE_EDIT = 1 };
    enum VGGIStateDel { VGGI_LIVE = 0, VGGI_REMOVING = 1, VGGI_REMOVED = 2 };
    enum VGGIKind {
        VGGI_KIND_IMAGE = 1,
        VGGI_KIND_TEXT = 2,
        VGGI_KIND_MAKEUP = 3,
        VGGI_KIND_CLIPART = 4,
        VGGI_KIND_GADGET = 5
    };
    enum VGGILoadState {
        VGGI_LOAD_NONE = 0,
        VGGI_LOAD_PENDING = 1,
        VGGI_LOAD_FAILED = 2,
        VGGI_LOAD_WAITING = 3,
        VGGI_LOAD_DONE = 4
    };
    enum VGGIChangeContext {
        VGGI_CC_TEXTURES_LOADED = 1,
        VGGI_CC_PREVIEW_READY = 2,
        VGGI_CC_METRIC_END = 3,
        VGGI_CC_SCALE_END = 4,
        VGGI_CC_FADE_SOURCE_END = 5,
        VGGI_CC_FADE_CONTENT_END = 6,
        VGGI_CC_FADE_TEXT_END = 7,
        VGGI_CC_FADE_PREVIEW_END = 8,
        VGGI_CC_DESTROYED = 9
    };

    // Asked by the loader before each image decode, with its context; false
    // breaks the pass off. Runs on the loader thread.
    typedef bool (*LoadCallback)(void *context, CVGGraphicsItem *item);

    CVGGraphicsItem(CVGGL *gl, QGraphicsItem *parent);
    ~CVGGraphicsItem() override;

    // --- levels and lifecycle (GUI thread) ---
    CVGGraphicsItem *getParent(VGGIType type);
    CVGGraphicsItem *getParent() const;
    void setType(VGGIType type);
    void setOrderGlobal(int order);
    void setMode(VGGIMode mode, int callDepth = 0);
    void setModeNeed(VGGIMode mode, int callDepth = 0);
    void setStateDel(VGGIStateDel state, int callDepth = 0);
    // Starts the removal of a child: removing, notice 3 asked, shrunk to
    // scale 0. A shrink with nothing to animate ends the removal at once.
    bool delChild(CVGGraphicsItem *child);
    void hibernate();
    void unhibernate(QGraphicsItem *newParent);
    void addHashUseSrc();
    void addHashUseContent();
    void delHashUseSrc();
    void delHashUseContent();
    void setVisibleInView(bool visible, bool visible2);
    bool checkSignalChangeItem() const;
    bool checkSignalLoadTextures() const;
    // On the GUI thread the slot runs at once (a blocking queued emit to the
    // same thread would never be delivered); elsewhere the signal is emitted.
    void doSignalLoadTextures();
    void doSignalChangeItem(int code);
    void doSignalChangeItem(VGGIChangeContext code) { doSignalChangeItem(int(code)); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // --- geometry (GUI thread) ---
    void setRect(const QRectF &rect);
    void setX(double x);
    void setY(double y);
    void setPos(const QPointF &pos);
    void setWidth(double width);
    void setHeight(double height);
    void setSize(const QSizeF &size);
    void setRotation(double degrees);
    void setRectContent(const QRectF &rect);
    void setXContent(double x);
    void setYContent(double y);
    void setWidthContent(double width);
    void setHeightContent(double height);
    void setPosContent(const QPointF &pos);
    void setSizeContent(const QSizeF &size);
    void setRotationContent(double degrees);
    void setScaleContent(double scale);
    void setScale(double scale);
    void setScale(double scale, double viewScale);
    void setScale(double scale, double viewScale, double textureScale);
    void setScaleView(double viewScale);
    void setPosAndScale(const QPointF &pos, double scale, double viewScale);
    void setRectClipRaw(const QRectF &fractions);
    void setRectClipRawByTexture();
    void updateMetrics();
    void updateMetricsChild();
    void updateScaleChild(bool force);
    void setScaleParent(double parentScale, double viewScale, bool force);

    QRectF getRectStatic() const;
    QPointF getPosStatic() const;
    double getScaleStatic() const;
    double getScaleViewStatic() const;
    double getRotationStatic() const;
    double getRotationTotalStatic() const;
    QRectF getRectContentStatic() const;
    double getRotationContentStatic() const;
    double getScaleContentStatic() const;
    double getRotationTotal() const;
    // A total rotation brought into [0, 360).
    static double normalizeRotation(double degrees);

    // Margins of a page: a formula each, evaluated by the storage's calculator.
    void setSide1(const QString &formula);
    void setSide2(const QString &formula);
    void setSide3(const QString &formula);
    void setSide4(const QString &formula);
    void updateRedField();
    // "position formula,RRGGBB;..." entries; others are skipped.
    void setVLines(const QString &text);
    void setHLines(const QString &text);

    // --- sources and text (GUI thread) ---
    void setSource(const QString &path, CVGStorage *storage = nullptr);
    void setSourceContent(const QString &path, CVGStorage *storage = nullptr);
    // The reader's "storage://" form of a picture: sets `storageSource`,
    // decodes the address and adds ".png" (source) or ".jpg" (content) when it
    // does not end so; getSrcEncode then cuts exactly what was added.
    void setSourceStorage(const QString &address, CVGStorage *storage = nullptr);
    void setSourceContentStorage(const QString &address, CVGStorage *storage = nullptr);
    QString getSrcEncode() const;
    QString getSrcContentEncode() const;
    void delTexture();
    void delTextureContent();
    void delPreview();
    double getWidthContentSrc() const;
    double getHeightContentSrc() const;
    QSizeF getSizeContentSrc() const;
    void setSourceText(const QString &text);
    void setFontText(const QString &path, CVGStorage *storage = nullptr);
    void setFontSize(int points);
    void setAlignText(Qt::AlignmentFlag align);
    void setAlignText(int align);
    void setColorText(quint32 rgb);
    void setVectorText(bool vector);

    // --- loading (loader thread unless noted) ---
    // The type of the events that carry the loader's calls to an item (its
    // hand-over records and reports), in the order the loader posts them. A
    // GUI-side stop of the loader delivers these while it waits: they are
    // all the loader's calls, and no repaint or timer comes with them.
    static QEvent::Type loaderCallEventType();
    // A loader rests once a whole round of its pages gave it nothing to do;
    // every change that may give it work again calls wakeLoader. Any thread.
    static void wakeLoader();
    static quint64 loaderWakeCount();
    // Waits up to `ms` for a wakeLoader after `seen` was read; whether one came.
    static bool waitLoaderWake(quint64 seen, int ms);
    // Loading steps the calling thread took so far (reads, decodes, releases,
    // reports, waits for downloads): a check that adds none found nothing to do.
    static quint64 loaderWorkCount();
    void setLoadCallback(void *context, LoadCallback function);
    bool loadCallbackCall();
    void check();
    bool loadTextures(int callDepth = 0);
    // Does now, on the GUI thread, what the loader has yet to do for editing
    // on this item and its descendants (a changed text, a new photo or frame
    // picture), so that a picture of the page drawn next shows them as they
    // are. Asks no load callback; a download still on its way stays pending.
    // False when one does. GUI thread, with no loader pass running on these
    // items.
    bool finishLoads();
    bool loadTexture();
    bool loadTextureContent();
    // Any thread.
    void clearTextures(int callDepth = 0);
    // A page shown as its preview (overview) that has none yet: the loader
    // serves such pages of the visible spreads first. Any thread.
    bool waitsForPreview() const;
    // Whether the page is near the view (its spread in view or a screen or
    // two away): in overview only such pages hold their previews decoded;
    // the others keep them in their files, or packed, until they come near.
    // Set by the page view's layout (GUI thread); read by the loader.
    void setNearView(bool near);
    bool nearView() const { return m_nearView.load(); }
    // The preview is kept without its pixels: packed in memory or in its
    // file (loader thread).
    bool previewKept();

    // --- previews ---
    // A page in overview draws the turning wait sign in place of, or over,
    // its preview: none yet, one fading in, or textures awaited for Edit.
    // GUI thread.
    bool showsWaitSign() const;
    // The preview's picture; null when there is none yet. GUI thread.
    const QImage *previewImage() const;
    bool checkPreview();
    bool loadPreview();
    // Writes the preview only when its file does not already hold it: a
    // preview read from the file, or rendered the same as the one last
    // written there, is not written again. GUI thread.
    void savePreview();
    void paintToPreview();
    void paintToPreview(const QSize &size, bool releaseTextures);
    void paintToPreview(const QSize &size, bool releaseTextures, double scale, int level);
    // The preview of a page leaving Edit mode or saved in it (of each page of
    // a spread): drawn as the page now is, its animations at their end, after
    // finishLoads, since an undo or redo may have changed what the loader has
    // not come round to. Also for a page whose spread was still loading (in
    // overview, Edit needed); such a page keeps the preview it has while a
    // picture or font is still on its way, which a drawing now would lack.
    // GUI thread, with no loader pass running on these items.
    void paintPreviewAsEdited();
    // The file name a GUID gives a preview: the GUID itself when it is 32
    // hexadecimal digits, else its upper-case hex MD5.
    static QString previewFileName(const QString &guid);

    // --- painting (GUI thread, context current) ---
    void reenderContent(const QPointF quad[4], const QPointF contentCoords[4], const QPointF maskCoords[4], int, int);
    void reenderTexture(const QPointF quad[4], const QPointF coords[4], int);
    void updatePolygonVertexes(const QRectF &rect, QPointF out[4]) const;
    void updateTextureVertexes(QPointF out[4]) const;
    // False, and `out` untouched, when there is no loaded content texture or
    // either rect has a side of 0 (the content is then not drawn).
    bool updateContentVertexes(const QRectF &itemRect, const QRectF &contentRect, QPointF out[4]) const;
    void updateLabel();
    void drawLabel(QPainter *painter);
    // The label of a page named `name` with number `orderGlobal` + 1.
    static QString labelText(const QString &name, int orderGlobal);

    // --- animations (GUI thread) ---
    bool setAnimMetricValues(const QPointF &posFrom, const QPointF &posTo, double scaleFrom, double scaleTo,
                             double viewFrom, double viewTo, bool force);
    bool setAnimMetricValues(const QPointF &posFrom, const QPointF &posTo, double scaleFrom, double scaleTo,
                             double viewFrom, double viewTo, double rotationFrom, double rotationTo, bool force);
    bool setAnimMetricValues(const QRectF &rectFrom, const QRectF &rectTo, double rotationFrom, double rotationTo,
                             const QRectF &contentFrom, const QRectF &contentTo, double contentRotationFrom,
                             double contentRotationTo, double scaleFrom, double scaleTo, double contentScaleFrom,
                             double contentScaleTo, double viewFrom, double viewTo, bool force);
    bool startAnimMetric();
    void stopAnimMetric();
    bool inProcessMetric() const;
    bool inProcessTranslate() const;
    bool inProcessScale() const;
    bool inProcessRotate() const;
    bool inProcessSize() const;
    bool inProcessSource() const;
    bool inProcessTranslateContent() const;
    bool inProcessRotateContent() const;
    bool inProcessSizedContent() const;
    bool inProcessScaledContent() const;
    bool inProcessContent() const;
    void animMetricEvent(const QPointF &pos, const QSizeF &size, double rotation, double scale, double viewScale,
                         const QPointF &contentPos, const QSizeF &contentSize, double contentRotation,
                         double contentScale, bool translate, bool sized, bool rotate, bool scaled,
                         bool translateContent, bool sizedContent, bool rotateContent, bool scaledContent);
    void animMetricEvent(const QPointF &pos, double scale, double viewScale, bool translate, bool scaled);
    void setAnimToEnd();
    bool startAnimOpaqSource(double from, double to);
    bool startAnimOpaqContent(double from, double to);
    bool startAnimOpaqText(double from, double to);
    bool startAnimOpaqPreview(double from, double to);
    bool startAnimOpaqRedField(double from, double to);
    void stopAnimOpaqSource();
    void stopAnimOpaqContent();
    void stopAnimOpaqText();
    void stopAnimOpaqPreview();
    void stopAnimOpaqRedField();
    bool inProcessOpaqSource() const;
    bool inProcessOpaqContent() const;
    bool inProcessOpaqText() const;
    bool inProcessOpaqPreview() const;
    void animOpaqSourceEvent(double value);
    void animOpaqContentEvent(double value);
    void animOpaqTextEvent(double value);
    void animOpaqPreviewEvent(double value);
    void animOpaqRedFieldEvent(double value);

    // --- item-property undo hooks (GUI thread) ---
    void beginUndo();
    // Items made since the open step began join it (a command inside a
    // script's bracket); a spread forwards to its pages.
    void joinUndo();
    void intermediateUndo();
    void commitUndo();
    void rejectUndo();
    // Milliseconds since the epoch, strictly later than every stamp given
    // before in this process (a clock step back or two edits in one
    // millisecond never reorder or merge undo steps).
    static qint64 nextUndoStamp();

signals:
    void signalLoadTextures();
    void signalChangeItem(CVGGraphicsItem *item, int code);

public slots:
    void slotDelTextures(quint32 colourName, quint32 alphaName);
    void slotLoadTextures();

private slots:
    // Applies what the loader handed over (GUI thread).
    void slotApplyLoaded();
    // Makes the missing textures (GUI thread; the loader asks for it).
    void slotMakeTextures();

protected:
    // Runs the loader's posted calls.
    bool event(QEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

public:
    // Fields, in the order of the item's description.
    QPointF halfSizeView;
    QPointF halfSizeTotal;
    CVGGIUndoEngine *undoEngine = nullptr;
    CVGGIMetricAnim *animMetric = nullptr;
    CVGGIOpaqAnim *animOpaqSource = nullptr;
    CVGGIOpaqAnim *animOpaqContent = nullptr;
    CVGGIOpaqAnim *animOpaqText = nullptr;
    CVGGIOpaqAnim *animOpaqPreview = nullptr;
    CVGGIOpaqAnim *animOpaqRedField = nullptr;
    CVGGL *gl = nullptr;
    CVGStorage *storage = nullptr;
    CVGTexture *textureSrc = nullptr;
    CVGTexture *textureContent = nullptr;
    CVGText text;
    CVGGIPreview *preview = nullptr;
    CVGMakeup *makeup = nullptr;
    LoadCallback loadCallback = nullptr;
    void *loadCallbackContext = nullptr;
    QImage *labelImage = nullptr;
    QPointF vertexes[4];
    QPointF textureVertexes[4];
    QPointF contentVertexes[4];
    int type = VGGI_REGION;
    int kind = 0;
    int mode = VGGI_MODE_OVERVIEW;
    int modeNeed = VGGI_MODE_OVERVIEW;
    int stateDel = VGGI_LIVE;
    // Written by the loader under the item's lock, read by the GUI thread
    // (controls, menus, the writer) without it.
    std::atomic<int> stateSrc{VGGI_LOAD_NONE};
    std::atomic<int> stateContent{VGGI_LOAD_NONE};
    int stateText = 0;           // 0 no text, 1 to build, 3 waiting for the font
    int undoUses = 0;            // undo entries holding the item
    int orderLocal = 0;          // index among live pages (or live spreads)
    int orderGlobal = 0;         // page number in the book, from 0
    int depth = 0;               // 0 spread, 1 page, 2 content item
    int countLive = 0;           // live pages of a spread
    bool visibleInView = false;
    bool visibleInView2 = false;
    bool texturesReported = false;
    bool selected = false;
    bool showPlaceholder = true;
    QPointF posLayout;
    QPointF centerPos;           // Qt position: the centre in the parent's pixels
    QRectF rect;                 // position in the parent (from its top-left) and size
    QRectF rectView;             // rect x scaleViewParent
    QRectF rectTotal;            // rect x scaleTotal
    QRectF rectViewCentered;     // the view-scaled rect centred on the origin
    QRectF rectBounding;         // the drawn rect centred on the origin, total-scaled
    QRectF rectContent;          // content rect, from the item's top-left
    QRectF rectContentView;      // rectContent x the content pass's total scale
    QRectF rectContentScaled;    // rectContent x the content draw scale
    QRectF rectContentLocal;     // content top-left relative to the centre, total-scaled size
    QRectF rectContentDraw;      // the content rect zoomed by scaleContent about its centre
    QRectF rectClipRaw{0, 0, 1, 1};  // fractions of the size
    QRectF rectClip;             // item units
    QRectF rectLabel;
    double scale = 1.0;
    double layoutScale = 1.0;
    bool notifyMetricEnd = false;
    bool notifyScaleEnd = false;
    double scaleViewParent = 1.0;
    double scaleTotal = 1.0;
    double scaleView = 1.0;
    double scaleTexture = 1.0;   // pixels per millimetre for previews and texture needs
    double scaleParent = 1.0;
    double scaleContent = 1.0;
    double scaleContentTotal = 1.0;
    double scaleContentDraw = 1.0;
    double rotationContent = 0.0;
    int maxSizePx = 0;
    int maxSizeContentPx = 0;
    int maxSizePreview = 0;
    QSize sizePreview{-1, -1};
    int dpi = 0;
    double opacitySource = 1.0;
    double opacity = 1.0;
    double opacityExtra = 1.0;
    double fadeSource = 1.0;
    double fadeContent = 1.0;
    double fadeText = 1.0;
    double fadePreview = 1.0;
    double fadeRedField = 0.0;
    int mirror = 0;              // 1 left-right, 2 top-bottom, 3 both
    double colorR = 1.0;
    double colorG = 1.0;
    double colorB = 1.0;
    QColor bgColor = Qt::white;
    bool notifyFadeSource = false;
    bool notifyFadeContent = false;
    bool notifyFadeText = false;
    bool notifyFadePreview = false;
    bool srcChanged = false;
    bool contentChanged = false;
    bool storageSource = false;
    QString srcDecode;
    QString srcEncode;
    QString srcContentDecode;
    QString srcContentEncode;
    QString srcWebName;
    QString srcContentWebName;
    QByteArray hashUseSrc;
    QByteArray hashUseContent;
    bool hashUseReleased = false;
    bool previewFolderExists = false;
    QString previewPath;
    bool styleSource = false;
    bool styleContent = false;
    QString guid;
    QString guidMask;
    QString guidImage;
    QString name;
    int view = 0;
    int pageDragLock = 0;
    int shade = 0;
    int badSize = 0;
    double sideValue[4] = {0, 0, 0, 0};
    QString side[4];
    QPainterPath redField;
    bool redFieldVisible = false;
    double padding[4] = {0, 0, 0, 0};
    QList<CVGGILine> vLines;
    QList<CVGGILine> hLines;
    QString vLinesText;
    QString hLinesText;
    QString locks;
    int lock = 0;
    QString pageType;
    int pagesPerContainer = 1;
    // The page's permissions from the product meta: "DELETE", "MOVE",
    // "CHANGE_LAYOUT", "EDIT_LAYOUT", "EDIT_ELEMENTS_CONTENT", "ADD_AFTER", "ADD_BEFORE".
    bool allowDelete = false;
    bool allowMove = false;
    bool allowChangeLayout = false;
    bool allowEditLayout = false;
    bool allowEditContent = false;
    bool allowAddAfter = false;
    bool allowAddBefore = false;
    double upscale = 1.0;
    bool firstPage = false;
    bool lastPage = false;
    QVector<QPair<QString, QString>> params;
    int srcWidth = 0;
    int srcHeight = 0;
    int srcContentWidth = 0;
    int srcContentHeight = 0;

private:
    friend class CVGGIMetricAnim;
    friend class CVGGIOpaqAnim;
    friend class CVGItemSetup;

    // What a finished decode tells painting, captured on the loader and applied
    // on the GUI thread.
    struct TexInfo
    {
        bool decoded = false;     // a decode's result (else a release)
        bool loaded = false;
        double scaleX = 1.0;
        double scaleY = 1.0;
        int srcWidth = 0;
        int srcHeight = 0;
        bool hasAlpha = false;
        QRectF alphaRect{0, 0, 1, 1};
    };
    // One picture's loader-side record; guarded by m_lock.
    struct Picture
    {
        quint64 generation = 0;   // bumped by every setSource: a stale decode is dropped
        bool storage = false;     // given in the "storage://" form
        QString addedSuffix;      // what the reader added to a storage address
        bool resultReady = false; // a decode result waits for the GUI thread
        quint64 resultGeneration = 0;
        TexInfo result;
        TexInfo applied;          // GUI thread only
        int limit = 0;            // the size the held texture was decoded for (pixels)
        bool released = true;     // the last record for `applied` was a release
    };

    void setSourceImpl(bool content, const QString &path, CVGStorage *given, const QString *added);
    bool loadPicture(bool content, quint64 *usedGeneration = nullptr, bool *stopped = nullptr);
    bool loadPictureStep(bool content, bool *changed, bool *waiting);
    void loadTextStep(bool *changed, bool *waiting);
    void releasePicture(bool content);
    // The GUI-thread end of a pass: the item the pass began with waits for
    // it, deeper items post theirs. False: the wait was given up (the load
    // callback asked to stop); the call still runs on the GUI thread later.
    bool reportLoaded(int callDepth);
    // Runs `call` on the item's thread and waits for it, asking the load
    // callback every little while; false when it asked to stop (the call then
    // runs later, or not at all when the item goes first). Loader thread.
    bool runOnItemThread(const std::function<void()> &call);
    // Posts `call` to the item's thread as a loader call; dropped with the
    // item when it goes first.
    void postLoaderCall(std::function<void()> call);
    void postApply();
    void postChangeItem(int code);
    void applyPicture(bool content);
    void setSide(int index, const QString &formula);
    void setLines(bool vertical, const QString &text);
    bool evaluateFormula(const QString &formula, double *value);
    void fadeRedFieldTowards(double target);
    void ensureMetricAnim();
    CVGGIOpaqAnim *ensureOpaqAnim(int kind);
    bool paintPreviewRoot(const QSize &size, bool releaseTextures);
    void paintPreviewLayers(const QSize &size, bool releaseTextures, double s, int level);
    void releaseAfterPreview();
    // Loader thread: packs a far page's preview (or finds it in its file) and
    // has the GUI thread drop the pixels (false: nothing to do); reads a
    // packed preview back.
    bool parkPreview();
    bool unpackPreview();
    // `previewPath` when the preview folder and that file exist, else empty.
    QString existingPreviewFile();
    // Hands a read preview to the GUI thread (m_lock taken inside).
    void postReadPreview(const QImage &image, const QString &path);
    void paintOverviewPage(QPainter *painter, const QPen &pen);
    void paintEditPage(QPainter *painter, QWidget *widget, const QPen &pen);
    void paintSpread(QPainter *painter, bool shadows);
    void paintOutlineAndGutter(QPainter *painter, QPen pen);
    void makeTexture(bool content);
    bool anyWaiting() const;
    // Stores the pixels the pictures take in the page preview (GUI thread,
    // after each metrics update) for the loader's preview decodes.
    void notePreviewNeed();

    mutable std::mutex m_lock;
    Picture m_src;
    Picture m_content;
    // A preview read by the loader, waiting for the GUI thread (m_lock).
    QImage m_readPreview;
    bool m_readPreviewReady = false;
    QString m_readPreviewPath;
    bool m_hasPreview = false;        // a preview image exists or is on its way (m_lock)
    // The file that holds the current preview's picture (read from it or
    // written to it); empty when the picture is in no file (m_lock).
    QString m_previewInFile;
    // MD5 of the pixels last written to m_savedPreviewPath: a rendering that
    // gives them again changes nothing. GUI thread.
    QByteArray m_savedPreviewKey;
    QString m_savedPreviewPath;
    // A preview kept as its file's bytes (JPEG) while the page is far from
    // view, with the MD5 of its pixels; empty when there is none (m_lock).
    QByteArray m_previewPacked;
    QByteArray m_packedKey;
    // A preview the loader packed or found in its file, for the GUI thread to
    // drop when it is still the page's preview (m_lock).
    qint64 m_parkImage = 0;
    QByteArray m_parkPacked;
    QByteArray m_parkKey;
    bool m_parkReady = false;
    bool m_zeroFadePreview = false;   // the loader asked for fadePreview 0 (m_lock)
    QList<int> m_pendingCodes;        // change codes to emit on the GUI thread (m_lock)
    bool m_applyPosted = false;       // a slotApplyLoaded call is queued (m_lock)
    bool m_repaintPosted = false;     // the queued call repaints the item (m_lock)
    // Larger side in pixels of the own and the content picture as drawn into
    // the page preview (written by the GUI thread, read by the loader).
    std::atomic<bool> m_nearView{true};
    std::atomic<int> m_previewPixelsSrc{0};
    std::atomic<int> m_previewPixelsContent{0};

    // The inputs of the last metrics update.
    QRectF m_lastRect;
    double m_lastViewParent = 0.0;
    double m_lastTotal = 0.0;
    QRectF m_lastContent;
    double m_lastContentTotal = 0.0;
    double m_lastContentDraw = 0.0;
    double m_lastRotationContent = 0.0;
    bool m_metricsValid = false;
    bool m_contentValid = false;
    bool m_contentDrawable = false;   // contentVertexes hold usable coordinates
};

#endif // CVGGRAPHICSITEM_H
