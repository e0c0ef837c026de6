// "ui": drives script widgets for the widget tests: QTest mouse and key
// events, wheel and other events sent to a script widget's widget, closing,
// destroying and quitting from timers, event processing, and stand-ins of the
// editor's own widgets published as the root publishes its tool boxes.
#ifndef WIDGETDRIVER_H
#define WIDGETDRIVER_H

#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class CVGScriptEngine;

namespace scripttest {

class ScriptWidgetDriver : public QObject
{
    Q_OBJECT

public:
    explicit ScriptWidgetDriver(CVGScriptEngine *engine);
    ~ScriptWidgetDriver() override;

    // The editor's stand-ins, owned by the driver (never by a script).
    QWidget *mainWindow() const { return m_mainWindow.get(); }
    QWidget *toolBox() const { return m_toolBox; }

public slots:
    // Mouse buttons as Qt's values (1 left, 2 right); positions in the
    // widget's pixels. Moves carry the buttons held.
    void mousePress(const QScriptValue &widget, int x, int y, int button = 1);
    void mouseRelease(const QScriptValue &widget, int x, int y, int button = 1);
    void mouseClick(const QScriptValue &widget, int x, int y, int button = 1);
    void mouseDoubleClick(const QScriptValue &widget, int x, int y, int button = 1);
    void mouseMove(const QScriptValue &widget, int x, int y, int buttons = 0);
    void keyPress(const QScriptValue &widget, int key);
    void keyRelease(const QScriptValue &widget, int key);
    void wheel(const QScriptValue &widget, int x, int y, int delta);
    // Sends a bare event of that name: "Enter", "Leave", "ToolTip",
    // "ActivationChange", "Show", "Hide", "Close", "Resize" (to w by h),
    // "Paint" (outside the backing store: only for a painter that is open).
    void send(const QScriptValue &widget, const QString &type, int w = 0, int h = 0);

    // Shows the widget's window and waits until it is exposed (at most 1 s).
    bool expose(const QScriptValue &widget);
    // A second, borrowed wrapper of the same widget, as a getter makes one.
    QScriptValue wrapAgain(const QScriptValue &widget);
    // The pixel of the widget's rendering as "#aarrggbb", "" when gone.
    QString grabPixel(const QScriptValue &widget, int x, int y);

    // Timers for the modal loops; none fires later than ms.
    void closeLater(int ms, const QScriptValue &widget);
    void destroyLater(int ms, const QScriptValue &widget);
    void quitLater(int ms);
    // Deletes the widget now, as its parent or the editor would.
    void destroyNow(const QScriptValue &widget);
    // Clears the quit request so later event loops run again.
    void resetQuit();

    // Events and deferred deletions, a few passes.
    void processEvents();
    // Watches a widget: an id for alive(); -1 for no widget.
    int track(const QScriptValue &widget);
    // Watches the wrapper itself.
    int trackWrapper(const QScriptValue &widget);
    bool alive(int id) const;
    // Events for a tracked widget, given by id: no script value of it stays
    // on the call, so its handlers may collect its last wrapper.
    void pressTracked(int id, int x, int y);
    void repaintTracked(int id);
    void slideTracked(int id, int value);
    void closeTracked(int id);
    void resizeTracked(int id);
    // Every widget of the application.
    int widgetCount() const;
    QString className(const QScriptValue &value) const;
    // The widget's parent's object name, "" when none.
    QString parentName(const QScriptValue &widget) const;
    QString styleSheet(const QScriptValue &widget) const;
    bool isVertical(const QScriptValue &widget) const;
    int layoutStretch(const QScriptValue &layout, int index) const;
    QString layoutAlignment(const QScriptValue &layout, int index) const;
    // The widget's own layout holds a script box layout.
    bool hasLayout(const QScriptValue &widget) const;
    // The text edit's text as HTML has no <img> nor bold run: markup stayed text.
    bool plainOnly(const QScriptValue &widget) const;
    // The text edit's font size at a position of its document; -1 when none.
    int textPointSize(const QScriptValue &widget, int position) const;
    int textPixelSize(const QScriptValue &widget, int position) const;
    // The alignment of each paragraph in hex, joined by ",".
    QString blockAlignments(const QScriptValue &widget) const;

    // The editor's main window with its tool box "toolBoxTop" (300 x 40 at
    // the top of 300 x 200), both owned here; publishes the tool box as the
    // root does.
    void publishToolBox();
    // Also publishes the main window under name.
    void publishMainWindow(const QString &name);
    bool editorWidgetsAlive() const;

private:
    QWidget *widgetOf(const QScriptValue &value) const;

    CVGScriptEngine *m_engine;
    std::unique_ptr<QWidget> m_mainWindow;
    QWidget *m_toolBox = nullptr;
    QPointer<QWidget> m_mainGuard;
    QPointer<QWidget> m_toolBoxGuard;
    QVector<QPointer<QObject>> m_tracked;
};

} // namespace scripttest

#endif // WIDGETDRIVER_H
