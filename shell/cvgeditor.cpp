#include "cvgeditor.h"

#include "cvgeditorsplitter.h"
#include "cvgwebcontrol.h"
#include "shelllog.h"
#include "common/startuplog.h"
#include "script/cvgscriptengine.h"
#include "controls/cvgdrag.h"
#include "pageview/cvgpageview.h"
#include "pool/cvgitemview.h"
#include "render/cvgfontengine.h"
#include "render/cvgmakeup.h"
#include "storage/cvgstorage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>

CVGEditor::CVGEditor(QWidget *parent)
    : QWidget(parent)
{
    m_splitter = new CVGEditorSplitter(Qt::Vertical, this);
    // The views take their new sizes when the handle is released.
    m_splitter->setOpaqueResize(false);
    m_splitter->setHandleWidth(4);

    m_storage = std::make_unique<CVGStorage>();
    createViews();
    m_webControl = new CVGWebControl(m_storage.get(), m_pageView, m_pool, this);

    m_splitter->addWidget(m_pageView);
    m_splitter->addWidget(m_pool);
    m_splitter->setStretchFactor(0, 0);
    m_webControl->raise();

    m_pool->setObjectName(QStringLiteral("pool"));
    m_pageView->setObjectName(QStringLiteral("editor"));
    m_webControl->setObjectName(QStringLiteral("webControl"));
    m_storage->setObjectName(QStringLiteral("storage"));
    setObjectName(QStringLiteral("app"));

    connect(m_pageView, &CVGPageView::signalCallEventExternal, m_webControl,
            qOverload<QObject *>(&CVGWebControl::callJavaScript));
    connect(m_pageView, &CVGPageView::signalCallJavaScriptExternal, m_webControl,
            qOverload<const QString &, const QVariant &>(&CVGWebControl::callJavaScript));
    connect(m_pool, &CVGItemView::signalCallEventExternal, m_webControl,
            qOverload<QObject *>(&CVGWebControl::callJavaScript));

    const QString dir = QCoreApplication::applicationDirPath();
    m_storage->addPathInEncoder(QStringLiteral("app_root:\\\\"), dir, false);
    m_storage->addPathInEncoder(QStringLiteral("temp:\\\\"), dir + QLatin1String("/temp"), true);
    m_storage->addPathInEncoder(QStringLiteral("interface_root:\\\\"), dir + QLatin1String("/interface"), false);
    m_storage->addPathInEncoder(QStringLiteral("products_root:\\\\"), dir + QLatin1String("/products"), false);
    m_storage->addPathInEncoder(QStringLiteral("web_cache:\\\\"), dir + QLatin1String("/web_cache"), true);

    connect(m_storage.get(), &CVGStorage::signalNetStatusChange, this, &CVGEditor::netStatusChange);
    connect(m_storage.get(), &CVGStorage::signalNetProgress, this, &CVGEditor::netProgress);
    connect(m_storage.get(), &CVGStorage::signalNetTasks, this, &CVGEditor::netTasks);

    const QString controlScript = m_storage->pathDecode(QStringLiteral("interface_root:\\\\control.js"));
    m_scriptEngine = std::make_unique<CVGScriptEngine>();
    m_scriptEngine->addGlobalObject(m_storage.get(), QStringLiteral("storage"));
    m_scriptEngine->addGlobalObject(this, QStringLiteral("app"));
    publishViews();

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setGeometry(50, 50, 980, 500);
    setWindowState(Qt::WindowMaximized);

    // A missing or unreadable script is an empty one; one that throws is
    // reported by the engine. Either way the editor goes on.
    QString text;
    if (!CVGScriptEngine::readScriptFile(controlScript, &text))
        qCWarning(lcShell) << "no control script at" << controlScript;
    m_scriptEngine->runScript(text, QString());
    scriptEngine = m_scriptEngine.get();
    startupMilestone("control script run");

    m_webControl->load(m_storage->pathDecode(QStringLiteral("interface_root:\\\\index.html")));
    m_pageView->setFocus(Qt::OtherFocusReason);

    connect(&m_refreshTimer, &QTimer::timeout, this, &CVGEditor::refreshClick);
    m_refreshTimer.start(kRefreshMs);
}

CVGEditor::~CVGEditor()
{
    // The tick first: a worker's stop below keeps delivering posted events and
    // must not tick views that are going.
    m_refreshTimer.stop();
    m_awaitFirstPaint = false;
    // The page next, while every object its unload handlers may call lives.
    if (m_webControl)
        m_webControl->releasePage();
    // From here on no signal of a going object reaches a script handler.
    const QList<QObject *> going = {this, m_storage.get(), m_pageView, m_pool, m_webControl};
    for (QObject *object : going) {
        if (object)
            object->blockSignals(true);
    }
    // The renderer shares the page view's GL context and reads the storage:
    // it stops first. Then the views, the drag window and the painter
    // (destroyViews), the storage, the panel, the script engine; the font
    // engine after every user of fonts.
    m_storage->releasePreviewEngine();
    destroyViews();
    m_storage.reset();
    delete m_webControl;
    m_webControl = nullptr;
    m_scriptEngine.reset();
    releaseFontEngine();
}

double CVGEditor::waitAngle() const
{
    return m_makeup->waitAngle;
}

void CVGEditor::refreshClick()
{
    advanceWaitAngle();
    tickViews();
}

void CVGEditor::netStatusChange(bool value)
{
    m_webControl->netStatusChange(value);
}

void CVGEditor::netProgress(qint64 bytesRead, qint64 totalBytes)
{
    m_webControl->netProgress(bytesRead, totalBytes);
}

void CVGEditor::netTasks(int hash, int tasks, int jobs)
{
    m_webControl->netTasks(hash, tasks, jobs);
}

void CVGEditor::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    m_splitter->resize(w, h - 25);
    if (!m_webControl)
        return;
    const int top = (h - 1) - CVGWebControl::kToolBoxHeight - CVGWebControl::kStatusBoxHeight;
    m_webControl->setBaseGeometry(QRect(QPoint(0, top), QPoint(w - 1, h - 1)));
    m_webControl->resizeParentEvent(event);
}

void CVGEditor::repaintContent()
{
    if (!m_webControl)
        return;
    m_splitter->move(0, m_webControl->geometry().top() + 25 - height());
    repaintViews();
    m_webControl->repaint();
}

bool CVGEditor::isProjectOpen() const
{
    // An unregistered tag decodes to itself with slashes.
    return m_storage->pathDecode(QStringLiteral("book:\\\\")) != QLatin1String("book://");
}

void CVGEditor::closeEvent(QCloseEvent *event)
{
    // A second request while the query, or another modal wait of the
    // scripts, is still open would close the window under it.
    if (m_inCloseQuery || QApplication::activeModalWidget()) {
        qCInfo(lcShell) << "close request ignored: a script call is waiting";
        event->ignore();
        return;
    }
    if (!isProjectOpen() || closeQuery())
        event->accept();
    else
        event->ignore();
}

bool CVGEditor::closeQuery()
{
    if (!m_scriptEngine)
        return true;
    m_inCloseQuery = true;
    const QScriptValue global = m_scriptEngine->globalObject();
    const QScriptValue function = global.property(QStringLiteral("appCloseQueryEvent"));
    // A throw is reported by the engine and cleared; its value is no bool.
    const QScriptValue result = m_scriptEngine->callFunction(function, global);
    m_inCloseQuery = false;
    return result.isBool() ? result.toBool() : true;
}

void CVGEditor::closeApp()
{
    QWidget::close();
}
