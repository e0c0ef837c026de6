// Private to render/: the comparisons and small helpers shared by the page
// item's files, its animations and its undo engines.
#ifndef CVGGRAPHICSITEM_P_H
#define CVGGRAPHICSITEM_P_H

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <climits>
#include <cmath>

// Equal when the difference is at most 1e-12 times the smaller magnitude, so
// a value equals 0 only when it is exactly 0.
inline bool vgFuzzyEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::fmin(std::fabs(a), std::fabs(b));
}

inline bool vgFuzzyEqual(const QPointF &a, const QPointF &b)
{
    return vgFuzzyEqual(a.x(), b.x()) && vgFuzzyEqual(a.y(), b.y());
}

inline bool vgFuzzyEqual(const QSizeF &a, const QSizeF &b)
{
    return vgFuzzyEqual(a.width(), b.width()) && vgFuzzyEqual(a.height(), b.height());
}

inline bool vgFuzzyEqual(const QRectF &a, const QRectF &b)
{
    return vgFuzzyEqual(a.x(), b.x()) && vgFuzzyEqual(a.y(), b.y()) && vgFuzzyEqual(a.width(), b.width())
        && vgFuzzyEqual(a.height(), b.height());
}

inline bool vgFinite(double v)
{
    return std::isfinite(v);
}

inline bool vgFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

inline bool vgFinite(const QSizeF &s)
{
    return std::isfinite(s.width()) && std::isfinite(s.height());
}

inline bool vgFinite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// A pixel size from a double: truncated, NaN and negatives 0, huge values
// INT_MAX (a plain cast of those is undefined).
inline int vgPixels(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int(v);
}

// A coordinate truncated to int, clamped to the int range (NaN gives 0).
inline int vgTruncInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

#endif // CVGGRAPHICSITEM_P_H
