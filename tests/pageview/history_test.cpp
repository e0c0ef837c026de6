// One undo history per book: page deletions in Preview undone and redone in
// any order give back exactly the page order of each step, and a new step,
// in Preview or in Edit, ends every redo of the book. Keys as the user
// presses them.
#include "commandfixture.h"

#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

#include <QHash>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace viewtest;
using namespace cmdtest;

namespace {

void key(View &v, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(v.view.get(), k, mods);
    settle(v.view.get());
    // Pages and spreads an undo takes away leave with the synchronisation.
    waitUntil([&v]() { return !v.view->scene->hasItemsToRemove(); }, 3000);
}

void select(CVGPageView *view, const QList<QGraphicsItem *> &chosen)
{
    view->setItemsToControl(chosen);
    view->calcControls(nullptr);
    settle(view);
}

// Pages by a label: their names at the start (filled in by the test), "n1",
// "n2" … for pages the deletions make, in the order they first show up.
struct Labels
{
    QHash<QGraphicsItem *, QString> of;
    int made = 0;

    QString operator()(QGraphicsItem *g)
    {
        if (!of.contains(g))
            of.insert(g, QStringLiteral("n%1").arg(++made));
        return of.value(g);
    }
    QGraphicsItem *page(const QString &label) const { return of.key(label); }
};

// The book's page structure: each live spread's live pages in child order,
// then the book's page order; as text for readable failures.
std::string shape(CVGPageViewScene *s, Labels &labels)
{
    QStringList out;
    for (const QList<CVGGraphicsItem *> &spread : spreadPages(s)) {
        QStringList names;
        for (CVGGraphicsItem *p : spread)
            names.append(labels(p));
        out.append(QLatin1Char('[') + names.join(QLatin1Char(' ')) + QLatin1Char(']'));
    }
    QStringList order;
    for (CVGGraphicsItem *p : pages(s))
        order.append(labels(p));
    out.append(QStringLiteral("order ") + order.join(QLatin1Char(' ')));
    return out.join(QLatin1Char(' ')).toStdString();
}

TEST(BookHistory, PageUndoAndRedoGiveBackTheOrderOfEachStep)
{
    struct Row
    {
        const char *what;
        QStringList steps;   // "del" and the pages to delete, "undo", "redo"
    };
    const QList<Row> rows{
        {"a deletion undone and redone, then a whole spread deleted and undone",
         {"del C", "undo", "redo", "del D E", "undo", "undo", "redo", "redo"}},
        {"two deletions undone and redone twice",
         {"del B", "del G", "undo", "undo", "redo", "redo", "undo", "undo", "redo", "redo"}},
        {"a spread deleted, undone and redone twice, then a page",
         {"del C D", "undo", "redo", "undo", "redo", "del A", "undo", "undo", "redo"}},
        {"a deletion after an undo ends the redo",
         {"del C", "undo", "redo", "undo", "del F", "undo", "redo", "redo"}},
        {"nothing to undo or redo changes nothing", {"undo", "redo", "del E", "redo", "undo", "undo"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        CVGPageViewScene *s = openNamed(v, {2, 2, 2, 2}, productMeta(0, 100, 1, false),
                                        {"A", "B", "C", "D", "E", "F", "G", "H"});
        ASSERT_NE(s, nullptr);
        Labels labels;
        for (CVGGraphicsItem *p : pages(s))
            labels.of.insert(p, p->name);
        std::vector<std::string> history{shape(s, labels)};
        int at = 0;
        for (const QString &step : row.steps) {
            SCOPED_TRACE(step.toStdString());
            if (step.startsWith(QLatin1String("del "))) {
                QList<QGraphicsItem *> chosen;
                for (const QString &label : step.mid(4).split(QLatin1Char(' ')))
                    chosen.append(labels.page(label));
                ASSERT_FALSE(chosen.contains(nullptr));
                select(v.view.get(), chosen);
                key(v, Qt::Key_Delete);
                history.resize(at + 1);
                history.push_back(shape(s, labels));
                ++at;
                ASSERT_NE(history.at(at), history.at(at - 1)) << "the deletion changed nothing";
                continue;
            }
            const bool redo = step == QLatin1String("redo");
            key(v, redo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
            at = redo ? std::min(at + 1, int(history.size()) - 1) : std::max(at - 1, 0);
            EXPECT_EQ(shape(s, labels), history.at(at));
        }
    }
}

// Edit steps (item properties) and Preview steps (page structure) are steps
// of one history: a new one of either kind ends the redo of the other.
TEST(BookHistory, NewStepInOneModeEndsTheRedoOfTheOther)
{
    struct Row
    {
        const char *what;
        bool editFirst;   // the undone step is an Edit step, the newer one a Preview step
    };
    const QList<Row> rows{
        {"a page deletion undone, then an opacity change in Edit", false},
        {"an opacity change undone, then a page deletion in Preview", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        CVGPageViewScene *s = openFixture(v);
        ASSERT_NE(s, nullptr);
        CVGGraphicsItem *spread = item(s->containers.at(1));
        CVGGraphicsItem *region = nullptr;
        for (CVGGraphicsItem *r : regions(item(spread->childItems().at(0))))
            if (r->name == QLatin1String("photo"))
                region = r;
        ASSERT_NE(region, nullptr);
        Labels labels;
        for (CVGGraphicsItem *p : pages(s))
            labels.of.insert(p, p->name);
        // What the two steps change: the book's pages and the region's opacity.
        auto state = [&]() {
            return shape(s, labels) + " opacity " + std::to_string(qRound(region->opacity * 255));
        };
        // The deletion takes the last page: the edited spread keeps its pages.
        auto deletePage = [&]() {
            select(v.view.get(), {pages(s).last()});
            key(v, Qt::Key_Delete);
        };
        auto changeOpacity = [&]() {
            ASSERT_TRUE(v.edit(spread));
            settle(v.view.get());
            select(v.view.get(), {region});
            v.view->setItemOpaq(40);
            settle(v.view.get());
        };

        const std::string start = state();
        if (row.editFirst)
            changeOpacity();
        else
            deletePage();
        ASSERT_NE(state(), start) << "the first step changed nothing";
        key(v, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(state(), start) << "the first step was not undone";
        if (row.editFirst) {
            ASSERT_TRUE(v.preview());
            settle(v.view.get());
            deletePage();
        } else {
            changeOpacity();
        }
        const std::string after = state();
        ASSERT_NE(after, start) << "the newer step changed nothing";
        // Redo in the first step's mode finds nothing: the book stays.
        if (row.editFirst) {
            ASSERT_TRUE(v.edit(spread));
        } else {
            ASSERT_TRUE(v.preview());
        }
        settle(v.view.get());
        key(v, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(state(), after) << "an abandoned step came back";
    }
}

} // namespace
