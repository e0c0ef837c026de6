/*
 * Sets up page-view command tests and checks their outcomes. Books are opened either from the
 * shared fixture generator, with its photo keys rewritten to match the stored containers, or from
 * plain A4 spreads with chosen names, 32-digit guids and a caller-supplied meta. Both openers
 * apply the meta to the returned scene, tell the view its pages changed and then settle. The list
 * helpers skip anything not in the VGGI_LIVE state. The undo check compares whole project XML
 * snapshots. WarningCount shares two file-level globals with a chained Qt message handler: it
 * installs the handler on construction and restores the previous one on destruction.
 */
#include "commandfixture.h"

#include "../common/bookfixture.h"

#include <controls/cvgctrl.h>
#include <controls/cvgctrlpage.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

#include <QCryptographicHash>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace viewtest;

namespace cmdtest {

namespace {

// Gives the MD5 of the UTF-8 text as 32 uppercase hex characters, the same shape as the keys being
// rewritten in openFixture.
QString md5(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

// Returns an empty string when meta.xml in the style folder cannot be opened. openFixture passes
// that result on unchanged.
QString fixtureMeta()
{
    QFile f(bookfixture::styleFolder() + QStringLiteral("/meta.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

CVGPageViewScene *openFixture(View &v, int spreads)
{
    const QString folder = bookfixture::bookFolder();
    // An empty text means the generator failed, so no scene is opened and the caller gets nullptr.
    QString xml = bookfixture::makeBook(folder, spreads, false, true, false);
    if (xml.isEmpty())
        return nullptr;
    // The generator keys photos by a made-up path; the stored containers by
    // the JPEG they came from. A book the editor wrote has them agree.
    const QRegularExpression photo(QStringLiteral("F[0-9A-F]{31}"));
    // A set is used so that each photo name is rewritten once, however often it occurs in the XML.
    QSet<QString> names;
    for (auto it = photo.globalMatch(xml); it.hasNext();)
        names.insert(it.next().captured(0));
    // For a name N, every occurrence of md5("/photos/N.jpg") becomes md5(folder +
    // "/sources/N.jpg"). A name whose digest does not appear leaves the text unchanged.
    for (const QString &n : qAsConst(names))
        xml.replace(md5(QStringLiteral("/photos/%1.jpg").arg(n)),
                    md5(folder + QStringLiteral("/sources/%1.jpg").arg(n)));
    // If the book fails to open, nothing after this runs: no meta is applied and the view is not
    // recomputed.
    CVGPageViewScene *s = v.openBook(xml);
    if (!s)
        return nullptr;
    // The meta goes onto the scene that openBook returned. Only after that is the view told its
    // pages changed, and settle runs so that callers start from a finished state.
    s->setPagePermission(fixtureMeta());
    v.view->calcContainersChanged(CVGPageView::VGPV_CC_PAGES);
    settle(v.view.get());
    return s;
}

QList<CVGGraphicsItem *> pages(CVGPageViewScene *s)
{
    QList<CVGGraphicsItem *> out;
    // pagesAll gives book order. Pages that are no longer VGGI_LIVE, and entries that item() does
    // not map to a CVGGraphicsItem, are left out.
    for (QGraphicsItem *g : s->pagesAll)
        if (CVGGraphicsItem *p = item(g); p && p->stateDel == CVGGraphicsItem::VGGI_LIVE)
            out.append(p);
    return out;
}

QStringList pageNames(CVGPageViewScene *s)
{
    QStringList out;
    for (CVGGraphicsItem *p : pages(s))
        out.append(p->name);
    return out;
}

QList<CVGGraphicsItem *> regions(CVGGraphicsItem *page)
{
    QList<CVGGraphicsItem *> out;
    // Same filter as pages(), applied to the page's direct children only; deeper descendants are
    // not visited.
    for (QGraphicsItem *g : page->childItems())
        if (CVGGraphicsItem *r = item(g); r && r->stateDel == CVGGraphicsItem::VGGI_LIVE)
            out.append(r);
    return out;
}

// Builds a scene press with only the left button held and only a scene position set. It calls
// mousePressEventPriv directly, so the widget event path is bypassed. The result says whether the
// view consumed the press.
bool press(CVGPageView *view, const QPointF &scenePos, Qt::KeyboardModifiers mods)
{
    QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
    e.setScenePos(scenePos);
    e.setButton(Qt::LeftButton);
    e.setButtons(Qt::LeftButton);
    e.setModifiers(mods);
    // mouseState must hold the event before the handler runs. It is cleared afterwards so that the
    // next simulated press does not see a left button still down.
    view->mouseState.update(&e);
    const bool consumed = view->mousePressEventPriv(&e);
    view->mouseState.clear();
    return consumed;
}

QPointF centre(CVGGraphicsItem *i)
{
    // sceneBoundingRect includes the item's transforms, so the point is in scene coordinates and
    // can be passed straight to press().
    return i->sceneBoundingRect().center();
}

// PB_DUMP_UNDO=1 writes the two texts of a failed comparison to
// /tmp/undo_expected.xml and /tmp/undo_got.xml.
static void dumpUndoTexts(const QString &expected, const QString &got)
{
    // Nothing is written unless the variable is set. Both texts are written only when both files
    // open.
    if (!qEnvironmentVariableIsSet("PB_DUMP_UNDO"))
        return;
    QFile a(QStringLiteral("/tmp/undo_expected.xml"));
    QFile b(QStringLiteral("/tmp/undo_got.xml"));
    if (a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly)) {
        a.write(expected.toUtf8());
        b.write(got.toUtf8());
    }
}

::testing::AssertionResult undoRoundTrip(CVGPageView *view, const std::function<void()> &command)
{
    // Pending loads are settled before each snapshot so that content arriving late cannot make two
    // snapshots differ on its own.
    settleLoads(view);
    const QString before = view->getProjectXML();
    command();
    settleLoads(view);
    const QString after = view->getProjectXML();
    // A command that leaves the XML unchanged is reported as a failure, so a no-op cannot pass the
    // round trip trivially.
    if (after == before)
        return ::testing::AssertionFailure() << "the command changed nothing";
    // Exactly one undo and later one redo are issued. A command that records several undo steps
    // fails here.
    view->undo();
    settleLoads(view);
    if (const QString got = view->getProjectXML(); got != before) {
        dumpUndoTexts(before, got);
        return ::testing::AssertionFailure() << "one undo does not give the book before the command";
    }
    view->redo();
    settleLoads(view);
    if (const QString got = view->getProjectXML(); got != after) {
        dumpUndoTexts(after, got);
        return ::testing::AssertionFailure() << "one redo does not give the book after the command";
    }
    return ::testing::AssertionSuccess();
}

} // namespace cmdtest

namespace cmdtest {

// Example: productMeta(3, 41, 1, true) gives limits 3 to 41 pages with step 1 and sample page 1.
// Pages 0 and -1 are typed cover, ahead of the ANY entry that makes every other page inner.
QString productMeta(int minPages, int maxPages, int sample, bool covers)
{
    QString m = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<META>\n<LIMITS>"
                               "<A key=\"pagesMinCount\">%1</A><A key=\"pagesMaxCount\">%2</A>"
                               "<A key=\"pagesStep\">1</A><A key=\"newPageSampleNumber\">%3</A></LIMITS>\n"
                               "<PAGES_TYPE_INDEX>")
                    .arg(minPages)
                    .arg(maxPages)
                    .arg(sample);
    if (covers)
        m += QStringLiteral("<A page=\"0\" type=\"cover\"/><A page=\"-1\" type=\"cover\"/>");
    m += QStringLiteral("<A page=\"ANY\" type=\"inner\"/></PAGES_TYPE_INDEX>\n");
    // Each of these six operations gets an ALLOW entry listing only the inner type. Cover pages
    // are named only under EDIT_ELEMENTS_CONTENT.
    for (const char *op : {"DELETE", "MOVE", "ADD_AFTER", "ADD_BEFORE", "CHANGE_LAYOUT", "EDIT_LAYOUT"})
        m += QStringLiteral("<ALLOW operation=\"%1\"><A type=\"inner\"/></ALLOW>\n").arg(QLatin1String(op));
    m += QStringLiteral("<ALLOW operation=\"EDIT_ELEMENTS_CONTENT\"><A type=\"inner\"/><A type=\"cover\"/></ALLOW>\n"
                        "</META>\n");
    return m;
}

// Gives an empty list for n of zero or less.
QList<int> repeated(int n, int value)
{
    QList<int> out;
    for (int i = 0; i < n; ++i)
        out.append(value);
    return out;
}

// Example: counts {1, 2, 2} gives three spreads holding 1, 2 and 2 pages of 210 x 297.
CVGPageViewScene *openNamed(View &v, const QList<int> &counts, const QString &meta, const QStringList &names)
{
    QList<QList<QSizeF>> spreads;
    for (int c : counts)
    {
        QList<QSizeF> sizes;
        for (int k = 0; k < c; ++k)
            sizes.append(QSizeF(210, 297));
        spreads.append(sizes);
    }
    // Unlike openFixture, the result of openSpreads is used without a null check.
    CVGPageViewScene *s = v.openSpreads(spreads, {Qt::white});
    int i = 0;
    for (QGraphicsItem *g : s->pagesAll) {
        CVGGraphicsItem *p = item(g);
        // i runs over all pages of the book, so with names {"A", "B"} and three pages the names
        // are A, B, P2.
        p->name = i < names.size() ? names.at(i) : QStringLiteral("P%1").arg(i);
        // Page 0 gets 31 zeros followed by 1, so every page's guid is unique and 32 characters
        // long. Names and guids are set before the meta is applied.
        p->guid = QStringLiteral("%1").arg(i + 1, 32, 10, QLatin1Char('0'));
        ++i;
    }
    s->setPagePermission(meta);
    v.view->calcContainersChanged(CVGPageView::VGPV_CC_PAGES);
    settle(v.view.get());
    return s;
}

// A spread that is not live is left out entirely. A live spread with no live pages gives an empty
// inner list, so the outer index still counts live spreads.
QList<QList<CVGGraphicsItem *>> spreadPages(CVGPageViewScene *s)
{
    QList<QList<CVGGraphicsItem *>> out;
    for (QGraphicsItem *g : s->containers) {
        CVGGraphicsItem *spread = item(g);
        if (!spread || spread->stateDel != CVGGraphicsItem::VGGI_LIVE)
            continue;
        QList<CVGGraphicsItem *> live;
        for (QGraphicsItem *c : spread->childItems())
            if (CVGGraphicsItem *p = item(c); p && p->stateDel == CVGGraphicsItem::VGGI_LIVE)
                live.append(p);
        out.append(live);
    }
    return out;
}

QList<QStringList> spreadNames(CVGPageViewScene *s)
{
    QList<QStringList> out;
    for (const QList<CVGGraphicsItem *> &spread : spreadPages(s)) {
        QStringList names;
        for (CVGGraphicsItem *p : spread)
            names.append(p->name);
        out.append(names);
    }
    return out;
}

} // namespace cmdtest

namespace cmdtest {

namespace {

int g_warnings = 0;
QtMessageHandler g_previous = nullptr;

// Counts only QtWarningMsg whose category is exactly "editor.pageview"; other levels and
// categories are not counted. Every message is still forwarded when a previous handler was
// returned.
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "editor.pageview")
        ++g_warnings;
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

WarningCount::WarningCount()
{
    // The counter is reset here, so count() reflects only messages logged after this object was
    // made.
    g_warnings = 0;
    g_previous = qInstallMessageHandler(countWarnings);
}

WarningCount::~WarningCount()
{
    // g_previous is cleared after restoring, so countWarnings forwards to nothing if it is somehow
    // still called.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

int WarningCount::count() const
{
    return g_warnings;
}

} // namespace cmdtest
