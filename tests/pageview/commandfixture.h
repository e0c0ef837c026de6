// Helpers of the command tests: the shared fixture book opened in a shown
// view with the product meta applied, presses handed to the view's selection
// rules, waiting for every animation, and the undo round trip of a command.
#ifndef COMMANDFIXTURE_H
#define COMMANDFIXTURE_H

#include "viewfixture.h"

#include <QPointF>
#include <gtest/gtest.h>
#include <QString>

#include <functional>

class CVGPageView;
class CVGPageViewScene;
class CVGGraphicsItem;

namespace cmdtest {

// The fixture book (two-page spreads, no one-page cover: page 0 is the
// cover type, without MOVE, DELETE and ADD_AFTER) in the book folder, its
// photo keys made those of the stored containers, opened and shown with the
// product meta (minimum 3, maximum 41 pages, sample page 1).
CVGPageViewScene *openFixture(viewtest::View &v, int spreads = 4);
// The product meta text of the fixture's style.
QString fixtureMeta();
// Live pages in book order.
QList<CVGGraphicsItem *> pages(CVGPageViewScene *s);
QStringList pageNames(CVGPageViewScene *s);
// Live content items of a page in child order.
QList<CVGGraphicsItem *> regions(CVGGraphicsItem *page);
// A left press at a scene point with modifiers, through the view's rules.
bool press(CVGPageView *view, const QPointF &scenePos, Qt::KeyboardModifiers mods = Qt::NoModifier);
// The scene centre of an item.
QPointF centre(CVGGraphicsItem *item);

// Runs `command`; then one undo must give the project XML of before and one
// redo that of after (byte for byte). False with a message otherwise.
::testing::AssertionResult undoRoundTrip(CVGPageView *view, const std::function<void()> &command);

} // namespace cmdtest



namespace cmdtest {

// A product meta: limits, and with `covers` the first and last pages of
// type cover (no MOVE, DELETE, ADD_AFTER, ADD_BEFORE); every page may be
// edited.
QString productMeta(int minPages, int maxPages, int sample, bool covers);
// `n` copies of `value`.
QList<int> repeated(int n, int value);
// Spreads of `counts[i]` A4 pages named in order by `names` (cycled with
// numbers when short), shown, with the meta applied.
CVGPageViewScene *openNamed(viewtest::View &v, const QList<int> &counts, const QString &meta,
                            const QStringList &names = {});
// The live pages of each live spread in child order, spreads in book order.
QList<QList<CVGGraphicsItem *>> spreadPages(CVGPageViewScene *s);
// Names of the live pages of each live spread, in book order.
QList<QStringList> spreadNames(CVGPageViewScene *s);

// Counts the warnings of the page view's category while it lives.
class WarningCount
{
public:
    WarningCount();
    ~WarningCount();
    int count() const;
};

} // namespace cmdtest
#endif // COMMANDFIXTURE_H
