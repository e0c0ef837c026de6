// The root's steps that reach the page view, the pool, the drag window, the
// decoration painter, the font engine and the book reader and writer.
//
// GAP: those parts have not landed on main yet. Until they do, this file
// holds stand-ins: the page view and the pool are plain widgets of the same
// object names, no drag window is made, and the shown book is its text,
// checked to be well-formed XML. Each stand-in says
// what replaces it.
#include "cvgeditor.h"

#include "shelllog.h"
#include "render/cvgfontengine.h"
#include "render/cvgmakeup.h"
#include "storage/cvgstorage.h"

#include <QXmlStreamReader>

namespace {

// The pool's sheets of a project, in loading order.
struct SheetSpec
{
    const char *projectFile;
    const char *styleSource; // null: no style copy
    const char *caption;     // UTF-8
    int kind;                // CVGImageMode
    bool style;
};

const SheetSpec kSheets[] = {
    {"book:\\\\pool/index.xml", nullptr, "Фото", 1, false},
    {"book:\\\\pool/borders.xml", "style:\\\\borders/index.xml", "Рамки", 2, true},
    {"book:\\\\pool/backgrounds.xml", "style:\\\\backgrounds/index.xml", "Фоны", 4, true},
    {"book:\\\\pool/backgroundscover.xml", "style:\\\\backgroundscover/index.xml", "Обложки", 4, true},
    {"book:\\\\pool/cliparts.xml", "style:\\\\cliparts/index.xml", "Украшения", 3, true},
    {"book:\\\\pool/gadgets.xml", "style:\\\\gadgets/index.xml", "Гаджеты", 5, true},
    {"layouts:\\\\index.xml", nullptr, "Шаблоны", 6, false},
};

// GAP: CVGItemView::addSceneFromXML; no sheet until the pool lands.
QObject *addSheet(QWidget *pool, const QString &path, const QString &caption, int kind, bool style, bool saveable)
{
    Q_UNUSED(pool)
    Q_UNUSED(kind)
    Q_UNUSED(style)
    Q_UNUSED(saveable)
    qCDebug(lcShell) << "sheet" << caption << path << "(no pool yet)";
    return nullptr;
}

} // namespace

void CVGEditor::createViews()
{
    // GAP: CVGDrag(this), CVGPageView(storage, drag, makeup),
    // CVGItemView(storage, drag, makeup, page view's GL widget) and
    // m_storage->initPreviewEngine(page view's GL widget).
    m_makeup = std::make_unique<CVGMakeup>();
    m_pageView = new QWidget;
    m_pool = new QWidget;
    createFontEngine();
}

void CVGEditor::destroyViews()
{
    // Users before what they share: the pool (on the page view's GL context)
    // before the page view, both before the drag window and the painter; the
    // font engine after every user of fonts.
    delete m_pool;
    m_pool = nullptr;
    delete m_pageView;
    m_pageView = nullptr;
    delete m_drag;
    m_drag = nullptr;
    m_makeup.reset();
    releaseFontEngine();
}

void CVGEditor::advanceWaitAngle()
{
    double &angle = m_makeup->waitAngle;
    angle += kWaitStepDegrees;
    if (angle >= 360)
        angle = 0;
}

void CVGEditor::tickViews()
{
    // GAP: update the page view's scene and the pool's current sheet, then
    // their parentTimerEvent.
}

void CVGEditor::resetViews()
{
    // GAP: CVGPageView::reset and CVGItemView::reset.
    m_bookText.clear();
    m_hasBook = false;
}

void CVGEditor::loadPoolSheets()
{
    QObject *sheets[7] = {};
    for (int i = 0; i < 7; ++i) {
        const SheetSpec &spec = kSheets[i];
        const QString path = QString::fromUtf8(spec.projectFile);
        const QString caption = QString::fromUtf8(spec.caption);
        if (spec.styleSource) {
            const QString source = QString::fromUtf8(spec.styleSource);
            if (!m_storage->fileExists(path))
                m_storage->fileCopy(source, path);
            sheets[i] = addSheet(m_pool, path, caption, spec.kind, true, true);
            if (!sheets[i])
                sheets[i] = addSheet(m_pool, source, caption, spec.kind, true, false);
        } else {
            sheets[i] = addSheet(m_pool, path, caption, spec.kind, spec.style, true);
        }
    }
    // GAP: CVGItemView::setCurrentScene with the first of sheets 0..5, or
    // null when only the layouts sheet (6) exists.
}

bool CVGEditor::readBook(const QString &text)
{
    // GAP: CVGPageView::createScene, CVGXMLFactoryOld::deserialize,
    // CVGPageView::setScene (the scene deleted when reading fails).
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() || text.isEmpty())
        return false;
    m_bookText = text;
    m_hasBook = true;
    return true;
}

bool CVGEditor::hasBook() const
{
    // GAP: the page view's shown scene.
    return m_hasBook;
}

QString CVGEditor::writeBook()
{
    // GAP: CVGPageView::prepareToSave, then CVGXMLFactoryOld::serialize.
    return m_bookText;
}
