/*
 * Lets scripts and tests drive and inspect the widgets behind script values. Most methods first
 * turn the value into a QWidget through QScriptWidget::widgetOf, and do nothing or give an empty
 * or negative answer when there is none. The input methods send mouse, key, wheel and named events
 * by hand. The timer methods close, delete or quit later, tied to the driver's own lifetime.
 * Tracking keeps QPointer guards in m_tracked under the ids that track returns, so calls on a
 * widget that is gone are skipped. publishToolBox builds a main window, owned by the driver, with
 * a tool box child, and hands the tool box to the engine as a script global.
 */
#include "widgetdriver.h"

#include "script/cvgscriptengine.h"
#include "script/qscriptboxlayout.h"
#include "script/qscriptwidget.h"
#include "common/testtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

namespace scripttest {

// The engine is used later by wrapAgain and by the publish methods, to make wrappers and globals
// in it.
ScriptWidgetDriver::ScriptWidgetDriver(CVGScriptEngine *engine)
    : m_engine(engine)
{
}

// Destroying m_mainWindow deletes the tool box with it, since the tool box is its child. Timers
// scheduled with this driver as context are dropped too.
ScriptWidgetDriver::~ScriptWidgetDriver() = default;

// Callers treat a null result as nothing to act on.
QWidget *ScriptWidgetDriver::widgetOf(const QScriptValue &value) const
{
    return QScriptWidget::widgetOf(value);
}

void ScriptWidgetDriver::mousePress(const QScriptValue &widget, int x, int y, int button)
{
    if (QWidget *w = widgetOf(widget))
        QTest::mousePress(w, Qt::MouseButton(button), Qt::NoModifier, QPoint(x, y));
}

void ScriptWidgetDriver::mouseRelease(const QScriptValue &widget, int x, int y, int button)
{
    if (QWidget *w = widgetOf(widget))
        QTest::mouseRelease(w, Qt::MouseButton(button), Qt::NoModifier, QPoint(x, y));
}

void ScriptWidgetDriver::mouseClick(const QScriptValue &widget, int x, int y, int button)
{
    if (QWidget *w = widgetOf(widget))
        QTest::mouseClick(w, Qt::MouseButton(button), Qt::NoModifier, QPoint(x, y));
}

void ScriptWidgetDriver::mouseDoubleClick(const QScriptValue &widget, int x, int y, int button)
{
    if (QWidget *w = widgetOf(widget))
        QTest::mouseDClick(w, Qt::MouseButton(button), Qt::NoModifier, QPoint(x, y));
}

// QTest moves the real cursor for widgets; a drag needs the buttons held.
void ScriptWidgetDriver::mouseMove(const QScriptValue &widget, int x, int y, int buttons)
{
    QWidget *w = widgetOf(widget);
    if (!w)
        return;
    const QPoint pos(x, y);
    // The changed button is NoButton because a move presses nothing; buttons carries the held
    // mask, for example 1 (Qt::LeftButton) for a left drag. The global point is mapped from the
    // local one, so handlers that read either position see the same spot.
    QMouseEvent event(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::MouseButtons(buttons),
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void ScriptWidgetDriver::keyPress(const QScriptValue &widget, int key)
{
    if (QWidget *w = widgetOf(widget))
        QTest::keyPress(w, Qt::Key(key));
}

void ScriptWidgetDriver::keyRelease(const QScriptValue &widget, int key)
{
    if (QWidget *w = widgetOf(widget))
        QTest::keyRelease(w, Qt::Key(key));
}

void ScriptWidgetDriver::wheel(const QScriptValue &widget, int x, int y, int delta)
{
    QWidget *w = widgetOf(widget);
    if (!w)
        return;
    const QPointF pos(x, y);
    // The angle delta is vertical only and the pixel delta is left empty; by Qt's convention a
    // delta of 120 is one notch away from the user.
    QWheelEvent event(pos, w->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Unknown type names send nothing. Each kind that carries data is built on its own; ToolTip always
// points at (1, 1).
void ScriptWidgetDriver::send(const QScriptValue &widget, const QString &type, int w, int h)
{
    QWidget *target = widgetOf(widget);
    if (!target)
        return;
    if (type == QLatin1String("ToolTip")) {
        QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), target->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(target, &event);
    } else if (type == QLatin1String("Resize")) {
        // The handler sees w×h as the new size and the current size as the old one, but the
        // widget's geometry itself does not change.
        QResizeEvent event(QSize(w, h), target->size());
        QApplication::sendEvent(target, &event);
    } else if (type == QLatin1String("Close")) {
        QCloseEvent event;
        QApplication::sendEvent(target, &event);
    } else if (type == QLatin1String("Show")) {
        QShowEvent event;
        QApplication::sendEvent(target, &event);
    } else if (type == QLatin1String("Hide")) {
        QHideEvent event;
        QApplication::sendEvent(target, &event);
    } else if (type == QLatin1String("Paint")) {
        QPaintEvent event(target->rect());
        QApplication::sendEvent(target, &event);
    } else {
        // These events carry no data, so a plain QEvent of the mapped type is enough.
        const int t = type == QLatin1String("Enter")             ? QEvent::Enter
            : type == QLatin1String("Leave")                     ? QEvent::Leave
            : type == QLatin1String("ActivationChange")          ? QEvent::ActivationChange
                                                                 : QEvent::None;
        if (t == QEvent::None)
            return;
        QEvent event{QEvent::Type(t)};
        QApplication::sendEvent(target, &event);
    }
}

// Exposure belongs to the top-level window, so that window is shown rather than the widget. The
// answer is false when there is no widget or the window is not exposed in time.
bool ScriptWidgetDriver::expose(const QScriptValue &widget)
{
    QWidget *w = widgetOf(widget);
    if (!w)
        return false;
    QWidget *window = w->window();
    window->show();
    return QTest::qWaitForWindowExposed(window, scaledMs(1000));
}

QScriptValue ScriptWidgetDriver::wrapAgain(const QScriptValue &widget)
{
    QWidget *w = widgetOf(widget);
    if (!w)
        return QScriptValue::NullValue;
    // The new wrapper is Borrowed, so deleting it leaves the widget alone.
    return QScriptWidget::wrap(m_engine, new QScriptWidget(m_engine, w, QScriptWidget::Borrowed));
}

QString ScriptWidgetDriver::grabPixel(const QScriptValue &widget, int x, int y)
{
    QWidget *w = widgetOf(widget);
    if (!w)
        return QString();
    const QImage image = w->grab().toImage();
    if (!image.valid(x, y))
        return QString();
    // Gives #AARRGGBB, for example "#ffff0000" for opaque red. A point outside the grabbed image
    // gives an empty string.
    return QColor::fromRgba(image.pixel(x, y)).name(QColor::HexArgb);
}

void ScriptWidgetDriver::closeLater(int ms, const QScriptValue &widget)
{
    const QPointer<QWidget> w = widgetOf(widget);
    // The QPointer is captured so that a widget deleted before the timer fires is skipped.
    QTimer::singleShot(ms, this, [w]() {
        if (w)
            w->close();
    });
}

void ScriptWidgetDriver::destroyLater(int ms, const QScriptValue &widget)
{
    const QPointer<QWidget> w = widgetOf(widget);
    // When the widget is already gone, the guard is null and the delete does nothing.
    QTimer::singleShot(ms, this, [w]() { delete w.data(); });
}

void ScriptWidgetDriver::destroyNow(const QScriptValue &widget)
{
    delete widgetOf(widget);
}

void ScriptWidgetDriver::quitLater(int ms)
{
    QTimer::singleShot(ms, this, []() { QCoreApplication::quit(); });
}

void ScriptWidgetDriver::resetQuit()
{
    // exec() clears the quit request when it starts and when it ends.
    QTimer::singleShot(0, this, []() { QCoreApplication::quit(); });
    // The nested loop ends on the zero-delay quit, so no quit request is left pending for the next
    // exec.
    QCoreApplication::exec();
}

void ScriptWidgetDriver::processEvents()
{
    // The loop repeats so that deletions posted while an earlier pass ran are delivered as well.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Deletions posted outside any event loop wait for this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Ids are indices into m_tracked, and entries are only ever appended, so an id stays valid after
// its object dies; it then reads as a null guard. The answer is -1 when there is no widget.
int ScriptWidgetDriver::track(const QScriptValue &widget)
{
    QWidget *w = widgetOf(widget);
    if (!w)
        return -1;
    m_tracked << QPointer<QObject>(w);
    return m_tracked.size() - 1;
}

// Guards the wrapper object itself rather than its widget, so a test can tell when the wrapper
// goes.
int ScriptWidgetDriver::trackWrapper(const QScriptValue &widget)
{
    QScriptWidget *wrapper = QScriptWidget::fromValue(widget);
    if (!wrapper)
        return -1;
    m_tracked << QPointer<QObject>(wrapper);
    return m_tracked.size() - 1;
}

bool ScriptWidgetDriver::alive(int id) const
{
    // Negative or out-of-range ids count as dead, for example the -1 from a failed track.
    return id >= 0 && id < m_tracked.size() && m_tracked.at(id);
}

void ScriptWidgetDriver::pressTracked(int id, int x, int y)
{
    // qobject_cast gives null for a tracked object that is not a widget, so such ids do nothing
    // here and in the calls below.
    if (auto *w = qobject_cast<QWidget *>(alive(id) ? m_tracked.at(id).data() : nullptr))
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void ScriptWidgetDriver::repaintTracked(int id)
{
    if (auto *w = qobject_cast<QWidget *>(alive(id) ? m_tracked.at(id).data() : nullptr))
        w->repaint();
}

void ScriptWidgetDriver::slideTracked(int id, int value)
{
    if (auto *slider = qobject_cast<QSlider *>(alive(id) ? m_tracked.at(id).data() : nullptr))
        slider->setSliderPosition(value);
}

void ScriptWidgetDriver::closeTracked(int id)
{
    if (auto *w = qobject_cast<QWidget *>(alive(id) ? m_tracked.at(id).data() : nullptr))
        w->close();
}

void ScriptWidgetDriver::resizeTracked(int id)
{
    // Hidden widgets get their resize events only when shown: sent here.
    if (auto *w = qobject_cast<QWidget *>(alive(id) ? m_tracked.at(id).data() : nullptr)) {
        // The reported size is one pixel larger each way: a 40×40 widget reports 41×41 with 40×40
        // as the old size.
        QResizeEvent event(w->size() + QSize(1, 1), w->size());
        QApplication::sendEvent(w, &event);
    }
}

int ScriptWidgetDriver::widgetCount() const
{
    // Counts every widget in the application, the editor's included, so tests compare counts
    // before and after.
    return QApplication::allWidgets().size();
}

QString ScriptWidgetDriver::className(const QScriptValue &value) const
{
    // A widget wins first; failing that, any QObject such as a layout gives its own class name.
    if (QWidget *w = widgetOf(value))
        return QString::fromLatin1(w->metaObject()->className());
    if (value.isQObject() && value.toQObject())
        return QString::fromLatin1(value.toQObject()->metaObject()->className());
    return QString();
}

QString ScriptWidgetDriver::parentName(const QScriptValue &widget) const
{
    QWidget *w = widgetOf(widget);
    return w && w->parentWidget() ? w->parentWidget()->objectName() : QString();
}

QString ScriptWidgetDriver::styleSheet(const QScriptValue &widget) const
{
    QWidget *w = widgetOf(widget);
    return w ? w->styleSheet() : QString();
}

bool ScriptWidgetDriver::isVertical(const QScriptValue &widget) const
{
    auto *slider = qobject_cast<QSlider *>(widgetOf(widget));
    return slider && slider->orientation() == Qt::Vertical;
}

int ScriptWidgetDriver::layoutStretch(const QScriptValue &layout, int index) const
{
    // The answer is -1 when the value is not a QBoxLayout.
    auto *l = qobject_cast<QBoxLayout *>(layout.toQObject());
    return l ? l->stretch(index) : -1;
}

QString ScriptWidgetDriver::layoutAlignment(const QScriptValue &layout, int index) const
{
    auto *l = qobject_cast<QBoxLayout *>(layout.toQObject());
    if (!l || !l->itemAt(index))
        return QStringLiteral("none");
    // Written in hex: Qt::AlignTop (0x20) gives "20", and an item with no alignment gives "0".
    return QString::number(int(l->itemAt(index)->alignment()), 16);
}

bool ScriptWidgetDriver::hasLayout(const QScriptValue &widget) const
{
    QWidget *w = widgetOf(widget);
    // True only for a QScriptBoxLayout, not for other kinds of layout.
    return w && qobject_cast<QScriptBoxLayout *>(w->layout());
}

bool ScriptWidgetDriver::plainOnly(const QScriptValue &widget) const
{
    auto *edit = qobject_cast<QTextEdit *>(widgetOf(widget));
    if (!edit)
        return false;
    const QString html = edit->toHtml();
    // True when the HTML holds neither an image tag nor text at font weight 600.
    return !html.contains(QLatin1String("<img")) && !html.contains(QLatin1String("font-weight:600"));
}

namespace {

QFont fontAt(QTextEdit *edit, int position)
{
    QTextCursor cursor(edit->document());
    // The position is clamped into the document. With "abc" the character count is 4, so 999
    // becomes 3. The cursor reports the format of the character just before it.
    cursor.setPosition(qBound(0, position, edit->document()->characterCount() - 1));
    return cursor.charFormat().font();
}

} // namespace

int ScriptWidgetDriver::textPointSize(const QScriptValue &widget, int position) const
{
    auto *edit = qobject_cast<QTextEdit *>(widgetOf(widget));
    // Qt gives -1 for a point size when the font was set in pixels; -1 also means there is no text
    // edit.
    return edit ? fontAt(edit, position).pointSize() : -1;
}

int ScriptWidgetDriver::textPixelSize(const QScriptValue &widget, int position) const
{
    auto *edit = qobject_cast<QTextEdit *>(widgetOf(widget));
    // Qt gives -1 for a pixel size when the font was set in points.
    return edit ? fontAt(edit, position).pixelSize() : -1;
}

QString ScriptWidgetDriver::blockAlignments(const QScriptValue &widget) const
{
    auto *edit = qobject_cast<QTextEdit *>(widgetOf(widget));
    if (!edit)
        return QString();
    QStringList list;
    // One hex value per block, joined with commas: a left block and a centred block give "1,4".
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        list << QString::number(int(block.blockFormat().alignment()), 16);
    return list.join(QLatin1Char(','));
}

void ScriptWidgetDriver::publishToolBox()
{
    // The widgets are built only once; a later call publishes the same tool box again.
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->resize(300, 200);
        m_toolBox = new QWidget(m_mainWindow.get());
        m_toolBox->setGeometry(0, 0, 300, 40);
        // The guards are kept apart from the owners, for editorWidgetsAlive.
        m_mainGuard = m_mainWindow.get();
        m_toolBoxGuard = m_toolBox;
    }
    m_engine->addGlobalWidget(m_toolBox, QStringLiteral("toolBoxTop"));
}

void ScriptWidgetDriver::publishMainWindow(const QString &name)
{
    // Does nothing until publishToolBox has made the window.
    if (m_mainWindow)
        m_engine->addGlobalWidget(m_mainWindow.get(), name);
}

bool ScriptWidgetDriver::editorWidgetsAlive() const
{
    return m_mainGuard && m_toolBoxGuard;
}

} // namespace scripttest
