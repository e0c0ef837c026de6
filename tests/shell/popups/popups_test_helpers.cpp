/*
 * Delivers synthetic mouse and hover events straight to a widget through QApplication::sendEvent,
 * captures Qt log messages into a shared list, grabs the primary screen to a PNG in the build
 * tree, and compares QVariant values structurally. LogCapture and the collect handler share a
 * mutex-guarded message list and the handler that was installed before. The constructor clears the
 * list and installs collect, and the destructor reinstates the handler saved by the most recent
 * construction. sameVariant recurses through lists and maps and reports the first difference it
 * meets through its optional why pointer.
 */
#include "testpaths.h"
#include "popups_test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QMutex>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, const QPoint &global,
               Qt::MouseButtons buttons)
{
    // Move events carry no triggering button, while every other type is reported as a left-button
    // event. The held state comes from `buttons`, so a move with the default argument looks like a
    // drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendEnter(QWidget *widget)
{
    // The local and window positions are both (1, 1), one pixel inside the widget's corner, and
    // the screen position is mapped from that same point so all three agree.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

namespace {

QMutex g_logLock;
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Handler installed by LogCapture: it appends the text to the shared list under the lock, then
// forwards the message to the previously installed handler, so messages still reach their usual
// output.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The lock lives only in this inner scope, so it is released before the previous handler
        // runs.
        QMutexLocker locker(&g_logLock);
        g_log << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&g_logLock);
    g_log.clear();
    // qInstallMessageHandler returns the handler it replaces. It is kept so that collect can
    // forward to it and the destructor can put it back.
    g_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
}

QStringList LogCapture::messages() const
{
    // Returns a copy taken under the lock, so callers can iterate over it while further messages
    // are being logged.
    QMutexLocker locker(&g_logLock);
    return g_log;
}

bool LogCapture::contains(const QString &text) const
{
    // Substring match on each captured message, so a fragment of a longer log line is enough.
    for (const QString &m : messages()) {
        if (m.contains(text))
            return true;
    }
    return false;
}

void saveScreenshot(const QString &name)
{
    // Pending events are handled first, so widgets that were just shown or changed have painted
    // before the grab.
    QApplication::processEvents();
    const QString dir = QStringLiteral(PB_BINARY_DIR "/tests/screens");
    QDir().mkpath(dir);
    // Window id 0 grabs the whole screen. With no primary screen nothing is saved, and a failed
    // save is not reported.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool sameVariant(const QVariant &a, const QVariant &b, QString *why)
{
    // Validity and type must match before values are looked at. An int 1 and a uint 1 are
    // therefore reported as different.
    if (a.isValid() != b.isValid() || a.userType() != b.userType()) {
        if (why)
            *why = QStringLiteral("type %1 vs %2").arg(QString::fromLatin1(a.typeName()),
                                                       QString::fromLatin1(b.typeName()));
        return false;
    }
    if (a.userType() == QMetaType::QVariantList) {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size()) {
            if (why)
                *why = QStringLiteral("list size %1 vs %2").arg(la.size()).arg(lb.size());
            return false;
        }
        for (int i = 0; i < la.size(); ++i) {
            if (!sameVariant(la.at(i), lb.at(i), why))
                return false;
        }
        return true;
    }
    if (a.userType() == QMetaType::QVariantMap) {
        const QVariantMap ma = a.toMap();
        const QVariantMap mb = b.toMap();
        // keys() of a QVariantMap come sorted, so this compares the key sets exactly. Values are
        // then compared key by key, and `why` ends up holding the innermost difference.
        if (ma.keys() != mb.keys()) {
            if (why)
                *why = QStringLiteral("keys differ");
            return false;
        }
        for (auto it = ma.constBegin(); it != ma.constEnd(); ++it) {
            if (!sameVariant(it.value(), mb.value(it.key()), why))
                return false;
        }
        return true;
    }
    // Any other type falls back to QVariant equality, and the reason shows both values converted
    // to text.
    if (a != b) {
        if (why)
            *why = QStringLiteral("value %1 vs %2").arg(a.toString(), b.toString());
        return false;
    }
    return true;
}
