// A QPainter that lives under a guarded QObject pointer. Its meta cast to
// "QPainter" gives the QPainter part.
#ifndef QOBJECTPAINTER_H
#define QOBJECTPAINTER_H

#include <QObject>
#include <QPainter>

class QObjectPainter : public QObject, public QPainter
{
    Q_OBJECT
    Q_DISABLE_COPY(QObjectPainter)

public:
    QObjectPainter() = default;
    // Begins painting on the device at once.
    explicit QObjectPainter(QPaintDevice *device)
        : QPainter(device)
    {
    }
};

#endif // QOBJECTPAINTER_H
