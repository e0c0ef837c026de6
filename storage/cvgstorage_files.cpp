// File and folder services of the storage, and the project file reader and
// writer.
#include "cvgstorage.h"

#include "utf8text_p.h"
#include "common/projecttransform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

// Wildcard masks joined by ";"; empty parts are dropped.
QStringList splitMasks(const QString &masks)
{
    return masks.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A name that is not an existing folder (relative ones count from the working
// folder) is taken relative to the program's folder.
QString programRelative(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

} // namespace

QString CVGStorage::pathInside(const QString &value)
{
    return m_paths.pathInside(value);
}

QString CVGStorage::existencePath(const QString &value)
{
    const QString path = pathDecode(value);
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

bool CVGStorage::fileExists(const QString &value)
{
    return QFileInfo::exists(existencePath(value));
}

quint64 CVGStorage::fileSize(const QString &value)
{
    QFile file(existencePath(value));
    // A folder does not open.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return quint64(file.size());
}

quint64 CVGStorage::getFileTime(const QString &value)
{
    const QFileInfo info(existencePath(value));
    if (!info.exists())
        return quint64(-1);
    return quint64(info.lastModified().toMSecsSinceEpoch());
}

QString CVGStorage::filePath(const QString &value)
{
    const QString path = existencePath(value);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return pathCheck(slash > 0 ? path.left(slash) : QStringLiteral("/"), true);
}

bool CVGStorage::fileLock(const QString &value)
{
    // Not decoded: callers pass real paths. Opening creates a missing file.
    QFile file(value);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    file.close();
    return false;
}

bool CVGStorage::fileRemove(const QString &value)
{
    if (!fileExists(value))
        return false;
    return QFile::remove(pathDecode(value));
}

bool CVGStorage::fileRename(const QString &value, const QString &name)
{
    if (!fileExists(value))
        return false;
    // The system's rename: replaces an existing file, moves folders too.
    return std::rename(QFile::encodeName(pathDecode(value)).constData(),
                       QFile::encodeName(pathDecode(name)).constData()) == 0;
}

bool CVGStorage::fileCopy(const QString &src, const QString &dst)
{
    if (!fileExists(src))
        return false;
    // Never replaces an existing target.
    return QFile::copy(pathDecode(src), pathDecode(dst));
}

bool CVGStorage::readUntilNul(const QString &value, QByteArray *bytes)
{
    if (!fileExists(value))
        return false;
    QFile file(pathDecode(value));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const int nul = bytes->indexOf('\0');
    if (nul >= 0)
        bytes->truncate(nul);
    return true;
}

QString CVGStorage::fileRead(const QString &value)
{
    QByteArray bytes;
    return readUntilNul(value, &bytes) ? QString::fromUtf8(bytes) : QString();
}

QString CVGStorage::fileReadEncode(const QString &value)
{
    QByteArray bytes;
    return readUntilNul(value, &bytes) ? QString::fromLatin1(bytes) : QString();
}

QString CVGStorage::xmlRead(const QString &value)
{
    QByteArray bytes;
    if (!readUntilNul(value, &bytes))
        return QString();
    // The transform maps only NUL to NUL: nothing to cut again after it.
    if (!projectfile::isPlainProject(bytes))
        projectfile::transformBytes(bytes);
    // Refused whole: a text with U+FFFD in place of bad bytes would be saved
    // over them.
    QString text;
    return storagetext::decodeUtf8(bytes, &text) ? text : QString();
}

bool CVGStorage::writeBytes(const QString &name, const QByteArray &bytes, bool append)
{
    const QString path = pathDecode(name);
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        if (file.write(bytes) != bytes.size() || !file.flush())
            return false;
        file.close();
        return file.error() == QFileDevice::NoError;
    }
    // Written beside the old file and renamed over it only when complete, so
    // a full disk or a crash never costs the previous version.
    // The explicit flush: a text smaller than the device's write buffer reaches
    // the disk only there, and Qt 5's commit() does not see a failed flush, so
    // a full disk would leave an empty file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CVGStorage::fileWrite(const QString &name, const QString &value, bool append)
{
    return writeBytes(name, value.toUtf8(), append);
}

bool CVGStorage::fileWriteEncode(const QString &name, const QString &value, bool append)
{
    // One byte per character; above U+00FF becomes "?".
    return writeBytes(name, value.toLatin1(), append);
}

bool CVGStorage::writeProject(const QString &name, const QString &text)
{
    return writeBytes(name, projectfile::encodeProject(text), false);
}

bool CVGStorage::dirCreate(const QString &value)
{
    const QString path = pathDecode(value);
    return !path.isEmpty() && QDir().mkpath(path);
}

bool CVGStorage::dirRemove(const QString &value)
{
    const QString path = QDir::cleanPath(pathDecode(value));
    QDir dir;
    if (path.isEmpty() || !dir.rmdir(path))
        return false;
    // Parents left empty go too, but only below the folder of the tag the
    // path came under: the project's own folder and the user's folders above
    // it always stay. A plain path removes its folder alone.
    const QString base = m_paths.tagFolder(value);
    if (base.isEmpty())
        return true;
    const QString cleanBase = QDir::cleanPath(base);
    QString parent = path;
    for (;;) {
        const int slash = parent.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        parent.truncate(slash);
        if (!CVGPathTable::isBelow(parent, cleanBase) || !dir.rmdir(parent))
            break;
    }
    return true;
}

bool CVGStorage::dirRename(const QString &oldName, const QString &newName)
{
    if (QFileInfo(oldName).isDir())
        return QDir().rename(oldName, newName);
    return QDir().rename(programRelative(oldName), programRelative(newName));
}

QString CVGStorage::dirList(const QString &value, const QString &filter, bool dirsInclude, bool filesInclude)
{
    if (!dirsInclude && !filesInclude)
        return QString();
    const QDir dir(pathDecode(value));
    if (!dir.exists())
        return QString();
    // Without QDir::Hidden hidden entries stay out; without CaseSensitive the
    // masks ignore case. The masks apply to folder names too.
    QDir::Filters filters = QDir::NoDotAndDotDot;
    if (dirsInclude)
        filters |= QDir::Dirs;
    if (filesInclude)
        filters |= QDir::Files;
    const QStringList names =
        dir.entryList(splitMasks(filter), filters, QDir::DirsFirst | QDir::Type | QDir::Name);
    QString result;
    for (const QString &name : names) {
        result += QLatin1Char('\n');
        result += name;
    }
    return result;
}

QString CVGStorage::findFiles(const QString &dirName, const QString &masks)
{
    const QString root = QFileInfo(dirName).isDir() ? dirName : programRelative(dirName);
    if (!QFileInfo(root).isDir())
        return QString();
    // Hidden folders and links to folders are not entered, hidden files not
    // listed; the masks ignore case.
    QDirIterator it(QDir(root).absolutePath(), splitMasks(masks), QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QString result;
    while (it.hasNext()) {
        result += it.next();
        result += QLatin1Char('\n');
    }
    return result;
}
