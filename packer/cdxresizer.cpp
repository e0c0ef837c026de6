#include "cdxresizer.h"

#include "cdximage.h"
#include "cdxstorage.h"
#include "cdxworkqueue.h"
#include "imagelib/imagelib.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const int kJpegQuality = 99;

} // namespace

CDXResizer::CDXResizer(CDXImage *img, CDXStorage *storage)
    : _img(img)
    , m_tmpFolder(storage->folder(kTmpFolderName))
    , m_storage(storage)
{
}

CDXResizer::~CDXResizer()
{
    if (m_output)
        m_output->Free();
    if (!m_staged.isEmpty())
        QFile::remove(m_staged);
}

void CDXResizer::setStagingName(const QString &name)
{
    m_stagingName = name;
}

void CDXResizer::setOtherUses(const QVector<Use> &uses)
{
    m_otherUses = uses;
}

void CDXResizer::setTakenNames(const QSet<QString> *names)
{
    m_takenNames = names;
}

QString CDXResizer::newFileName() const
{
    return m_newFileName;
}

QString CDXResizer::errorText() const
{
    return m_errorText;
}

QString CDXResizer::outputName(const QString &relative, const QString &ext)
{
    static const QRegularExpression kSuffix(QStringLiteral("\\.[A-Za-z]{1,4}"));
    QString name = relative;
    name.remove(kSuffix);
    return name + ext;
}

QString CDXResizer::uniqueName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name))
        return name;
    const int dot = name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + '_' + QString::number(n) + ext;
        if (!taken.contains(candidate))
            return candidate;
    }
}

int CDXResizer::targetMetric(const QVector<Use> &uses, int srcWidth, int srcHeight, int &dpi)
{
    const int full = qMax(srcWidth, srcHeight);
    int best = -1;
    dpi = 0;
    for (const Use &use : uses) {
        int metric = qMax(use.widthPx, use.heightPx);
        if (metric == 0 || use.widthPx > srcWidth || use.heightPx > srcHeight)
            metric = full;
        if (metric > best) {
            best = metric;
            dpi = use.dpi;
        }
    }
    // Decoding at the source's own size is the same as decoding at full size.
    return best == full ? 0 : qMax(best, 0);
}

namespace {

// The memory stream the encoder writes into: room for the raw pixels.
uint64_t outputBytes(int width, int height, bool alpha)
{
    return (alpha ? 4 : 3) * uint64_t(width) * uint64_t(height);
}

} // namespace

uint64_t CDXResizer::encodeBytes(int width, int height, bool alpha)
{
    // The output stream, and the encoder's rows (well under 256 bytes a column).
    return outputBytes(width, height, alpha) + 256 * uint64_t(width) + (uint64_t(64) << 10);
}

bool CDXResizer::resize()
{
    return encode() && write();
}

