// A preview node: the light copy of a page or of one of its regions read from
// one page's XML, with its geometry, colours, source picture (a region's mask
// or overlay, a page's picture), content picture (the photo in a region, a
// page's background), text and child nodes; drawn off screen and saved as the
// page's preview JPEG.
//
// Threads: a tree is made, loaded, drawn, saved and deleted on the preview
// engine's worker, which makes its GL context current to draw; no other thread
// reaches a tree while the engine works on it. The node holds no lock; its
// textures and text guard their own data.
//
// Units: rects in page-XML units (millimetres), y growing downward; angles in
// degrees, clockwise on the picture.
#ifndef CVGPRPROXYITEM_H
#define CVGPRPROXYITEM_H

#include "render/cvgtext.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class CVGGL;
class CVGPRPreview;
class CVGStorage;
class CVGTexture;

class CVGPRProxyItem : public QObject
{
    Q_OBJECT

public:
    enum VGGIType { VGGI_REGION = 0, VGGI_PAGE = 1, VGGI_CONTAINER = 2 };
    // Load states of the two pictures.
    enum LoadState { LOAD_NONE = 0, LOAD_PENDING = 1, LOAD_FAILED = 2, LOAD_WAITING = 3, LOAD_DONE = 4 };
    // States of the text: no visible text, text, waiting for the font's download.
    enum TextState { TEXT_NONE = 0, TEXT_SHOWN = 1, TEXT_WAITING = 3 };

    using LoadCallback = bool (*)(void *data, CVGPRProxyItem *item);

    // Picture sizes the textures are decoded at: a preview is about one pixel
    // per page unit.
    static const int kTextureSize = 256;
    static const int kTextureLevels = 4;

    // Appends itself to `parent`'s children when the parent does not list it.
    CVGPRProxyItem(CVGStorage *storage, CVGGL *gl, CVGPRProxyItem *parent);
    ~CVGPRProxyItem() override;

    // Tree.
    bool addChild(CVGPRProxyItem *child);
    CVGPRProxyItem *getParent(VGGIType type);
    void setOrderGlobal(int order);

    // Geometry; each recomputes the derived geometry unless the value is the
    // stored one (see the source for the equality each uses).
    void setRect(const QRectF &value);
    void setPos(const QPointF &value);
    void setSize(const QSizeF &value);
    void setX(double value);
    void setY(double value);
    void setWidth(double value);
    void setHeight(double value);
    void setRotation(double value);
    void setRectContent(const QRectF &value);
    void setPosContent(const QPointF &value);
    void setSizeContent(const QSizeF &value);
    void setXContent(double value);
    void setYContent(double value);
    void setWidthContent(double value);
    void setHeightContent(double value);
    void setRotationContent(double value);
    void setScaleContent(double value);

    void setScale(double value);
    void setScaleParent(double value, bool force);
    void updateScaleChild(bool force);

    // Derived geometry.
    void updateMetrics();
    void updateMetricsChild();
    void updatePolygonVertexes(const QRectF &rect, QPointF out[4]) const;
    void updateTextureVertexes(QPointF out[4]) const;
    void updateContentVertexes(const QRectF &nodeRect, const QRectF &contentRect, QPointF out[4]) const;

    // Full pixel size of the content picture's file while it is loaded; 0 otherwise.
    double getWidthContentSrc() const;
    double getHeightContentSrc() const;
    QSizeF getSizeContentSrc() const;

    // Sources, text and loading.
    void setSource(const QString &path, CVGStorage *storage);
    void setSourceContent(const QString &path, CVGStorage *storage);
    void delTexture();
    void delTextureContent();
    void setSourceText(const QString &value);
    void setFontText(const QString &path, CVGStorage *storage);
    void setFontSize(int points);
    void setAlignText(Qt::AlignmentFlag align);
    void setColorText(unsigned rgb);

    void setLoadCallback(void *data, LoadCallback func);
    bool loadCallback();
    // Loads what the subtree still needs, one picture at a time, asking the
    // load callback before each; false as soon as it refuses (what was loaded
    // stays loaded, a later call goes on from there).
    bool loadTextures(int depth = 0);
    bool loadTexture();
    bool loadTextureContent();
    void clearTextures(int depth = 0);
    // Whether every file the subtree needs is on disk; a missing style file is
    // requested from the download manager once, and the subtree then waits.
    bool readyForLoad();
    bool readyTextureForLoad();
    bool readyTextureContentForLoad();
    bool readyTextForLoad();

