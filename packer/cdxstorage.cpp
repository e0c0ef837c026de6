#include "cdxstorage.h"

#include "common/realfolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

const char *const kBookTag = "book:\\\\";
const char *const kTmpFolderName = "tmpFolder";
const char *const kProjectFileName = "book.folio";
const char *const kOriginalFileName = "book.folio.original";

bool removeDir(const QString &dirName)
{
    const QFileInfo top(dirName);
    // A link standing where the folder should be is removed itself; its target stays.
    if (top.isSymLink())
        return QFile::remove(dirName);
    QDir dir(dirName);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(
        QDir::NoDotAndDotDot | QDir::System | QDir::Hidden | QDir::AllDirs | QDir::Files, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        bool ok;
        if (entry.isDir() && !entry.isSymLink())
            ok = removeDir(entry.absoluteFilePath());
        else
            ok = QFile::remove(entry.absoluteFilePath());
        if (!ok)
            return false;
    }
    return dir.rmdir(dir.absolutePath());
}

bool writeWhole(QIODevice *device, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device->write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

CDXStorage::CDXStorage() = default;
CDXStorage::~CDXStorage() = default;

void CDXStorage::registerProtocol(const QString &name, const QString &folder)
{
    QString path = folder;
    path.replace('\\', '/');
    path.replace("//", "/");  // one pass, left to right: "///" becomes "//"
    if (!path.endsWith('/'))
        path += '/';
    m_folders.insert(name, path);
}

QString CDXStorage::folder(const QString &name) const
{
    return m_folders.value(name);
}

bool CDXStorage::setTmpFolder()
{
    const QByteArray digest = QCryptographicHash::hash(projectPath.toUtf8(), QCryptographicHash::Md5).toHex();
    tmpFolder = QCoreApplication::applicationDirPath() + "/_temp/" + QString::fromLatin1(digest);
    qDebug() << "CDXStorage::setTmpFolder result =" << tmpFolder;
    // Nothing of an earlier run on the same project may end up in this archive.
    removeDir(tmpFolder);
    QDir().mkpath(tmpFolder);
    registerProtocol(kTmpFolderName, tmpFolder);
    // Left-overs that could not be removed would end up in this order.
    const QFileInfo info(tmpFolder);
    tmpFolderReady = info.isDir() && !info.isSymLink()
        && QDir(tmpFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return tmpFolderReady;
}

void CDXStorage::removeTmpFolder()
{
    if (!tmpFolder.isEmpty())
        removeDir(tmpFolder);
}

void CDXStorage::addAdditionalFiles(const QString &list)
{
    for (const QString &name : list.split(',')) {
        if (!name.isEmpty())
            additionalFiles.append(name);
    }
}

void CDXStorage::copyAdditionalFiles()
{
    const QString from = folder(kBookTag);
    const QString to = folder(kTmpFolderName);
    for (const QString &name : additionalFiles) {
        // The list comes from outside: a name never chooses a place outside the work folder.
        // Nor does a link in the project folder bring in a file from elsewhere.
        if (!isPlainFileName(name) || isReservedFileName(name) || !realfolder::staysInside(from + name, from)) {
            qDebug() << "CDXStorage::copyAdditionalFiles skip" << name;
            continue;
        }
        qDebug() << "CDXStorage::copyAdditionalFiles copy" << (from + name) << "->" << (to + name);
        QFile::copy(from + name, to + name);
    }
}

bool CDXStorage::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String(".."))
        && !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0))
        && !QDir::isAbsolutePath(name);
}

bool CDXStorage::isReservedFileName(const QString &name)
{
    return name == QLatin1String(kProjectFileName) || name == QLatin1String(kOriginalFileName);
}
