/*
 * Builds packer inputs and runs the packer for the packer tests. Items made by photo, maskRegion
 * and textRegion are grouped into Pages; bookXml turns those into a project document, and
 * writeProject stores it, optionally through projectfile::encodeProject. runPacker starts the
 * packer from PB_BIN_DIR, optionally under a wrapper, and polls it while xdotool dismisses error
 * boxes; runPackerMeasured reuses it under /usr/bin/time -v to read the peak resident size. The
 * other helpers call unzip and the python3 scripts through runTool, read and write files, and
 * derive a project's work folder path.
 */
#include "testpaths.h"
#include "packer_helpers.h"

#include "common/projecttransform.h"
#include "common/testtime.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace packertest {

namespace {

QString mm(double v)
{
    // Three decimals, as the other attributes are written: 7.5 gives "7.500".
    return QString::asprintf("%.3f", v);
}

QString imageLine(const QString &indent, const Item &item)
{
    // src is HTML-escaped, so a name with "&" or a quote still yields a well-formed attribute;
    // every image shares one guid.
    return indent
        + QStringLiteral("<IMAGE guid=\"{11111111-2222-3333-4444-555555555555}\" _hashUse=\"\" left=\"0.000\" "
                         "top=\"0.000\" width=\"%1\" height=\"%2\" angle=\"0.00\" flip=\"\" mirr=\"0\" opaq=\"255\" "
                         "r=\"255\" g=\"255\" b=\"255\" sw=\"0\" sh=\"0\" src=\"%3\"/>\n")
              .arg(mm(item.widthMm), mm(item.heightMm), item.src.toHtmlEscaped());
}

QString regionStart(const QString &type)
{
    // Each region gets the same guid and geometry; only the type differs.
    return QStringLiteral("      <REGION guid=\"{AAAAAAAA-0000-0000-0000-000000000001}\" type=\"%1\" name=\"\" "
                          "left=\"10.000\" top=\"10.000\" width=\"100.000\" height=\"80.000\" angle=\"0.00\" "
                          "opaq=\"255\" r=\"255\" g=\"255\" b=\"255\" locks=\"\" badSize=\"0\">\n")
        .arg(type);
}

} // namespace

Item photo(const QString &src, double widthMm, double heightMm)
{
    Item item;
    // regionType stays empty, which bookXml writes as type "image".
    item.kind = Item::PhotoRegion;
    item.src = src;
    item.widthMm = widthMm;
    item.heightMm = heightMm;
    return item;
}

Item maskRegion(const QString &photoSrc, const QString &maskSrc, double widthMm, double heightMm)
{
    Item item = photo(photoSrc, widthMm, heightMm);
    item.kind = Item::MaskRegion;
    // bookXml writes this text field as the MASK element's src, escaped.
    item.text = maskSrc;  // the MASK's src
    return item;
}

Item textRegion(const QString &text)
{
    Item item;
    item.kind = Item::TextRegion;
    item.text = text;
    return item;
}