    // Drawing and saving. The engine's entry: a page node renders itself at
    // `sizeInt`, raised to powers of two without non-power-of-two textures.
    void paintToPreview();
    void paintToPreview(const QSize &size, bool applyScales, bool releaseAfter);
    void paintToPreview(const QSize &size, bool applyScales, bool releaseAfter, double scale, int level);
    void reenderContent(const QPointF quad[4], const QPointF content[4], const QPointF mask[4], int quadSize,
                        int contentSize, int level);
    void reenderTexture(const QPointF quad[4], const QPointF coords[4], int quadSize);
    void setSourcePreview(const QString &path);
    // Writes the page XML beside the picture (path + "X"), then the picture as
    // JPEG (quality 85) to path + ".tmp", renamed onto the path when complete.
    bool savePreview();
    void delPreview();

    // The largest framebuffer side a render may ask for: the driver's limits,
    // at most 8192. Context current.
    static int maxFramebufferSide();

public slots:
    void slotDelTextures(quint32 first, quint32 second);

public:
    CVGGL *gl = nullptr;
    CVGStorage *storage = nullptr;
    CVGPRProxyItem *parent = nullptr;
    QList<CVGPRProxyItem *> children;
    CVGTexture *texture = nullptr;
    CVGTexture *textureContent = nullptr;
    CVGText text;
    CVGPRPreview *preview = nullptr;
    LoadCallback loadCallbackFunc = nullptr;
    void *loadCallbackData = nullptr;
    QPointF polygonVertexes[4];
    QPointF textureVertexes[4];
    QPointF contentVertexes[4];
    int type = VGGI_REGION;
    int contentKind = 0;
    int textureState = LOAD_NONE;
    int textureContentState = LOAD_NONE;
    int textState = TEXT_NONE;
    int orderGlobal = 0;
    QRectF rect;
    QRectF rectContent;
    double rotation = 0.0;
    double rotationContent = 0.0;
    double scale = 1.0;
    double scaleParent = 1.0;
    double scaleContent = 1.0;
    QSize sizeInt{-1, -1};
    int dpi = 0;
    double opaq = 1.0;
    int mirror = 0;
    double factorR = 1.0;
    double factorG = 1.0;
    double factorB = 1.0;
    QColor bgColor{Qt::white};
    bool srcChanged = false;
    bool srcContentChanged = false;
    QString src;
    QString srcEncode;
    QString srcWebCache;
    QString srcContent;
    QString srcContentEncode;
    QString srcContentWebCache;
    bool srcIsStyle = false;
    bool srcContentIsStyle = false;
    QString sourcePreview;
    QString pageXml;
    QString name;
    int view = 0;
    bool firstInParent = false;
    bool lastInParent = false;

private:
    struct PictureSlot;
    PictureSlot sourceSlot();
    PictureSlot contentSlot();
    void setPicture(const PictureSlot &slot, const QString &path, CVGStorage *storage);
    void releasePicture(const PictureSlot &slot);
    bool loadPicture(const PictureSlot &slot);
    bool loadPictureStep(const PictureSlot &slot);
    bool readyPicture(const PictureSlot &slot);
    void loadText();
    CVGStorage *chooseStorage(CVGStorage *given);
    // Content rect relative to the node centre for a node rect of w x h and
    // the two content scales.
    QRectF contentRectAt(double w, double h, double positionScale, double sizeScale) const;
    void releaseAfterRender();

    // What updateMetrics computed from, and its results.
    QRectF m_cachedRect;
    double m_cachedScale = 1.0;
    double m_cachedScaleParent = 1.0;
    QRectF m_cachedRectContent;
    double m_cachedContentPositionScale = 1.0;
    double m_cachedContentSizeScale = 1.0;
    double m_cachedRotationContent = 0.0;
    bool m_metricsValid = false;
    QRectF m_rectCentred;
    QRectF m_rectContentCentred;
};

#endif // CVGPRPROXYITEM_H
