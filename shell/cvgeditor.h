// The editor's root widget, object "app": builds and owns every part of the
// editor, places the page view, the pool and the web panel, runs the refresh
// tick, opens and saves projects, and answers the interface's calls.
#ifndef CVGEDITOR_H
#define CVGEDITOR_H

#include <QObject>
#include <QScriptValue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class CVGDrag;
class CVGEditorSplitter;
class CVGItemView;
class CVGMakeup;
class CVGPageView;
class CVGScriptEngine;
class CVGStorage;
class CVGWebControl;
class QCloseEvent;
class QResizeEvent;

// GUI thread only: construction, the tick, the interface's calls, closing and
// teardown. The worker threads (page loader, pool worker, preview engine,
// downloads) belong to their owners, which the teardown stops before anything
// they read or share goes.
//
// Files: cvgeditor.cpp construction, layout, closing and teardown;
// cvgeditor_views.cpp the page view, the pool and their tick;
// cvgeditor_project.cpp opening, reading and writing books;
// cvgeditor_script.cpp the members the interface calls.
class CVGEditor : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGEditor)

public:
    static const int kMinimumWidth = 780;
    static const int kMinimumHeight = 500;
    static const int kRefreshMs = 120;
    static const int kWaitStepDegrees = 30;

    explicit CVGEditor(QWidget *parent = nullptr);
    ~CVGEditor() override;

    // Places the splitter after the panel's top edge and repaints; called by
    // the panel after each change of its geometry.
    void repaintContent();

    CVGStorage *storage() const { return m_storage.get(); }
    CVGScriptEngine *scriptEngineOwned() const { return m_scriptEngine.get(); }
    CVGWebControl *webControl() const { return m_webControl; }
    CVGEditorSplitter *splitter() const { return m_splitter; }
    CVGPageView *pageView() const { return m_pageView; }
    CVGItemView *pool() const { return m_pool; }
    CVGDrag *dragWindow() const { return m_drag; }
    // The wait indicator's angle in degrees, 0 .. 330.
    double waitAngle() const;
    // A project is open: "book:\\" is registered.
    bool isProjectOpen() const;

signals:
    void signalShowMaximized();
    void signalShowMinimized();
    void signalShowNormal();
    void signalClose();
    void signalSetWindowTitle(const QString &value);
    void signalFromWeb(const QString &value);

protected slots:
    bool closeQuery();
    void refreshClick();
    void netStatusChange(bool value);
    void netProgress(qint64 bytesRead, qint64 totalBytes);
    void netTasks(int hash, int tasks, int jobs);
    void closeEvent(QCloseEvent *event) override;

public slots:
    void closeApp();

public:
    Q_INVOKABLE void sendToWeb(const QString &value);
    Q_INVOKABLE void sendToScript(const QString &value);
    Q_INVOKABLE int execExternal(const QString &value, bool waitFinish);
    Q_INVOKABLE int execExternal(const QString &value);
    Q_INVOKABLE int execExternal(const QString &value, const QStringList &arguments);
    Q_INVOKABLE bool saveProjectToFile(const QString &value);
    Q_INVOKABLE bool setProjectSource(const QString &value);
    Q_INVOKABLE QString getVersion();
    Q_INVOKABLE void showMaximized();
    Q_INVOKABLE void showMinimized();
    Q_INVOKABLE void showNormal();
    Q_INVOKABLE void close();
    Q_INVOKABLE void setWindowTitle(const QString &value);
    Q_INVOKABLE int appScreenCount();
    Q_INVOKABLE QScriptValue appGeometry();
    Q_INVOKABLE QScriptValue editorGeometry();
    Q_INVOKABLE QScriptValue appScreenGeometry(int value);
    Q_INVOKABLE QString appOS();
    Q_INVOKABLE bool isDebugMode();
    Q_INVOKABLE QString getSysInfo();
    Q_INVOKABLE QString getUID();
    // The arguments after the program's path joined by ","; an argument that
    // holds a comma cannot be told from two.
    Q_INVOKABLE QString getArgsString();
    Q_INVOKABLE bool runExternalBrowser(const QString &url);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Watches the page view's canvas for the first page painted after a book
    // opened (a start-up milestone).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createViews();
    void publishViews();
    void destroyViews();
    void advanceWaitAngle();
    void tickViews();
    // The page view's GL canvas and the pool's canvas, each when present.
    void repaintViews();
    void resetViews();
    void loadPoolSheets();
    bool readBook(const QString &text);
    bool hasBook() const;
    QString writeBook();
    // Every page of the spreads in view has its textures.
    bool visiblePagesLoaded() const;

    QScriptValue scriptRect(const QRect &rect);
    // The style folder named in the book text, checked to lie inside the
    // products folder; "" when there is no usable one.
    QString styleFolder(const QString &text);

    CVGEditorSplitter *m_splitter = nullptr;
    std::unique_ptr<CVGStorage> m_storage;
    std::unique_ptr<CVGScriptEngine> m_scriptEngine;
    CVGDrag *m_drag = nullptr;          // a window of its own; deleted by the teardown
    std::unique_ptr<CVGMakeup> m_makeup;
    CVGPageView *m_pageView = nullptr;  // "editor", in the splitter; deleted by the teardown
    CVGItemView *m_pool = nullptr;      // "pool", in the splitter; deleted by the teardown
    CVGWebControl *m_webControl = nullptr;
    QTimer m_refreshTimer;

    bool m_inCloseQuery = false;
    // A book opened and its first fully textured paint not yet logged.
    bool m_awaitFirstPaint = false;
};

#endif // CVGEDITOR_H