QString bookXml(const QVector<Page> &pages)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\" r=\"0.000\">\n");
    int n = 0;
    for (const Page &page : pages) {
        ++n;
        // A null dpi leaves the attribute out of the PAGE element.
        const QString dpi = page.dpi.isNull() ? QString() : QStringLiteral(" dpi=\"%1\"").arg(page.dpi);
        // %1 is used twice, so the guid and the name both carry the page number, which starts at
        // 1.
        xml += QStringLiteral("    <PAGE guid=\"{PAGE-%1}\" width=\"210.000\" height=\"297.000\"%2 bgcolor=\"FFFFFF\" "
                              "lock=\"0\" pageDragLock=\"0\" view=\"2\" shade=\"0\" side1=\"5.000\" side2=\"5.000\" "
                              "side3=\"5.000\" side4=\"5.000\"   name=\"page %1\">\n")
                   .arg(n)
                   .arg(dpi);
        for (const Item &item : page.items) {
            switch (item.kind) {
            case Item::PageImage:
                xml += imageLine(QStringLiteral("      "), item);
                break;
            case Item::PhotoRegion:
                // An empty regionType falls back to "image".
                xml += regionStart(item.regionType.isEmpty() ? QStringLiteral("image") : item.regionType);
                xml += imageLine(QStringLiteral("         "), item);
                xml += QStringLiteral("      </REGION>\n");
                break;
            case Item::MaskRegion:
                xml += regionStart(QStringLiteral("image"));
                xml += imageLine(QStringLiteral("         "), item);
                xml += QStringLiteral("         <MASK guid=\"{MASK-1}\" _hashUse=\"\" src=\"%1\" padding-left=\"0.0\" "
                                      "padding-top=\"0.0\" padding-right=\"0.0\" padding-bottom=\"0.0\" sw=\"0\" "
                                      "sh=\"0\"/>\n")
                           .arg(item.text.toHtmlEscaped());
                xml += QStringLiteral("      </REGION>\n");
                break;
            case Item::TextRegion:
                xml += regionStart(QStringLiteral("text"));
                xml += QStringLiteral("         <TEXT font=\"style:\\\\fonts\\arial.ttf\" size_pt=\"12\" align=\"left\" "
                                      "color=\"000000\" vector=\"0\"><![CDATA[%1]]></TEXT>\n")
                           .arg(item.text);
                xml += QStringLiteral("      </REGION>\n");
                break;
            }
        }
        xml += QStringLiteral("    </PAGE>\n");
    }
    xml += QStringLiteral("</STAGE>");
    return xml;
}

bool writeProject(const QString &path, const QString &xml, bool transformed)
{
    // With transformed false the file is the plain UTF-8 text, as the hostile projects are
    // written.
    return writeAll(path, transformed ? projectfile::encodeProject(xml) : xml.toUtf8());
}

bool haveDisplay()
{
    // Both are needed: a non-empty DISPLAY and xdotool at /usr/bin; tests that must dismiss an
    // error box skip otherwise.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists(QStringLiteral("/usr/bin/xdotool"));
}

int runTool(const QString &program, const QStringList &args, QByteArray *out, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    // On timeout the child is killed and waited for before returning -1; a crash also gives -1, so
    // callers only compare with 0.
    if (!p.waitForFinished(scaledMs(timeoutMs))) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {

// Dismisses every error box the packer shows; true when one was found.
bool closeErrorBoxes()
{
    QByteArray ids;
    // Window names must equal the box title exactly; a non-zero exit from the search is taken as
    // no box.
    if (runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Ошибка!$")},
                &ids, 5000) != 0)
        return false;
    bool seen = false;
    // One window id per line; the blank line after the last newline is skipped.
    for (const QByteArray &id : ids.split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        seen = true;
        // Focus first, then Return on that window to accept the box.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::fromLatin1(id.trimmed())}, nullptr, 5000);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), QString::fromLatin1(id.trimmed()),
                                            QStringLiteral("Return")},
                nullptr, 5000);
    }
    return seen;
}

} // namespace

