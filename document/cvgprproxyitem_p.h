// Private to the preview node's files (cvgprproxyitem*.cpp): one view of
// either of a node's two pictures, so that the source and the content share
// their setting, loading and readiness code, and the comparisons the
// geometry setters use.
#ifndef CVGPRPROXYITEM_P_H
#define CVGPRPROXYITEM_P_H

#include "cvgprproxyitem.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <climits>
#include <cmath>

struct CVGPRProxyItem::PictureSlot
{
    CVGTexture *&texture;
    int &state;
    bool &changed;
    QString &path;      // decoded: the file that is opened
    QString &encoded;   // tagged
    QString &webCache;  // the local copy a download fills (style pictures)
    bool &isStyle;
    bool content;
};

namespace previewnode {

// The style tag, two backslashes included.
inline const QString &styleTag()
{
    static const QString tag = QStringLiteral("style:\\\\");
    return tag;
}

// Equal within 1e-12 of the smaller magnitude (so only 0 equals 0).
inline bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::fmin(std::fabs(a), std::fabs(b));
}

inline bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width())
        && fuzzyEqual(a.height(), b.height());
}

inline bool fuzzyEqual(const QSizeF &a, const QSizeF &b)
{
    return fuzzyEqual(a.width(), b.width()) && fuzzyEqual(a.height(), b.height());
}

// Points compare absolutely: positions near 0 are common.
inline bool pointEqual(const QPointF &a, const QPointF &b)
{
    return std::fabs(a.x() - b.x()) <= 1e-12 && std::fabs(a.y() - b.y()) <= 1e-12;
}

// A whole-pixel size from a length: truncated toward zero; NaN and lengths
// beyond the int range give -1, which no render accepts.
inline int wholeUnits(double v)
{
    if (!std::isfinite(v) || v >= double(INT_MAX) || v <= double(INT_MIN))
        return -1;
    return int(v);
}

} // namespace previewnode

#endif // CVGPRPROXYITEM_P_H
