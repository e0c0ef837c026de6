// Style elements and remote files fetched into the web cache by the download
// manager; the cache host they are fetched from.
#include "cvgstorage.h"

#include "cvgnetwork.h"
#include "webcachename.h"

namespace {
const QString kStyleTag = QStringLiteral("style:\\\\");
const QString kWebCacheTag = QStringLiteral("web_cache:\\\\");
} // namespace

void CVGStorage::webCacheTagChanged(const QString &tag)
{
    // Before any reader looks there: a run that died may have left markers of
    // failures that held for that run only.
    if (tag.compare(kWebCacheTag, Qt::CaseInsensitive) == 0)
        m_network->clearTransientMarkers(m_paths.tagFolder(kWebCacheTag));
}

void CVGStorage::setNetCacheHost(const QString &value)
{
    m_network->setNetCacheHost(value);
}

QString CVGStorage::getNetCacheHost()
{
    return m_network->getNetCacheHost();
}

QString CVGStorage::getStyleUrl(const QString &fileName)
{
    // A file outside the style folder keeps its own tag or real path.
    QString url = pathEncode(fileName);
    url.replace(kStyleTag, getNetCacheHost());
    return url;
}

QString CVGStorage::getWebCasheName(const QString &fileName)
{
    return webCacheName(pathDecode(kWebCacheTag), getStyleUrl(fileName));
}

// The requests return at once: the manager takes them on its own thread,
// skips a file that exists or is pending, and callers wait for the file.
void CVGStorage::getWebStyleElement(const QString &fileName)
{
    m_network->addTask(getStyleUrl(fileName), getWebCasheName(fileName));
}

void CVGStorage::getWebStyleElement(const QString &fileName, const QString &cacheName)
{
    m_network->addTask(getStyleUrl(fileName), cacheName);
}

void CVGStorage::getRemoteFile(const QString &remoteFileName, const QString &cacheName)
{
    m_network->addTask(pathDecode(remoteFileName), cacheName);
}
