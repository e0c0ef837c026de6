/*
 * Converts book XML attribute text to and from numbers, angles, colours, content kinds, alignments
 * and keys. Each read stays within the header's limits, so malformed text gives 0 or a default
 * rather than an error. readAngle builds on normalizeAngle, byteValue on roundHalfUp, and
 * textSizePoints on readInt.
 */
#include "bookxmlvalues_p.h"

#include <storage/cvgstorage.h>

#include <QCryptographicHash>
#include <QtGlobal>

#include <cmath>
#include <limits>

namespace bookxml {

double readNumber(const QString &value)
{
    bool ok = false;
    // The value carries float precision, not double.
    const double v = double(value.toFloat(&ok));
    if (!ok || !std::isfinite(v) || std::fabs(v) > kMaxLength)
        return 0.0;
    return v;
}

int readInt(const QString &value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    return ok ? v : 0;
}

int readHex(const QString &value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 16);
    return ok ? v : 0;
}

double normalizeAngle(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    // The tolerance is relative to |a|, capped at 360, so a value a few ulps from 360 still maps
    // to 0.
    const double t = 1e-12 * std::min(std::fabs(a), 360.0);
    double r;
    if (std::fabs(a - 360.0) <= t)
        r = 0.0;
    else if (a == 0.0)
        r = a;
    else if (a > 0.0 && a < 360.0)
        r = a;
    else if (std::fabs(a + 360.0) <= t || (a > -360.0 && a < 0.0))
        r = a + 360.0;
    else {
        double ip;
        // Larger magnitudes keep their fractional turn: 725 gives 5, and -370 gives -10, then 350.
        r = std::modf(a / 360.0, &ip) * 360.0;
        if (r < 0.0)
            r += 360.0;
    }
    // No negative zero: it would be written as "-0.00".
    return r + 0.0;
}

double readAngle(const QString &value)
{
    bool ok = false;
    const float f = value.toFloat(&ok);
    if (!ok || !std::isfinite(f))
        return 0.0;
    // Stored angles are negated, so a stored 30 reads as 330.
    return normalizeAngle(-double(f));
}

int roundHalfUp(double x)
{
    if (std::isnan(x))
        return 0;
    // floor(x + 0.5) rounds halves upward also below zero: 2.5 gives 3, -2.5 gives -2.
    const double r = std::floor(x + 0.5);
    // Results beyond int's range are clamped to its ends.
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

int byteValue(double x)
{
    return roundHalfUp(x * 255.0);
}

int capFontSize(int points)
{
    return std::min(points, kMaxFontSize);
}

int kindOfType(const QString &word)
{
    if (word == QLatin1String("image"))
        return 1;
    if (word == QLatin1String("text"))
        return 2;
    if (word == QLatin1String("makeup"))
        return 3;
    if (word == QLatin1String("clipart"))
        return 4;
    if (word == QLatin1String("gadget"))
        return 5;
    return 0;
}

QString typeOfKind(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("image");
    case 2: return QStringLiteral("text");
    case 3: return QStringLiteral("makeup");
    case 4: return QStringLiteral("clipart");
    case 5: return QStringLiteral("gadget");
    default: return QString();
    }
}

int mirrorOfFlip(const QString &value)
{
    if (value == QLatin1String("Y"))
        return 1;
    if (value == QLatin1String("X"))
        return 2;
    if (value == QLatin1String("XY") || value == QLatin1String("YX"))
        return 3;
    return -1;
}

QColor opaqueColor(int rgb)
{
    // Only the low 24 bits count, and alpha is always 255.
    return QColor(qRed(QRgb(rgb)), qGreen(QRgb(rgb)), qBlue(QRgb(rgb)), 255);
}

int alignOf(const QString &value)
{
    if (value.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0)
        return 132;
    if (value.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
        return 2;
    return 1;  // "left", absent or anything else
}

bool isColourParam(const QString &name)
{
    return name == QLatin1String("screen_text_R") || name == QLatin1String("screen_text_G")
        || name == QLatin1String("screen_text_B");
}

quint32 withComponent(quint32 rgb, const QString &name, int value)
{
    const quint32 v = quint32(value) & 0xFF;
    // The last letter picks the component; any letter other than R or G replaces blue. The value
    // keeps its low 8 bits, so 300 gives 44.
    switch (name.at(name.size() - 1).unicode()) {
    case 'R': return (rgb & 0x00FFFF) | (v << 16);
    case 'G': return (rgb & 0xFF00FF) | (v << 8);
    default: return (rgb & 0xFFFF00) | v;
    }
}

const QString &defaultGadgetFont()
{
    static const QString font = QStringLiteral("style:\\\\../../shared/fonts/arial.ttf");
    return font;
}

int textSizePoints(const QString &sizePt, const QString &size, int pageDpi)
{
    if (!sizePt.isEmpty())
        return readInt(sizePt);
    // The legacy size is converted and truncated: 20 gives 7.
    int v = int(readInt(size) * kMmPerPoint);
    // At 300 dpi, results under 16 scale by 0.8 and the rest by 0.75, truncated: 7 gives 5, 40
    // gives 30.
    if (pageDpi == 300)
        v = v < 16 ? int(v * 0.8) : int(v * 0.75);
    return v;
}

bool isPlainGuid(const QString &value)
{
    if (value.isEmpty() || value.size() > kMaxGuid)
        return false;
    // Any character outside the listed set refuses the whole value.
    for (const QChar c : value) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '{'
            || u == '}' || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QByteArray generatedUseKey(CVGStorage *storage, const QString &key, const QString &src)
{
    // A given key, or a src without the case-sensitive prefix, yields a null array.
    if (!key.isEmpty() || !src.contains(QLatin1String("style:\\\\")))
        return QByteArray();
    // Without storage, the encoded src itself is hashed.
    const QString decoded = storage ? storage->pathDecode(src) : src;
    return QCryptographicHash::hash(decoded.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

} // namespace bookxml
