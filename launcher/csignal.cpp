/*
 * Keeps a mutex-guarded count of downloads in flight and relays each start or finish notice as a
 * signal.
 */
#include "csignal.h"

CSignal *_signal = nullptr;

CSignal::CSignal(QObject *parent)
    : QObject(parent)
{
}

void CSignal::startDownload(const QString &text)
{
    m_mutex.lock();
    ++m_downloads;
    m_mutex.unlock();
    emit downloading(text);
}

void CSignal::isDownloaded(const QString &text)
{
    m_mutex.lock();
    --m_downloads;
    m_mutex.unlock();
    emit downloaded(text);
}
