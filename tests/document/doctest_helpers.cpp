/*
 * Thin helpers for the document tests. Storage and folder paths come from the shared book fixture.
 * Scenes, spreads and regions are built in memory with fixed sizes. Two helpers run external tools
 * on temporary copies of a text: xmllint, and the compare script run by the configured Python.
 * Books are read and written through a fresh CVGXMLFactoryOld each time.
 */
#include "testpaths.h"
#include "doctest_helpers.h"

#include "../common/bookfixture.h"
#include "../common/testtime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace doctest {

namespace {

// Stdout and stderr are merged into one text. A crash reports -1 in place of an exit code, so
// callers can test rc == 0 alone.
QString runText(const QString &program, const QStringList &args, int *rc)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(scaledMs(60000));
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// The file lives inside `dir` and goes away with it, so the caller must keep `dir` alive while the
// tool runs.
QString tempFile(QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

} // namespace

CVGStorage &storage()
{
    return bookfixture::storage();
}

QString styleFolder()
{
    return bookfixture::styleFolder();
}

QString bookFolder()
{
    return bookfixture::bookFolder();
}

QString productsFolder()
{
    return bookfixture::productsFolder();
}

std::unique_ptr<CVGPageViewScene> newScene()
{
    return std::make_unique<CVGPageViewScene>(nullptr, &storage(), nullptr);
}

// Each page is 210 x 297 at 300 dpi, and its view is set to the spread's page count. For example,
// addSpread(scene, 2) gives both pages view 2.
CVGGraphicsItem *addSpread(CVGPageViewScene &scene, int pages)
{
    CVGGraphicsItem *spread = scene.createItem(nullptr);
    for (int i = 0; i < pages; ++i) {
        CVGGraphicsItem *p = scene.createItem(spread);
        p->setRect(QRectF(0, 0, 210, 297));
        p->dpi = 300;
        p->view = pages;
    }
    scene.addItem(spread, 0);
    return spread;
}

// The index runs over every page of every spread in the scene. The dynamic_cast yields null if the
// entry is not a CVGGraphicsItem.
CVGGraphicsItem *page(CVGPageViewScene &scene, int index)
{
    return dynamic_cast<CVGGraphicsItem *>(scene.pagesAll.at(index));
}

CVGGraphicsItem *addRegion(CVGPageViewScene &scene, CVGGraphicsItem *page, int kind)
{
    CVGGraphicsItem *r = scene.createItem(page);
    r->kind = kind;
    r->setRect(QRectF(10, 20, 100, 50));
    return r;
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

bool xmllintOk(const QString &text, QString *why)
{
    QTemporaryDir dir;
    const QString path = tempFile(dir, QStringLiteral("book.xml"), text);
    int rc = 0;
    const QString out = runText(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &rc);
    if (why)
        *why = out;
    return rc == 0;
}

QString compareBooks(const QString &a, const QString &b)
{
    QTemporaryDir dir;
    const QString pa = tempFile(dir, QStringLiteral("a.xml"), a);
    const QString pb = tempFile(dir, QStringLiteral("b.xml"), b);
    int rc = 0;
    const QString out = runText(QStringLiteral(PB_PYTHON3),
                                {QStringLiteral(PB_SOURCE_DIR "/tests/tools/compare_book.py"), pa, pb}, &rc);
    // A result counts as equal only when the script exits 0 and prints nothing but white space.
    // Otherwise the output is returned with the exit code appended.
    return rc == 0 && out.trimmed().isEmpty() ? QString() : out + QStringLiteral(" (exit %1)").arg(rc);
}

// The deserialize result goes to `ok`, and the return value is the style name the factory picked
// up while reading.
QString readBook(const QString &text, CVGPageViewScene &scene, bool *ok)
{
    CVGXMLFactoryOld f(&storage());
    *ok = f.deserialize(text, &scene);
    return f.style;
}

QString writeBook(CVGPageViewScene &scene)
{
    CVGXMLFactoryOld f(&storage());
    return f.serialize(&scene);
}

} // namespace doctest
