/*
 * Builds a temporary world of one product style and fixture books for editors made in the test
 * process, and compares book XML texts through an external script. The constructor makes the style
 * only once the temporary folder exists, so an empty style path, and so a false isValid(), stands
 * for either failure. makeBook writes a fixture into a folder of its own and renames its XML to
 * book.folio. attach points an editor's storage prefix at the products folder, and sameBookTree
 * writes both texts to files and leaves the verdict to compare_book.py.
 */
#include "testpaths.h"
#include "bookworld.h"

#include "../common/bookfixture.h"
#include "shell/cvgeditor.h"
#include "storage/cvgstorage.h"
#include "../common/testtime.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

BookWorld::BookWorld()
{
    // A temporary folder that could not be made leaves m_style empty, which isValid() reports as
    // an unusable world.
    if (m_temp.isValid())
        m_style = bookfixture::makeStyle(m_temp.path());
}

QString BookWorld::makeBook(const QString &folder, int spreads, bool photos)
{
    const QString dir = m_temp.filePath(folder);
    if (bookfixture::makeBook(dir, spreads, false, photos).isEmpty())
        return QString();
    const QString book = dir + QStringLiteral("/book.folio");
    // The editor opens the book as a .folio file; a failed rename returns an empty path, exactly
    // as a failed fixture does.
    return QFile::rename(dir + QStringLiteral("/book.xml"), book) ? book : QString();
}

void BookWorld::attach(CVGEditor &editor) const
{
    // The C++ literal holds two backslashes, so the prefix is the "products_root:\\" that the
    // header names.
    editor.storage()->addPathInEncoder(QStringLiteral("products_root:\\\\"), products(), false);
}

QStringList BookWorld::listing() const
{
    QStringList all;
    QDirIterator it(m_temp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    // Sorted, so that two listings of the same tree compare equal whatever order the iterator
    // walks.
    all.sort();
    return all;
}

::testing::AssertionResult sameBookTree(const QString &a, const QString &b)
{
    QTemporaryDir dir;
    const QString fa = dir.filePath(QStringLiteral("a.xml"));
    const QString fb = dir.filePath(QStringLiteral("b.xml"));
    // Both texts are written as UTF-8 into a temporary folder that lives until this function
    // returns.
    for (const auto &[path, text] : {std::make_pair(fa, a), std::make_pair(fb, b)}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    }
    QProcess compare;
    compare.start(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/tools/compare_book.py"), fa, fb});
    if (!compare.waitForFinished(scaledMs(60000)))
        return ::testing::AssertionFailure() << "compare_book.py did not finish";
    const QByteArray report = compare.readAllStandardOutput() + compare.readAllStandardError();
    // A changed src is reported on a line of its own: a round trip keeps them too.
    if (compare.exitStatus() != QProcess::NormalExit || compare.exitCode() != 0 || !report.trimmed().isEmpty())
        return ::testing::AssertionFailure() << report.toStdString();
    return ::testing::AssertionSuccess();
}