bool CDXResizer::encode()
{
    // A run stopped to give its memory to an older photo starts again.
    if (m_output) {
        m_output->Free();
        m_output.reset();
    }
    qDebug() << "CDXResizer::resize: start";
    qDebug() << "CDXResizer::resize: _img->width" << _img->width;
    qDebug() << "CDXResizer::resize: _img->height" << _img->height;
    qDebug() << "CDXResizer::resize: _img->widthPx" << _img->widthPx;
    qDebug() << "CDXResizer::resize: _img->heightPx" << _img->heightPx;

    QtStdFileInput input;
    input.Open(_img->source);
    if (!input.IsInited()) {
        qDebug() << "CDXResizer::resize: file read error" << _img->source;
        return false;
    }
    qDebug() << "CDXResizer::resize: open file" << _img->source;

    QVector<Use> uses;
    uses.append(Use{_img->widthPx, _img->heightPx, _img->dpi});
    uses += m_otherUses;
    qDebug() << "CDXResizer::resize: metric" << qMax(_img->widthPx, _img->heightPx);

    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int srcWidth = 0, srcHeight = 0;
    _VG_IM_COLOR srcLayout = VG_IM_NONE;
    if (!getStreamParams(&input, format, srcWidth, srcHeight, srcLayout, nullptr))
        srcWidth = srcHeight = 0;
    int dpi = _img->dpi;
    const int metric = targetMetric(uses, srcWidth, srcHeight, dpi);
    qDebug() << "CDXResizer::resize: srcWidth =" << srcWidth << "srcHeight =" << srcHeight
             << "metric =" << metric;

    // All the photo's buffers are reserved before the first: a photo that
    // has started is never stopped to make room, so it is decoded once.
    uint64_t need = 0;
    int needWidth = 0, needHeight = 0;
    _VG_IM_COLOR needLayout = VG_IM_NONE;
    if (getStreamDecodeBytes(&input, metric, VG_IM_NONE, false, need, needWidth, needHeight, needLayout)) {
        need += encodeBytes(needWidth, needHeight, getAlphaPresentFromColor(needLayout));
        if (!CDXWorkQueue::reserveWhole(qint64(need)))
            return false;
    }

    lvgptr_2 decoded;  // its planes are freed on every way out
    int outWidth = 0, outHeight = 0;
    _VG_IM_COLOR outLayout = VG_IM_NONE;
    if (!decodeStream(&input, format, srcWidth, srcHeight, srcLayout, decoded, outWidth, outHeight, outLayout,
                      nullptr, metric, VG_IM_NONE, false)) {
        qDebug() << "CDXResizer::resize: file decode error" << _img->source << getLibVgErrorStr();
        return false;
    }
    qDebug() << "CDXResizer::resize: decode file" << _img->source;

    // Alpha, or alpha with a separate mask plane, must survive: PNG. The mask
    // plane is not part of the printed photo.
    const bool alpha = getAlphaPresentFromColor(outLayout);
    if (outLayout == VG_IM_BGRA_MASK)
        outLayout = VG_IM_BGRA;
    m_ext = alpha ? QStringLiteral(".png") : QStringLiteral(".jpg");
    const _VG_IM_FMT outFormat = alpha ? VG_FMT_PNG : VG_FMT_JPEG;
    qDebug() << "CDXResizer::resize: outFileExt" << m_ext;

    m_output.reset(new CVGMemBuffOutput);
    m_output->Open(outputBytes(outWidth, outHeight, alpha));
    if (!m_output->IsInited()) {
        qDebug() << "CDXResizer::resize: open stream error" << _img->source;
        return false;
    }
    qDebug() << "CDXResizer::resize: open stream" << _img->source;

    _VG_IM_COLOR written = VG_IM_NONE;
    if (!encodeStream(decoded, outWidth, outHeight, outLayout, m_output.get(), outFormat, written, nullptr,
                      kJpegQuality, dpi)) {
        qDebug() << "CDXResizer::resize: encode stream error" << _img->source << getLibVgErrorStr();
        return false;
    }
    qDebug() << "CDXResizer::resize: encode stream" << _img->source;
    m_output->Position(m_length);
    return stage();
}

bool CDXResizer::stage()
{
    // Written here, on the encoding thread, so that neither the bytes nor
    // their writing wait for the walker; write() only gives the file its name.
    m_staged = m_tmpFolder + m_stagingName;
    QFile file(m_staged);
    // Unbuffered: a write that fails says why (see writeWhole()).
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        && writeWhole(&file, reinterpret_cast<const char *>(m_output->Data()), qint64(m_length));
    const QString why = file.errorString();
    file.close();
    m_output->Free();
    m_output.reset();
    if (!written || m_length == 0) {
        qDebug() << "CDXResizer::resize: write file error" << m_staged << why;
        if (m_length != 0)
            m_errorText = QStringLiteral("cannot write into the work folder \"%1\": %2").arg(m_tmpFolder, why);
        return false;
    }
    return true;
}

bool CDXResizer::write()
{
    if (m_staged.isEmpty())
        return false;
    const QString projectFolder = m_storage->folder(kBookTag);
    QString relative = _img->source;
    if (relative.startsWith(projectFolder))
        relative = relative.mid(projectFolder.size());
    QString name = outputName(relative, m_ext);
    if (m_takenNames)
        name = uniqueName(name, *m_takenNames);

    if (!CDXStorage::isPlainFileName(name)) {
        qDebug() << "CDXResizer::resize: open file error" << name;
        return false;
    }
    qDebug() << "CDXResizer::resize: open file" << name;
    // rename() replaces an earlier file of that name, as writing it anew would.
    if (std::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_tmpFolder + name).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        qDebug() << "CDXResizer::resize: write file error" << name << why;
        m_errorText = QStringLiteral("cannot write into the work folder \"%1\": %2").arg(m_tmpFolder, why);
        return false;
    }
    m_staged.clear();
    qDebug() << "CDXResizer::resize: write file" << name;
    m_newFileName = name;
    return true;
}
