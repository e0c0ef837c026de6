// Process-wide notice hub between the update installers and the launcher windows.
#ifndef CSIGNAL_H
#define CSIGNAL_H

#include <QMutex>
#include <QObject>
#include <QString>

// Counts downloads in flight and forwards each notice to every window.
// Both operations may be called from any thread: the counter is guarded and
// the signals are emitted on the calling thread (windows get them queued).
class CSignal : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CSignal)
public:
    explicit CSignal(QObject *parent = nullptr);

    void startDownload(const QString &text);
    void isDownloaded(const QString &text);

signals:
    void downloaded(const QString &text);
    void downloading(const QString &text);

private:
    QMutex m_mutex;
    qint32 m_downloads = 0;
};

// Created by main before the first window and kept for the whole run.
extern CSignal *_signal;

#endif // CSIGNAL_H
