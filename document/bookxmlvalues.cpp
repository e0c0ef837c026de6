#include "bookxmlvalues_p.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace bookxml {

double readNumber(const QString &value)
{
    bool ok = false;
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
    return normalizeAngle(-double(f));
}

int roundHalfUp(double x)
{
    if (std::isnan(x))
        return 0;
    const double r = std::floor(x + 0.5);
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

bool isPlainGuid(const QString &value)
{
    if (value.isEmpty() || value.size() > kMaxGuid)
        return false;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '{'
            || u == '}' || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace bookxml
