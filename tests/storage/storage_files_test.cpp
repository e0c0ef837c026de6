// File and folder services: digests and times against the system's own tools,
// listings against the file system, folder removal, and writes that fail on a
// full disk without touching the old file.
#include "storage_test_helpers.h"
#include "common/testtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using storagetest::readFile;
using storagetest::str;
using storagetest::writeFile;

namespace fs = std::filesystem;

namespace {

// Empty pieces are skipped, so a trailing newline adds no empty entry.
std::vector<std::string> splitLines(const QString &text)
{
    std::vector<std::string> lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(str(line));
    return lines;
}

// Pieces are split at ';' and empty ones are dropped. Trace for "a;;b": start 0 takes "a"; start 2
// finds ';' at 2 and takes nothing; start 3 finds none, so end is 4 and it takes "b"; start 5
// stops the loop. An empty string passes once and yields no masks.
std::vector<std::string> masksOf(const std::string &masks)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= masks.size()) {
        const size_t end = std::min(masks.find(';', start), masks.size());
        if (end > start)
            parts.push_back(masks.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// An empty mask list matches every name. Otherwise any single mask is enough, and FNM_CASEFOLD
// ignores case, so "*.JPG" matches "a.jpg".
bool matches(const std::string &name, const std::vector<std::string> &masks)
{
    if (masks.empty())
        return true;
    for (const std::string &mask : masks) {
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

// The result is the text after the last dot, or empty if there is no dot: ".hidden.jpg" gives
// "jpg", and "noext" gives "".
std::string suffixOf(const std::string &name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The fixture tree: masks in both cases, hidden files and folders, a folder
// whose name has a suffix, links to a folder and to a file.
void makeTree(const QString &root)
{
    // Each file's content is its own relative name. Names with a slash place files inside the sub,
    // deep, sub.jpg and .hiddendir folders.
    for (const char *name : {"a.jpg", "B.JPG", "c.png", "d.txt", "e.Png", "noext", ".hidden.jpg", "sub/x.jpg",
                             "sub/.h.jpg", "sub/deep/y.PNG", "sub.jpg/z.jpg", ".hiddendir/w.jpg"})
        writeFile(root + "/" + name, QByteArray(name));
    // linkdir points to a folder and linkfile.jpg to a file, so the listing and search tests can
    // check how links of each kind are treated.
    fs::create_directory_symlink(str(root + "/sub"), str(root + "/linkdir"));
    fs::create_symlink(str(root + "/a.jpg"), str(root + "/linkfile.jpg"));
}

} // namespace

TEST(Md5, EqualsMd5sum)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    // The texts are an empty string, ASCII, Cyrillic, a character outside the basic plane, and a
    // newline with a backslash. md5sum hashes the file written as UTF-8, so storage.md5 must hash
    // the UTF-8 bytes and print the hex digits in md5sum's case.
    const QString texts[] = {QString(), QStringLiteral("abc"), QString::fromUtf8("Фото «1»"),
                             QString::fromUtf8("\xF0\x9F\x93\xB7 emoji"), QStringLiteral("line\nbreak\\")};
    for (const QString &text : texts) {
        const QString path = dir.path() + "/bytes";
        writeFile(path, text.toUtf8());
        QProcess md5sum;
        md5sum.start(QStringLiteral("md5sum"), {path});
        ASSERT_TRUE(md5sum.waitForFinished(scaledMs(10000)));
        // md5sum prints the digest, a space and then the file name; the first space-separated
        // section is the 32 hex digits.
        const QString expected = QString::fromLatin1(md5sum.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
        ASSERT_EQ(expected.size(), 32);
        EXPECT_EQ(str(storage.md5(text)), str(expected)) << str(text);
    }
}

TEST(GetFileTime, MillisecondsOfTheModificationTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", dir.path()));
    writeFile(dir.path() + "/a.jpg", "x");
    // A fraction of a millisecond is cut off, not rounded.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 123999999}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(dir.path() + "/a.jpg").constData(), times, 0), 0);

    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(dir.path() + "/a.jpg").constData(), &st), 0);
    // Computing the expected value from stat with the same truncating division also checks that
    // the file system kept the nanoseconds.
    const quint64 fromStat = quint64(st.st_mtim.tv_sec) * 1000 + quint64(st.st_mtim.tv_nsec) / 1000000;
    EXPECT_EQ(fromStat, 1700000000123ull);
    EXPECT_EQ(storage.getFileTime(R"(book:\\a.jpg)"), fromStat);

    // For the tag's own folder, getFileTime gives the folder's modification time.
    ASSERT_EQ(stat(QFile::encodeName(dir.path()).constData(), &st), 0);
    EXPECT_EQ(storage.getFileTime(R"(book:\\)"),
              quint64(st.st_mtim.tv_sec) * 1000 + quint64(st.st_mtim.tv_nsec) / 1000000);

    // A missing file gives all 64 bits set, not 0.
    EXPECT_EQ(storage.getFileTime(R"(book:\\missing.jpg)"), ~quint64(0));
}

TEST(DirList, AgreesWithTheFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeTree(dir.path());
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", dir.path()));

    struct Row
    {
        const char *filter;
        bool dirs;
        bool files;
    };
    // The rows cover: both kinds, folders only, files only, a doubled separator with mixed-case
    // masks, masks that also match folder names (sub.jpg, sub), a mask that matches nothing, and
    // neither kind, which must give an empty listing.
    const Row rows[] = {
        {"", true, true},      {"", true, false},     {"", false, true},         {"*.JPG;;*.png", false, true},
        {"*.jpg", true, true}, {"s*", true, true},    {"*.gif", true, true},     {"", false, false},
    };
    for (const Row &row : rows) {
        // Folders first, then by suffix, then by name, both with case; never
        // hidden entries.
        const std::vector<std::string> masks = masksOf(row.filter);
        // The expected listing is built independently. directory_iterator does not descend,
        // is_directory follows links so linkdir counts as a folder, and the masks filter folders
        // as well as files.
        std::vector<fs::directory_entry> entries;
        for (const fs::directory_entry &entry : fs::directory_iterator(str(dir.path()))) {
            const std::string name = entry.path().filename().string();
            const bool isDir = entry.is_directory();
            // Hidden entries are dropped whatever the masks say; the kind check then keeps
            // folders, files or both as the row asks.
            if (name[0] == '.' || !matches(name, masks) || (isDir ? !row.dirs : !row.files))
                continue;
            entries.push_back(entry);
        }
        // Suffixes and names compare in byte order, so uppercase comes first: the suffixes order
        // as JPG, Png, jpg, png.
        std::sort(entries.begin(), entries.end(), [](const fs::directory_entry &a, const fs::directory_entry &b) {
            const std::string na = a.path().filename().string(), nb = b.path().filename().string();
            if (a.is_directory() != b.is_directory())
                return a.is_directory();
            if (suffixOf(na) != suffixOf(nb))
                return suffixOf(na) < suffixOf(nb);
            return na < nb;
        });
        std::string expected;
        for (const fs::directory_entry &entry : entries)
            expected += "\n" + entry.path().filename().string();
        EXPECT_EQ(str(storage.dirList(R"(book:\\)", row.filter, row.dirs, row.files)), expected)
            << "filter " << row.filter << " dirs " << row.dirs << " files " << row.files;
    }

    // One case written out: the files sort by suffix JPG, Png, jpg, jpg, png, and a.jpg comes
    // before linkfile.jpg by name.
    EXPECT_EQ(str(storage.dirList(R"(book:\\)", "*.JPG;;*.png", false, true)),
              "\nB.JPG\ne.Png\na.jpg\nlinkfile.jpg\nc.png");
    // A missing folder gives the empty string.
    EXPECT_EQ(storage.dirList(R"(book:\\missing)", "", true, true), QString());
}

TEST(FindFiles, AgreesWithTheFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeTree(dir.path());
    // No tag is registered, because findFiles is given plain file-system paths here.
    CVGStorage storage;

    for (const char *masks : {"", "*.jpg", "*.PNG;;*.txt", "nothing"}) {
        // Hidden folders and links to folders are not entered; hidden files
        // are not listed; links to files are.
        std::vector<std::string> expected;
        const fs::path root = str(dir.path());
        // disable_recursion_pending keeps the iterator out of .hiddendir. By default the iterator
        // does not follow links to folders, so linkdir is not entered. is_regular_file follows
        // links, so linkfile.jpg is listed.
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (name[0] == '.') {
                if (it->is_directory())
                    it.disable_recursion_pending();
                continue;
            }
            // Masks are matched against the file name, not the path, so "*.jpg" finds sub/x.jpg
            // and sub.jpg/z.jpg.
            if (it->is_regular_file() && matches(name, masksOf(masks)))
                expected.push_back(it->path().string());
        }
        std::sort(expected.begin(), expected.end());

        // Only the set of lines is compared, since both sides are sorted. The raw result must
        // still end each path with a newline.
        const QString result = storage.findFiles(dir.path(), masks);
        EXPECT_TRUE(result.isEmpty() || result.endsWith(QLatin1Char('\n'))) << masks;
        std::vector<std::string> found = splitLines(result);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "masks " << masks;
    }
}

TEST(FindFiles, RelativeNameUnderTheProgramFolder)
{
    // The folder is made beside the test program, so its bare name can only be found relative to
    // the program's folder.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/find-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.path() + "/in/a.txt", "a");
    const QString name = QFileInfo(dir.path()).fileName();
    // If the bare name also existed in the working folder, the search could succeed through that
    // path instead.
    ASSERT_FALSE(QFileInfo(name).isDir()) << "the working folder holds the name too";
    CVGStorage storage;
    // The result is the absolute path, and "*.TXT" matches a.txt regardless of case.
    EXPECT_EQ(str(storage.findFiles(name, "*.TXT")), str(dir.path() + "/in/a.txt\n"));
    EXPECT_EQ(storage.findFiles(name + "/missing", ""), QString());
}

TEST(DirRemove, EmptyParentsGoOnlyBelowTheTagFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The user's folders above the project are empty but for the project.
    const QString project = dir.path() + "/home/user/projects/p1";
    ASSERT_TRUE(QDir().mkpath(project + "/a/b/c"));
    ASSERT_TRUE(QDir().mkpath(project + "/keep/sub"));
    writeFile(project + "/keep/file", "k");
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", project));

    // Removing c also removes b and a once they are empty. It stops at the tag folder, which stays
    // along with everything above it.
    EXPECT_TRUE(storage.dirRemove(R"(book:\\a/b/c)"));
    EXPECT_FALSE(QFileInfo::exists(project + "/a"));
    EXPECT_TRUE(QFileInfo(project).isDir());
    EXPECT_TRUE(QFileInfo(dir.path() + "/home/user/projects").isDir());

    // A parent that holds something else stays.
    EXPECT_TRUE(storage.dirRemove(R"(book:\\keep/sub)"));
    EXPECT_TRUE(QFileInfo(project + "/keep/file").exists());

    // A folder that is not empty is refused and nothing goes.
    EXPECT_FALSE(storage.dirRemove(R"(book:\\keep)"));
    EXPECT_TRUE(QFileInfo(project + "/keep").isDir());
    EXPECT_FALSE(storage.dirRemove(R"(book:\\missing)"));

    // A path under no tag removes its own folder only.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/plain/only/child"));
    EXPECT_TRUE(storage.dirRemove(dir.path() + "/plain/only/child"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/plain/only").isDir());
}

TEST(DirRemove, EmptyTagFolderItselfStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/layouts/sub"));
    CVGStorage storage;
    // After sub goes, the tag folder stays even though it is now empty.
    ASSERT_TRUE(storage.addPathInEncoder(R"(layouts:\\)", dir.path() + "/layouts"));
    EXPECT_TRUE(storage.dirRemove(R"(layouts:\\sub)"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/layouts").isDir());
}

namespace {

// Writes that run out of room: each must answer false and leave the old file
// byte for byte, and no temporary file behind.
void expectFailedWritesKeepTheOldFile(CVGStorage &storage, const QString &folder)
{
    const QString path = folder + "/book.folio";
    // The old content is 20 copies of a short XML line, far below 64 KiB, while big has 200 Ki
    // characters, more than the room either test leaves.
    const QByteArray old = QByteArray("<?xml version=\"1.0\"?><STAGE/>").repeated(20);
    writeFile(path, old);
    const QString big(200 * 1024, QLatin1Char('x'));

    EXPECT_FALSE(storage.fileWrite(path, big));
    EXPECT_EQ(readFile(path), old);
    EXPECT_FALSE(storage.fileWriteEncode(path, big));
    EXPECT_EQ(readFile(path), old);
    EXPECT_FALSE(storage.writeProject(path, big));
    EXPECT_EQ(readFile(path), old);
    // QDir::Hidden also lists dot-named files, so any temporary file left next to the target would
    // show here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"book.folio"});

    // Appending cannot keep the old file whole, but must not report success.
    EXPECT_FALSE(storage.fileWrite(path, big, true));
    EXPECT_TRUE(readFile(path).startsWith(old));
}

} // namespace

namespace {

// A 64 KiB tmpfs at `mountPoint` for as long as it lives (root only).
class SmallFileSystem
{
public:
    // mount runs as a child process. Success needs a normal exit with code 0 within the scaled
    // timeout, and stderr is kept for the skip message.
    explicit SmallFileSystem(const QString &mountPoint)
        : m_mountPoint(mountPoint)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint});
        m_mounted = mount.waitForFinished(scaledMs(10000)) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
        m_error = mount.readAllStandardError().toStdString();
    }
    ~SmallFileSystem()
    {
        // Only a mount this object made is undone; if the mount failed, the folder is left as an
        // ordinary folder.
        if (!m_mounted)
            return;
        QProcess umount;
        umount.start(QStringLiteral("umount"), {m_mountPoint});
        umount.waitForFinished(scaledMs(10000));
    }
    bool mounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
    std::string m_error;
};

// A file-size limit for the process for as long as it lives; past it write()
// fails with EFBIG instead of the process being killed.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        // SIGXFSZ is ignored before the limit is lowered, so a write past the limit cannot raise
        // it and kill the process in between.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_saved;
        // Only the soft limit changes; the hard limit keeps its saved value.
        limited.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The destructor restores the limit first and then the handler, the reverse of the order
        // used in the constructor.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    bool ok() const { return m_ok; }

private:
    struct rlimit m_saved = {};
    void (*m_savedHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

TEST(FileWrite, FullFileSystemKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mountPoint = dir.path() + "/small";
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    SmallFileSystem small(mountPoint);
    // The test is skipped, not failed, when the mount is refused, which happens without root.
    if (!small.mounted())
        GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (needs root): " << small.error();

    CVGStorage storage;
    expectFailedWritesKeepTheOldFile(storage, mountPoint);
}

TEST(FileWrite, FileSizeLimitKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    // The limit covers every file the process writes, and it lasts until the end of the test.
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.ok());
    expectFailedWritesKeepTheOldFile(storage, dir.path());
}

TEST(FileWrite, MissingFolderOrUnwritableTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    // Neither overwriting nor appending creates a missing parent folder; both return false.
    EXPECT_FALSE(storage.fileWrite(dir.path() + "/missing/a.txt", "a"));
    EXPECT_FALSE(storage.fileWrite(dir.path() + "/missing/a.txt", "a", true));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing"));
    // A folder in place of the file.
    EXPECT_FALSE(storage.fileWrite(dir.path(), "a"));
    EXPECT_FALSE(storage.writeProject(dir.path(), "a"));
}
