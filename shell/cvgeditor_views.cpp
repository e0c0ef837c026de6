// The root's page view, pool, drag window, decoration painter, font engine
// and preview engine: made, published to the control script, ticked, reset,
// given the project's pool sheets, and torn down users first.
#include "cvgeditor.h"

#include "shelllog.h"
#include "common/startuplog.h"
#include "controls/cvgdrag.h"
#include "controls/cvgimagemode.h"
#include "document/cvgpreviewengine.h"
#include "pageview/cvgpageview.h"
#include "pageview/cvgpageviewcanvas.h"
#include "pageview/cvgpageviewpaintbox.h"
#include "pageview/cvgpageviewscene.h"
#include "pageview/cvgpageviewtoolbox.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewpaintbox.h"
#include "pool/cvgitemviewscene.h"
#include "pool/cvgitemviewtoolbox.h"
#include "render/cvgfontengine.h"
#include "render/cvggraphicsitem.h"
#include "render/cvgmakeup.h"
#include "script/cvgscriptengine.h"
#include "storage/cvgstorage.h"

#include <QEvent>
#include <QGLWidget>
#include <QTimer>

#include <algorithm>

namespace {

// The pool's sheets of a project, in loading order.
struct SheetSource
{
    const char *projectFile;
    const char *styleSource; // null: no style copy
    const char *caption;     // UTF-8
    CVGImageMode kind;
    bool style;
};

const SheetSource kSheets[] = {
    {"book:\\\\pool/index.xml", nullptr, "Фото", imdImage, false},
    {"book:\\\\pool/borders.xml", "style:\\\\borders/index.xml", "Рамки", imdMask, true},
    {"book:\\\\pool/backgrounds.xml", "style:\\\\backgrounds/index.xml", "Фоны", imdBackground, true},
    {"book:\\\\pool/backgroundscover.xml", "style:\\\\backgroundscover/index.xml", "Обложки", imdBackground, true},
    {"book:\\\\pool/cliparts.xml", "style:\\\\cliparts/index.xml", "Украшения", imdClipart, true},
    {"book:\\\\pool/gadgets.xml", "style:\\\\gadgets/index.xml", "Гаджеты", imdGadget, true},
    {"layouts:\\\\index.xml", nullptr, "Шаблоны", imdLayout, false},
};
const int kSheetCount = int(sizeof(kSheets) / sizeof(kSheets[0]));
const int kLayoutsSheet = kSheetCount - 1;

} // namespace

void CVGEditor::createViews()
{
    m_drag = new CVGDrag(this);
    m_makeup = std::make_unique<CVGMakeup>();
    m_pageView = new CVGPageView(m_storage.get(), m_drag, m_makeup.get());
    QGLWidget *gl = m_pageView->paintBox->glWidget;
    // The pool's canvas gets a context of its own, not one shared with the
    // page view: both paint through Qt's GL paint engine, whose shader
    // programs a shared context shares, and Mesa skips a uniform set to the
    // value the other context last gave it, so the page view's first fill of
    // a frame took its own last colour (the canvas turned the colour of the
    // selection frame). The pool uses no GL object of the page view.
    m_pool = new CVGItemView(m_storage.get(), m_drag, m_makeup.get(), nullptr);
    createFontEngine();
    // The renderer of page previews, on a context shared with the page view.
    CVGPreviewEngine::registerFactory();
    m_storage->initPreviewEngine(gl);
    m_pageView->paintBox->canvas->viewport()->installEventFilter(this);
}

void CVGEditor::publishViews()
{
    m_scriptEngine->addGlobalObject(m_pageView, QStringLiteral("editor"));
    m_scriptEngine->addGlobalObject(m_pool, QStringLiteral("pool"));
    m_scriptEngine->addGlobalWidget(m_pageView->toolBox, QStringLiteral("toolBoxTop"));
    m_scriptEngine->addGlobalWidget(m_pool->toolBox, QStringLiteral("toolBoxBottom"));
}

void CVGEditor::destroyViews()
{
    // Users before what they share: the pool (on the page view's GL context)
    // before the page view, both before the drag window and the painter.
    delete m_pool;
    m_pool = nullptr;
    delete m_pageView;
    m_pageView = nullptr;
    delete m_drag;
    m_drag = nullptr;
    m_makeup.reset();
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
    // Only a wait sign drawn since the last tick turns: a view without one
    // would paint the same picture again, and an editor at rest would never rest.
    const bool turning = m_makeup->waitDrawn;
    m_makeup->waitDrawn = false;
    if (turning && m_pageView->scene)
        m_pageView->scene->update();
    if (turning && m_pool->currentScene)
        m_pool->currentScene->update();
    m_pageView->parentTimerEvent();
    m_pool->parentTimerEvent();
}

void CVGEditor::repaintViews()
{
    if (m_pageView && m_pageView->paintBox->glWidget)
        m_pageView->paintBox->glWidget->repaint();
    if (m_pool)
        m_pool->paintBox->canvas->viewport()->repaint();
}

void CVGEditor::resetViews()
{
    m_awaitFirstPaint = false;
    m_pageView->reset();
    // The old book is no longer shown nor saved once its project is left.
    m_pageView->setEmpty(true);
    m_pool->reset();
}

void CVGEditor::loadPoolSheets()
{
    CVGItemViewScene *sheets[kSheetCount] = {};
    for (int i = 0; i < kSheetCount; ++i) {
        const SheetSource &sheet = kSheets[i];
        const QString path = QString::fromUtf8(sheet.projectFile);
        const QString caption = QString::fromUtf8(sheet.caption);
        if (sheet.styleSource) {
            const QString source = QString::fromUtf8(sheet.styleSource);
            if (!m_storage->fileExists(path))
                m_storage->fileCopy(source, path);
            sheets[i] = m_pool->addSceneFromXML(path, caption, sheet.kind, true, true);
            if (!sheets[i])
                sheets[i] = m_pool->addSceneFromXML(source, caption, sheet.kind, true, false);
        } else {
            sheets[i] = m_pool->addSceneFromXML(path, caption, sheet.kind, sheet.style, true);
        }
        if (!sheets[i])
            qCWarning(lcShell) << "no pool sheet" << caption << "from" << m_storage->pathDecode(path);
    }
    for (int i = 0; i < kLayoutsSheet; ++i) {
        if (sheets[i]) {
            m_pool->setCurrentScene(sheets[i]);
            return;
        }
    }
    if (sheets[kLayoutsSheet])
        m_pool->setCurrentScene(nullptr);
}

bool CVGEditor::hasBook() const
{
    return m_pageView->scene && !m_pageView->empty;
}

bool CVGEditor::visiblePagesLoaded() const
{
    if (!hasBook())
        return false;
    const QList<CVGGraphicsItem *> pages = m_pageView->scene->pagesInView();
    return !pages.isEmpty()
        && std::all_of(pages.begin(), pages.end(), [this](const CVGGraphicsItem *p) { return m_pageView->isPageLoaded(p); });
}

bool CVGEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_awaitFirstPaint && visiblePagesLoaded()) {
        m_awaitFirstPaint = false;
        // Logged once this paint is done.
        QTimer::singleShot(0, this, [] { startupMilestone("first page painted"); });
    }
    return QWidget::eventFilter(watched, event);
}
