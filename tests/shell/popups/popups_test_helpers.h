// Shared by the popups tests: synthetic mouse events, log capture, screenshots.
#ifndef POPUPS_TEST_HELPERS_H
#define POPUPS_TEST_HELPERS_H

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// Sends a mouse event of `type` straight to `widget` (no window manager in
// between): `local` in the widget's coordinates, `global` on the screen.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, const QPoint &global,
               Qt::MouseButtons buttons = Qt::LeftButton);
void sendEnter(QWidget *widget);
void sendLeave(QWidget *widget);

// Collects every message written through Qt's logging while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    bool contains(const QString &text) const;
};

// Saves the whole screen as build/tests/screens/<name>.png, for looking at.
void saveScreenshot(const QString &name);

// Equal values of equal types, containers compared element by element.
bool sameVariant(const QVariant &a, const QVariant &b, QString *why = nullptr);

#endif // POPUPS_TEST_HELPERS_H
