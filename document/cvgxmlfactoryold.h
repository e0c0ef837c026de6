// The book XML factory: the whole-book and page-list writers, the project and
// fragment readers, the layout splitter, the item attribute table, the product
// meta reader and the pool record writer. A caller makes one on its stack,
// bound to the storage that resolves virtual paths, for one operation.
//
// Threads: the GUI thread (the project, fragment and meta readers and the
// writers touch live items); the preview reader runs on the preview engine's
// worker with a factory of its own. Nothing here shows a message: readers return
// false or what they read before an error, and log a line.
#ifndef CVGXMLFACTORYOLD_H
#define CVGXMLFACTORYOLD_H

#include "cvggiproxyitem.h"

#include <QList>
#include <QString>

class CVGBookScene;
class CVGGraphicsItem;
class CVGPRProxyItem;
class CVGPreviewEngine;
class CVGStorage;
class QGraphicsItem;
class QObject;

class CVGXMLFactoryOld
{
public:
    explicit CVGXMLFactoryOld(CVGStorage *storage);
    ~CVGXMLFactoryOld();
    CVGXMLFactoryOld(const CVGXMLFactoryOld &) = delete;
    CVGXMLFactoryOld &operator=(const CVGXMLFactoryOld &) = delete;

    // The whole-book document of the scene's live pages (not null).
    QString serialize(CVGBookScene *scene);
    // The page-list document of the listed pages, in list order (no null entries).
    QString serialize(const QList<QGraphicsItem *> *pages);

    // Project reader: fills `scene` (new, made by the page view) from a whole
    // book. False on an XML error, a first element other than STAGE, or an
    // empty style or type; the scene then gets nothing and every use counted
    // while reading is released again.
    bool deserialize(const QString &text, CVGBookScene *scene);
    // The project reader's checks alone, over the whole text, with no scene
    // and no storage: true exactly when `deserialize` with a scene would read
    // the text. Lets a caller refuse a book before it changes anything.
    static bool isBook(const QString &text);
    // Fragment reader: one page record per complete PAGE, with its content
    // records; what was complete before an XML error.
    QList<CVGGIProxyItem> deserialize(const QString &text);
    // Fragment reader for text that is applied whole or not at all: false,
    // with no records, unless the text is well-formed to its end and its root
    // element is STAGE (in any case) or a single PAGE.
    bool deserializeWhole(const QString &text, QList<CVGGIProxyItem> *records);
    // Preview reader: the tree of preview nodes of the last PAGE of one page's
    // XML, made by `engine`; null when the text holds no PAGE. The caller owns
    // the tree.
    CVGPRProxyItem *getPRProxyItemFromXML(const QString &text, CVGPreviewEngine *engine);
    // One self-contained text per complete PAGE of a layouts XML.
    QList<QString> splitToPage(const QString &text);

    // The item attribute table: one attribute of an element of kind 0 PAGE,
    // 1 REGION, 2 IMAGE or GADGET, 3 MASK, onto a live item, a record or a
    // preview node.
    void setValueByAttr(const QString &name, const QString &value, CVGGraphicsItem *item, int kind);
    void setValueByAttr(const QString &name, const QString &value, CVGGIProxyItem &item, int kind);
    void setValueByAttr(const QString &name, const QString &value, CVGPRProxyItem *node, int kind);
    // The use key of a style picture, given where a picture is read onto an
    // item: the picture of element kind `kind` (2 content, else the item's
    // own), when it is under "style:\\" and has no key, gets the generated
    // one, counted as a use. The writers write only the item's own key.
    void giveStyleUseKey(CVGGraphicsItem *item, int kind);

    // Product meta: limits, pages per spread, page types, permissions and
    // makeup pages, applied to the scene as read. False for a null scene or
    // text that is not well-formed.
    bool deserializeMeta(const QString &text, CVGBookScene *scene);
    bool calcLimits(CVGBookScene *scene, const QString &key, const QString &value);
    bool calcPagesPerContainer(CVGBookScene *scene, const QString &index, const QString &count);
    bool calcPagesTypeIndex(CVGBookScene *scene, const QString &index, const QString &type);
    bool calcAllowOperation(CVGBookScene *scene, const QString &type, const QString &operation);

    // The pool file's IMAGE element of one pool photo (a CVGItem).
    QString serializePool(const QObject *item);

    // STAGE attributes kept by the project reader.
    QString style;
    QString type;
    QString version;

private:
    friend class ProjectReader;

    void setItemSource(CVGGraphicsItem *item, const QString &value, bool content);

    CVGStorage *m_storage;
    CVGGraphicsItem *m_container = nullptr;
    CVGGraphicsItem *m_page = nullptr;
    CVGGraphicsItem *m_item = nullptr;
    int m_regionKind = 0;
};

#endif // CVGXMLFACTORYOLD_H
