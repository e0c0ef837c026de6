#include "testpaths.h"
#include "bookfixture.h"

#include <imagelib/cdct.h>
#include <imagelib/cdctmip.h>
#include <imagelib/vgstream.h>
#include <storage/cvgstorage.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QVector>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace bookfixture {

namespace {

bool run(const QStringList &args, QByteArray *out)
{
    QProcess p;
    p.start(QStringLiteral(PB_PYTHON3), QStringList{generatorPath()} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("book fixture: %s", p.readAllStandardError().constData());
        return false;
    }
    *out = p.readAllStandardOutput().trimmed();
    return true;
}

struct Env
{
    Env()
    {
        style = makeStyle(root.path());
        products = root.path() + QStringLiteral("/products");
        book = root.path() + QStringLiteral("/project");
        QDir().mkpath(book);
        storage.addPathInEncoder(QStringLiteral("products_root:\\\\"), products);
        storage.addPathInEncoder(QStringLiteral("style:\\\\"), style);
        storage.addPathInEncoder(QStringLiteral("book:\\\\"), book);
    }

    QTemporaryDir root;
    CVGStorage storage;
    QString style;
    QString products;
    QString book;
};

// Made on first use; goes with the application object, before static
// destruction: the storage's download thread must stop while Qt and OpenSSL
// are still whole (at exit their own clean-ups would race with it).
Env *theEnv = nullptr;

void dropEnv()
{
    delete theEnv;
    theEnv = nullptr;
}

Env &env()
{
    if (!theEnv) {
        theEnv = new Env;
        if (QCoreApplication::instance())
            qAddPostRoutine(dropEnv);
        else
            std::atexit(dropEnv);
    }
    return *theEnv;
}

} // namespace

// Wraps a JPEG as the page view does when a photo is dropped: the JPEG's own
// bytes at full size and one level of 1024 pixels.
bool storePhoto(const QString &jpeg, const QString &target)
{
    QtStdFileInput in;
    if (in.Open(jpeg) != 0)
        return false;
    QtStdFileOutput out;
    if (out.Open(target) != 0)
        return false;
    const QByteArray key = QCryptographicHash::hash(jpeg.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    const QByteArray meta = "src=\"" + jpeg.toUtf8() + "\" hashUse=\"" + key + "\"";
    CCDCTData texts;
    texts.str_1(meta.constData());
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    return convertStreamJpegToStreamCDCTMIP(&in, w, h, layout, &out, &texts, 98, 1024, 1024, 1, 1, true);
}

CVGStorage &storage()
{
    return env().storage;
}

QString productsFolder()
{
    return env().products;
}

QString styleFolder()
{
    return env().style;
}

QString bookFolder()
{
    return env().book;
}

QString generatorPath()
{
    return QStringLiteral(PB_SOURCE_DIR "/tests/tools/book_fixture.py");
}

QString makeStyle(const QString &root)
{
    QByteArray out;
    if (!run({QStringLiteral("style"), root}, &out))
        return QString();
    return QString::fromUtf8(out);
}

namespace {

// The files a book's making wrote, by path. Tables of cases make one book
// again and again: after the first time its files are written back (the
// generator and the photo store give the same bytes for the same arguments).
QHash<QString, QVector<QPair<QString, QByteArray>>> &madeBooks()
{
    static QHash<QString, QVector<QPair<QString, QByteArray>>> made;
    return made;
}

bool writeBack(const QVector<QPair<QString, QByteArray>> &files)
{
    for (const auto &file : files) {
        QDir().mkpath(QFileInfo(file.first).path());
        QFile f(file.first);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file.second) != file.second.size())
            return false;
    }
    return true;
}

} // namespace

QString makeBook(const QString &folder, int spreads, bool hostile, bool photos, bool cover, bool edgeRegions)
{
    QStringList args{QStringLiteral("book"), folder, QStringLiteral("--spreads"), QString::number(spreads)};
    if (hostile)
        args << QStringLiteral("--hostile");
    if (!photos)
        args << QStringLiteral("--no-photos");
    if (!cover)
        args << QStringLiteral("--no-cover");
    if (edgeRegions)
        args << QStringLiteral("--edge-regions");
    const QString key = args.join(QLatin1Char('\n'));
    const QString bookFile = folder + QStringLiteral("/book.xml");
    auto made = madeBooks().constFind(key);
    if (made != madeBooks().constEnd()) {
        if (!writeBack(*made))
            return QString();
        return QString::fromUtf8(made->first().second);
    }
    QByteArray out;
    if (!run(args, &out))
        return QString();
    QStringList written{bookFile};
    if (photos) {
        const QDir sources(folder + QStringLiteral("/sources"));
        for (const QString &name : sources.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
            const QString target = folder + QLatin1Char('/') + name.chopped(4);
            if (!storePhoto(sources.filePath(name), target))
                return QString();
            written << sources.filePath(name) << target;
        }
    }
    QVector<QPair<QString, QByteArray>> files;
    for (const QString &path : written) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        files.append({path, f.readAll()});
    }
    madeBooks().insert(key, files);
    return QString::fromUtf8(files.first().second);
}

} // namespace bookfixture
