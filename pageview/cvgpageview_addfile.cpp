// CVGPageView: bringing an image file into the project folder as a CDCTMIP
// container under a fresh GUID name ("book:\\" and 32 hex digits): a JPEG
// keeps its own bytes at full size beside one 1024-pixel level, a PNG is
// decoded (with its ".pna" mask when asked) and stored with PNG payloads, a
// CDCTMIP file is copied as it is. The copy is written under a temporary
// name and renamed when complete, so the project folder never holds a
// partial photo under a real name. Runs on the calling (GUI) thread and
// touches nothing of the scene.
#include "cvgpageview.h"

#include "cvgpageview_p.h"

#include <imagelib/cdctmip.h>
#include <imagelib/vgformat.h>
#include <imagelib/vgpixel.h>
#include <imagelib/vgstream.h>
#include <storage/cvgstorage.h>

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

namespace {

// Larger PNGs are refused before they are decoded whole (4 bytes a pixel).
constexpr qint64 kMaxPngPixels = 250000000;

const QString kBookTag = QStringLiteral("book:\\\\");

// `"` and `&` would end or garble the attribute text of the metadata; every
// other character (ordinary paths) stays byte for byte.
QByteArray escapedForMeta(const QString &text)
{
    QByteArray out;
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

} // namespace

QByteArray CVGPageView::useDigest(const QString &path)
{
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

bool CVGPageView::addFileToBook(const QString &fileName, QString &bookFileName, QString &hashUse)
{
    CopyRequest request;
    request.acceptContainer = true;
    request.lookForMask = true;
    CopyResult result;
    const bool ok = copyIntoBook(fileName, request, &result);
    if (result.digestMade)
        hashUse = QString::fromLatin1(result.digest);
    bookFileName = ok ? result.bookPath : QString();
    return ok;
}

bool CVGPageView::copyIntoBook(const QString &fileName, const CopyRequest &request, CopyResult *result)
{
    const QString guid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    const QString virtualPath = kBookTag + guid;
    const QString target = storage ? storage->pathDecode(virtualPath) : QString();
    const QString partial = target + QStringLiteral(".part");
    result->realPath = target;

    QtStdFileInput input;
    QtStdFileInput maskInput;
    QtStdFileOutput output;
    lvgptr_2 image;
    lvgptr_2 mask;
    auto fail = [&](const char *why) {
        input.engine.close();
        maskInput.engine.close();
        output.engine.close();
        image.reset();
        mask.reset();
        if (!target.isEmpty()) {
            QFile::remove(partial);
            QFile::remove(target);
        }
        qCWarning(lcPageView) << "adding" << fileName << "to the book failed:" << why;
        return false;
    };

    QString untagged = virtualPath;
    untagged.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a "book:\\" folder the name would resolve against the working folder.
    if (target.isEmpty() || target == untagged)
        return fail("no project folder");
    if (input.Open(fileName) != 0)
        return fail("the file cannot be opened");
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int width = 0, height = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    if (!getStreamParams(&input, format, width, height, layout, nullptr))
        return fail(getLibVgErrorStr());
    const bool taken = format == VG_FMT_JPEG || format == VG_FMT_PNG
                       || (format == VG_FMT_CDCTMIP && request.acceptContainer);
    if (!taken)
        return fail("not a JPEG, PNG or accepted container");
    result->width = width;
    result->height = height;
    result->digest = useDigest(fileName);
    result->digestMade = true;

    CCDCTData meta;
    const QByteArray text = "src=\"" + escapedForMeta(fileName) + "\" hashUse=\"" + result->digest + "\"";
    meta.str_1(text.constData());

    if (format == VG_FMT_JPEG) {
        if (output.Open(partial) != 0)
            return fail("the copy cannot be written");
        if (!convertStreamJpegToStreamCDCTMIP(&input, width, height, layout, &output, &meta, 98, 1024, 1024, 1, 1,
                                              true))
            return fail(getLibVgErrorStr());
    } else if (format == VG_FMT_PNG) {
        if (qint64(width) * qint64(height) > kMaxPngPixels)
            return fail("the picture is larger than 250 megapixels");
        _VG_IM_FMT f = VG_FMT_UNKNOWN;
        int sw = 0, sh = 0, w = 0, h = 0;
        _VG_IM_COLOR sl = VG_IM_NONE, l = VG_IM_NONE;
        if (!decodeStream(&input, f, sw, sh, sl, image, w, h, l, nullptr, 0, VG_IM_NONE, false))
            return fail(getLibVgErrorStr());
        if (l == VG_IM_BGRA && request.lookForMask) {
            const QString maskPath = fileName.left(fileName.size() - 3) + QStringLiteral("pna");
            if (storage->fileExists(maskPath)) {
                if (maskInput.Open(storage->pathDecode(maskPath)) != 0)
                    return fail("the mask cannot be opened");
                _VG_IM_FMT mf = VG_FMT_UNKNOWN;
                int msw = 0, msh = 0, mw = 0, mh = 0;
                _VG_IM_COLOR msl = VG_IM_NONE, ml = VG_IM_NONE;
                if (!decodeStream(&maskInput, mf, msw, msh, msl, mask, mw, mh, ml, nullptr, 0, VG_IM_GRAY, false)
                    || ml != VG_IM_GRAY)
                    return fail("the mask cannot be decoded");
                if (mw != w || mh != h) {
                    lvgptr_2 resized;
                    if (!resizeImage(mask, mw, mh, VG_IM_GRAY, resized, w, h, false))
                        return fail(getLibVgErrorStr());
                    mask = std::move(resized);
                }
                image.ext = mask.data;
                image.extSize = mask.dataSize;
                mask.data = nullptr;
                mask.dataSize = 0;
                l = VG_IM_BGRA_MASK;
            }
        }
        if (output.Open(partial) != 0)
            return fail("the copy cannot be written");
        _VG_IM_COLOR stored = l;
        if (!encodeStreamCDCTMIP(image, w, h, l, &output, stored, &meta, 98, 1024, 1024, 1, 1, false,
                                 CDCT_COMPRESS_PNG))
            return fail(getLibVgErrorStr());
    } else {
        input.engine.close();
        QFile::remove(partial);
        if (!QFile::copy(fileName, partial))
            return fail("the container cannot be copied");
    }
    input.engine.close();
    maskInput.engine.close();
    output.engine.close();
    image.reset();
    if (!QFile::rename(partial, target))
        return fail("the copy cannot be given its name");
    result->bookPath = kBookTag + guid;
    return true;
}
