// The editor's HTML interface panel ("webControl"): a drawer over the bottom
// of the root window holding the web view, its drag bar and status strip, and
// the bridge between the page and the native objects.
#ifndef CVGWEBCONTROL_H
#define CVGWEBCONTROL_H

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class CVGStorage;
class CVGWebControlAnim;
class CVGWebControlParser;
class CVGWebControlStatusBox;
class CVGWebControlToolBox;
class CVGWebControlView;
class CVGWebPage;
class QResizeEvent;

// GUI thread only.
//
// Geometry: the root gives the collapsed rectangle (the bottom T + S + 1 rows)
// as the base; the panel's top is pulled up by `offset` rows, 0 (collapsed)
// up to the base's top (expanded, reaching the root's top edge). After every
// change the panel calls the root's repaintContent so that the page view and
// the pool slide up with it.
//
// Bridge: the page's window gets "storage", "parser", "webControl", "app",
// "pool" and "editor" only while the main frame shows a local file under
// "interface_root:\\"; the native side calls page functions with every value
// but numbers and booleans as a string literal.
class CVGWebControl : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControl)

public:
    enum State { StateCollapsed = 2, StateExpanded = 3 };
    static const int kToolBoxHeight = 20;   // T, rows
    static const int kStatusBoxHeight = 5;  // S, rows

    // pageView and pool are only published to the page (never called here).
    CVGWebControl(CVGStorage *storage, QObject *pageView, QObject *pool, QWidget *parent);
    ~CVGWebControl() override;

    QSize sizeHint() const override;

    // Called by the root.
    void setBaseGeometry(const QRect &rect);
    void resizeParentEvent(QResizeEvent *event);
    void netStatusChange(bool online);
    void netProgress(qint64 bytesRead, qint64 totalBytes);
    void netTasks(int hash, int tasks, int jobs);

    // Places the panel and its children, then has the root repaint.
    void calcGeometry();
    // The offset rule: clamped to 0 .. base top; calcGeometry when it changed.
    void applyOffset(int wanted);

    int state() const { return m_state; }
    int offset() const { return m_offset; }
    bool isLocked() const { return m_locked; }
    bool isOnline() const { return m_online; }
    QRect baseGeometry() const { return m_baseRect; }
    int animationDuration() const;

    CVGWebControlView *webView() const { return m_view; }
    CVGWebPage *webPage() const { return m_page; }
    CVGWebControlToolBox *toolBox() const { return m_toolBox; }
    CVGWebControlStatusBox *statusBox() const { return m_statusBox; }
    CVGWebControlParser *parser() const { return m_parser; }
    CVGWebControlAnim *slideAnimation() const { return m_anim.get(); }

    // Deletes the web view and its page now: their unload handlers still
    // find every published object alive. Called first by the root's teardown.
    void releasePage();

    // The call text that callJavaScript evaluates: the function name and its
    // non-empty values, "," only between written ones.
    static QString callText(const QString &function, const QVariantList &values);

public slots:
    void setDuration(int value);
    void setLock(bool value);
    void expand(bool anim);
    void expand();
    void reduce(bool anim);
    void reduce();
    void update();

    // Bridge (see the class comment).
    QString serializeToJSON(QObject *value);
    QVariant callJavaScript(QObject *value);
    QVariant callJavaScript(const QString &function, QObject *value);
    QVariant callJavaScript(const QString &function, const QVariant &v1);
    QVariant callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2);
    QVariant callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2, const QVariant &v3);
    QVariant callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2, const QVariant &v3,
                            const QVariant &v4);
    QVariant callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2, const QVariant &v3,
                            const QVariant &v4, const QVariant &v5);
    void load(const QString &value);

protected slots:
    void loadFinished(bool ok);
    void loadProgress(int progress);
    void loadStarted();
    void javaScriptWindowObjectCleared();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariant evaluate(const QString &script);
    bool pageIsInterface() const;

    bool m_online = false;
    QWidget *m_parentWidget;
    CVGWebControlToolBox *m_toolBox = nullptr;
    CVGWebControlStatusBox *m_statusBox = nullptr;
    CVGWebControlView *m_view = nullptr;
    CVGWebPage *m_page = nullptr;
    CVGWebControlParser *m_parser = nullptr;
    QPointer<CVGStorage> m_storage;
    QPointer<QObject> m_pageView;
    QPointer<QObject> m_pool;
    std::unique_ptr<CVGWebControlAnim> m_anim;
    int m_state = StateCollapsed;
    bool m_locked = false;
    QRect m_baseRect;
    int m_offset = 0;
};

#endif // CVGWEBCONTROL_H
