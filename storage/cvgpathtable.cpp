#include "cvgpathtable.h"

#include "common/realfolder.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {
const QString kDoubleBackslash = QStringLiteral("\\\\");
}

CVGPathTable::CVGPathTable(QObject *parent)
    : QObject(parent)
{
}

CVGPathTable::~CVGPathTable()
{
    clearEncoder();
}

QString CVGPathTable::pathCheck(const QString &value, bool rightSlash) const
{
    QString result = value;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tags come back as "tag:\\"; web addresses keep their "http://".
    if (!result.startsWith(QLatin1String("http:")))
        result.replace(QLatin1String("://"), QLatin1String(":\\\\"));
    if (rightSlash && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString CVGPathTable::pathDecode(const QString &value) const
{
    QString work = value;
    work.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Lone backslashes became "/"; the pairs of the tags are restored.
    if (work != value)
        work.replace(QLatin1String("//"), kDoubleBackslash);

    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (const Pair *best = chooseTag(value))
            work.replace(best->tag, best->folder, Qt::CaseInsensitive);
    }

    work.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return work;
}

QString CVGPathTable::tagFolder(const QString &value) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const Pair *best = chooseTag(value);
    if (!best)
        return QString();
    QString folder = best->folder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

QString CVGPathTable::pathInside(const QString &value) const
{
    const QString decoded = pathDecode(value);
    // Only absolute local paths: a relative one would count from the working
    // folder, and an address is no file.
    if (!decoded.startsWith(QLatin1Char('/')))
        return QString();
    QString base;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (const Pair &pair : m_pairs) {
            QString folder = pair.folder;
            folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Registered folders end in "/", so a prefix is a whole folder.
            if (folder.startsWith(QLatin1Char('/')) && folder.size() > base.size() && decoded.startsWith(folder))
                base = folder;
        }
    }
    if (base.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(decoded);
    // A link in the folder must not lead out of it: books come from others.
    if (!isBelow(clean, QDir::cleanPath(base)) || !realfolder::staysInside(clean, base))
        return QString();
    return clean;
}

bool CVGPathTable::isBelow(const QString &path, const QString &base)
{
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return path.size() > prefix.size() && path.startsWith(prefix);
}

const CVGPathTable::Pair *CVGPathTable::chooseTag(const QString &value) const
{
    const Pair *best = nullptr;
    for (const Pair &pair : m_pairs) {
        if (pair.tag.isEmpty() || (best && pair.tag.size() <= best->tag.size()))
            continue;
        if (value.contains(pair.tag, Qt::CaseInsensitive))
            best = &pair;
    }
    return best;
}

QString CVGPathTable::pathEncode(const QString &value) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const Pair *best = nullptr;
    QString bestFolder;
    for (const Pair &pair : m_pairs) {
        // Folders stored in the ":\\" form (non-http addresses) are matched as
        // the slashed text that pathDecode gives back for them.
        QString folder = pair.folder;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (folder.isEmpty() || (best && folder.size() <= bestFolder.size()))
            continue;
        if (value.contains(folder, Qt::CaseInsensitive)) {
            best = &pair;
            bestFolder = folder;
        }
    }
    if (!best)
        return value;
    QString result = value;
    result.replace(bestFolder, best->tag, Qt::CaseInsensitive);
    return result;
}

bool CVGPathTable::addPathInEncoder(const QString &tag, const QString &value, bool create)
{
    const QString folder = pathCheck(value, true);
    // Disk work first: it decodes through the table, so it runs without the
    // write lock.
    if (create && !folderUsable(folder))
        return false;

    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (getPairByValue(folder))
        return false;
    if (Pair *pair = getPairByTag(tag)) {
        pair->tag = tag;
        pair->folder = folder;
    } else {
        m_pairs.append(Pair{tag, folder});
    }
    return true;
}

void CVGPathTable::clearEncoder()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_pairs.clear();
}

void CVGPathTable::registerProtocol(const QString &protocol, const QString &value)
{
    if (value.startsWith(QLatin1String("http://")) && protocol == QLatin1String("products_root:\\\\")) {
        emit signalNetCacheHost(value);
        return;
    }
    addPathInEncoder(protocol, value, false);
}

CVGPathTable::Pair *CVGPathTable::getPairByTag(const QString &tag)
{
    for (Pair &pair : m_pairs) {
        if (pair.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return &pair;
    }
    return nullptr;
}

CVGPathTable::Pair *CVGPathTable::getPairByValue(const QString &value)
{
    for (Pair &pair : m_pairs) {
        if (pair.folder.compare(value, Qt::CaseInsensitive) == 0)
            return &pair;
    }
    return nullptr;
}

bool CVGPathTable::folderUsable(const QString &folder) const
{
    // As the storage's file services do: existence is tested on the decoded
    // path made absolute, creation (with all parents) on the decoded path.
    const QString real = pathDecode(folder);
    const QString probe = real.startsWith(QLatin1Char('/')) ? real : QLatin1Char('/') + real;
    if (QFileInfo::exists(probe))
        return true;
    return !real.isEmpty() && QDir().mkpath(real);
}
