/*
 * Backs the page's file calls for one window: the constructor sets up the program, interface and
 * log folders and makes the program folder the file root, setRoot moves that root, list and
 * read1251 fall back on it and createFolder builds on it. Writes go through a temporary file,
 * reads cut text at the first zero byte, and log appends time-stamped lines to the file named at
 * construction.
 */
#include "pstorage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

QString slashes(QString path)
{
    // Backslashes become slashes, so Windows-style paths from the page take the same form as the
    // ones built here.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString latin1UpToZero(const QByteArray &bytes)
{
    // Example: bytes "ab", zero, "cd" give "ab"; without a zero the whole array is kept.
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

PStorage::PStorage()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    qDebug().noquote() << " APPPATH ==" << quoted(programFolder);
    // Stored with a trailing slash so the folder names below and programPath can append directly.
    m_appFolder = programFolder + QLatin1Char('/');

    m_interfaceFolder = m_appFolder + QLatin1String("Interface/");
    if (!QFileInfo::exists(m_interfaceFolder))
        QDir().mkdir(m_interfaceFolder);

    m_root = m_appFolder;

    const QString logFolder = m_appFolder + QLatin1String("Log/");
    if (!QFileInfo::exists(logFolder))
        QDir().mkdir(logFolder);
    // Named after the time to the second, so windows constructed within the same second share one
    // log file.
    m_logFile = logFolder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                + QLatin1String(".log");
}

QString PStorage::setRoot(const QString &path)
{
    const QString p = slashes(path);
    // An empty path resets the root to the program folder; any other path is kept as given, with
    // no trailing slash added.
    m_root = p.isEmpty() ? m_appFolder : p;
    qDebug().noquote() << " APP_PATH ==" << quoted(m_appFolder);
    qDebug().noquote() << " PATH ==" << quoted(path);
    qDebug().noquote() << "path ==" << quoted(p);
    qDebug().noquote() << "fs_Root ==" << quoted(m_root);
    return m_root;
}

QString PStorage::list(const QString &path, int mode) const
{
    QString folder = slashes(path);
    if (folder.isEmpty())
        folder = m_root;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    // Qt's defaults: every entry with "." and "..", no hidden ones, by name ignoring case.
    const QFileInfoList entries = QDir(folder).entryInfoList();
    QString out;
    for (const QFileInfo &entry : entries) {
        bool keep = false;
        // Mode 2 keeps all but "." and ".."; mode 1 keeps folders and mode 0 any entry, in both
        // cases only with a non-empty base name, which drops "." and ".." and names starting with
        // a dot such as ".profile"; any other mode lists nothing.
        switch (mode) {
        case 2: keep = entry.fileName() != QLatin1String(".") && entry.fileName() != QLatin1String(".."); break;
        case 1: keep = entry.isDir() && !entry.baseName().isEmpty(); break;
        case 0: keep = !entry.baseName().isEmpty(); break;
        default: break;
        }
        if (keep)
            out += entry.fileName() + QLatin1Char('\n');
    }
    return out;
}

int PStorage::fileExists(const QString &name) const
{
    // An empty name answers 1, as if the file existed.
    if (name.isEmpty())
        return 1;
    return QFileInfo::exists(slashes(name)) ? 1 : 0;
}

int PStorage::createFolder(const QString &dirname) const
{
    // The root is put in front as it stands: no separator is added.
    const QString path = m_root + slashes(dirname);
    qDebug().noquote() << quoted(path);
    // mkdir makes one level only and answers 0 when the parent is missing or the folder already
    // exists.
    return QDir().mkdir(path) ? 1 : 0;
}

int PStorage::write(const QString &fileName, const QString &data) const
{
    // Through a temporary file: a failed write leaves the old file whole and answers 0.
    QSaveFile file(slashes(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const qint64 written = file.write(data.toUtf8());
    if (written < 0 || !file.commit())
        return 0;
    // The answer is the count of UTF-8 bytes, not characters: "é" alone gives 2, and an empty text
    // gives 0, the same as a failure.
    return int(written);
}

QString PStorage::read1251(const QString &fileName, const QString &folderName) const
{
    // An empty folder name means the file root: root "/app/" with "a.txt" reads "/app/a.txt".
    QString path = folderName.isEmpty() ? m_root : folderName;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += fileName;

    QByteArray buffer;
    // An empty file also answers "" because vg_rfile then reports 0 bytes.
    if (vg_rfile(path, buffer) <= 0)
        return QString(QLatin1String(""));
    return latin1UpToZero(buffer);
}

QString PStorage::read(const QString &fileName, const QString &folderName) const
{
    QString folder = folderName.isEmpty() ? QStringLiteral("/") : folderName;
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    QString path = slashes(folder) + fileName;
    // A backslash is appended and then turned into a slash, and doubled slashes are folded: "data"
    // gives "data/a.txt", "data/" gives "data//a.txt" folded to "data/a.txt", and an empty folder
    // gives "/a.txt".
    path.replace(QLatin1String("//"), QLatin1String("/"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A failed open answers a null text here, where read1251 answers an empty one.
    return latin1UpToZero(file.readAll());
}

int PStorage::move(const QString &src, const QString &dst) const
{
    qDebug().noquote() << "fs_move src_name ==" << quoted(src) << "dst_name ==" << quoted(dst);
    // rename answers false when the destination already exists, so nothing is overwritten.
    return QFile::rename(src, dst) ? 1 : 0;
}

int PStorage::remove(const QString &fileName) const
{
    return QFile::remove(fileName) ? 1 : 0;
}

void PStorage::log(const QString &text) const
{
    QFile file(m_logFile);
    // The file is opened and closed for each line, so it holds every line written so far and an
    // open failure loses only this one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qDebug().noquote() << "Error open log file for write. File name:" << quoted(m_logFile);
        return;
    }
    QTextStream out(&file);
    // The stream writes UTF-8 whatever the system's locale.
    out.setCodec("UTF-8");
    out << QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) << '\t' << text << '\n';
}

QString PStorage::programPath(const QString &fileName) const
{
    // Example with program folder "/opt/app/": "run.sh" becomes "/opt/app/run.sh", and
    // "/opt/app/bin/run.sh" is kept as it is.
    return fileName.contains(m_appFolder) ? fileName : m_appFolder + fileName;
}

qint64 PStorage::vg_rfile(const QString &path, QByteArray &buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    buffer = file.readAll();
    // An empty file answers 0 like one that does not open, but the buffer is then replaced with an
    // empty array.
    return buffer.size();
}
