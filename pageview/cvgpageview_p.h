// Private to the page view's sources: the busy guard of the operations that
// wait delivering events, and small item helpers.
#ifndef CVGPAGEVIEW_P_H
#define CVGPAGEVIEW_P_H

#include "cvgpageview.h"
#include "pageviewlog.h"

#include <render/cvggraphicsitem.h>

#include <QList>
#include <QPointer>

#include <cmath>

// Marks the view busy for a scope. A scope made while another one is open is
// refused: ok() is false and the caller must change nothing.
class CVGBusyScope
{
public:
    CVGBusyScope(CVGPageView *view, const char *what)
        : m_view(view), m_ok(view->m_busy == 0)
    {
        if (m_ok)
            ++m_view->m_busy;
        else
            qCWarning(lcPageView) << what << "refused: the view is waiting inside another operation";
    }
    ~CVGBusyScope()
    {
        if (m_ok)
            --m_view->m_busy;
    }
    CVGBusyScope(const CVGBusyScope &) = delete;
    CVGBusyScope &operator=(const CVGBusyScope &) = delete;
    bool ok() const { return m_ok; }

private:
    CVGPageView *m_view;
    bool m_ok;
};

// An item-property undo step of one spread or page around a command. When
// the scripts hold an external bracket open (beginUndo ... commitUndo), the
// command joins it: a begin of its own would replace the bracket's pending
// record and drop what the bracket recorded before.
class CVGUndoJoin
{
public:
    CVGUndoJoin(CVGPageView *view, CVGGraphicsItem *target);
    void begin();
    void commit();

private:
    QPointer<CVGGraphicsItem> m_target;
    bool m_joined = false;
    bool m_open = false;
};

namespace pvitem {

inline CVGGraphicsItem *as(QGraphicsItem *g)
{
    return dynamic_cast<CVGGraphicsItem *>(g);
}

inline QList<CVGGraphicsItem *> childItemsOf(QGraphicsItem *parent)
{
    QList<CVGGraphicsItem *> out;
    if (!parent)
        return out;
    for (QGraphicsItem *g : parent->childItems())
        if (CVGGraphicsItem *c = as(g))
            out.append(c);
    return out;
}

inline bool live(const CVGGraphicsItem *item)
{
    return item && item->stateDel == CVGGraphicsItem::VGGI_LIVE;
}

// |a - b| <= 1e-12 * min(|a|, |b|): 0 equals only 0.
inline bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::fmin(std::fabs(a), std::fabs(b));
}

// Truncated toward zero and clamped to int (NaN gives 0).
inline int truncInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

// Waits (delivering events but user input) while the item animates its
// geometry or fades a picture, at most 500 ms; a deleted item ends the wait.
void waitForItem(const QPointer<CVGGraphicsItem> &item);

// The live item, or none (a removed or removing item counts as gone).
inline CVGGraphicsItem *liveOrNull(CVGGraphicsItem *item)
{
    return live(item) ? item : nullptr;
}

// Moves `start` by 360 degrees towards `target` when they are more than
// 180 degrees apart, so that a turn takes the short way.
inline double shortTurnStart(double start, double target)
{
    if (std::fabs(target - start) > 180.0)
        return target < start ? start - 360.0 : start + 360.0;
    return start;
}

// "book:\\" and a new GUID: 32 upper-case hexadecimal digits.
QString newBookFileName();

} // namespace pvitem

#endif // CVGPAGEVIEW_P_H