RunResult runPacker(const QStringList &args, int timeoutMs, bool closeErrorBox, bool *boxSeen,
                    const QStringList &extraEnv, const QStringList &wrapper)
{
    RunResult result;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test program runs offscreen; the packer gets the real display when there is one.
    if (haveDisplay())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each setting is "NAME=value", split at the first "=": "A=b=c" sets A to "b=c".
    for (const QString &setting : extraEnv)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    p.setProcessEnvironment(env);
    const QString packer = QStringLiteral(PB_BIN_DIR "/packer");
    // The wrapper's first entry is the program and the rest its arguments, so {"/usr/bin/time",
    // "-v"} runs time -v packer args.
    if (wrapper.isEmpty())
        p.start(packer, args);
    else
        p.start(wrapper.first(), wrapper.mid(1) + QStringList{packer} + args);
    // A packer that does not start returns the default result, with no output read.
    if (!p.waitForStarted(scaledMs(10000)))
        return result;
    QElapsedTimer timer;
    timer.start();
    bool seen = false;
    // Polls every 200 ms while boxes must be dismissed, otherwise every second; each poll also
    // checks the timeout.
    while (!p.waitForFinished(closeErrorBox ? 200 : 1000)) {
        if (closeErrorBox && closeErrorBoxes())
            seen = true;
        // The timeout can be passed by up to one poll interval; on timeout only stderr is kept and
        // boxSeen is not written.
        if (timer.elapsed() > scaledMs(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            result.err = QString::fromUtf8(p.readAllStandardError());
            return result;
        }
    }
    if (boxSeen)
        *boxSeen = seen;
    // finished is true only for a normal exit, so a crash fails the callers' ASSERT_TRUE on it.
    result.finished = p.exitStatus() == QProcess::NormalExit;
    result.exitCode = p.exitCode();
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = QString::fromUtf8(p.readAllStandardError());
    return result;
}

RunResult runPackerMeasured(const QStringList &args, long *peakKb, bool closeErrorBox, bool *boxSeen)
{
    // time -v writes its report to stderr after the packer's own output, so the last occurrence of
    // the key is used.
    const RunResult r = runPacker(args, 120000, closeErrorBox, boxSeen, {}, {QStringLiteral("/usr/bin/time"), QStringLiteral("-v")});
    *peakKb = -1;
    const QString key = QStringLiteral("Maximum resident set size (kbytes):");
    const int at = r.err.lastIndexOf(key);
    if (at >= 0)
        *peakKb = r.err.mid(at + key.size()).section('\n', 0, 0).trimmed().toLong();
    return r;
}

QStringList zipEntries(const QString &zip)
{
    QByteArray out;
    // -Z1 lists one name per line; sorting lets callers compare with an expected list whatever the
    // archive's order, and a failing unzip gives an empty list.
    if (runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}, &out) != 0)
        return {};
    QStringList names = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

bool zipTestOk(const QString &zip)
{
    // -tq checks every entry quietly; only the exit code counts.
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}) == 0;
}

QByteArray zipEntry(const QString &zip, const QString &name)
{
    QByteArray out;
    // The exit code is ignored; only what unzip prints on stdout is returned.
    runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name}, &out);
    return out;
}

bool sameBookButSrc(const QString &xml, const QByteArray &packed, QStringList *srcChanges, QString *why)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.xml"));
    const QString b = dir.filePath(QStringLiteral("b.xml"));
    // The packed project is decoded first, so both files hold plain XML for the script.
    if (!writeAll(a, xml.toUtf8()) || !writeAll(b, projectfile::decodeProject(packed).toUtf8()))
        return false;
    QByteArray out;
    const int rc = runTool(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/tools/compare_book.py"), a, b}, &out);
    // Lines "src<TAB>old<TAB>new" become photo name changes; every other line is appended to why
    // without a separator. The result itself depends only on the script's exit code.
    for (const QString &line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 3 && parts.at(0) == QLatin1String("src")) {
            if (srcChanges)
                srcChanges->append(parts.at(1) + QStringLiteral(" -> ") + parts.at(2));
        } else if (why) {
            *why += line;
        }
    }
    return rc == 0;
}

bool makePhotos(const QString &folder, const QStringList &photos)
{
    // Each spec is passed as its own argument, such as "a.jpg:rgb:64:48".
    QStringList args{QStringLiteral(PB_SOURCE_DIR "/tests/packer/make_photos.py"), folder};
    args += photos;
    return runTool(QStringLiteral(PB_PYTHON3), args) == 0;
}

QString workFolderFor(const QString &projectPath, const QString &programDir)
{
    // The folder is named by the lowercase hex MD5 of the UTF-8 project path, under programDir's
    // _temp folder.
    return programDir + QStringLiteral("/_temp/")
        + QString::fromLatin1(QCryptographicHash::hash(projectPath.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncates any existing file; true only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace packertest
