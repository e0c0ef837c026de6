// Shared pieces of the book document tests: one storage with the fixture's
// product style registered, book scenes without a page view, and small
// builders of pages and items.
#ifndef DOCTEST_HELPERS_H
#define DOCTEST_HELPERS_H

#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace doctest {

// The process's storage: "products_root:\\", "style:\\" (the fixture's style
// package) and "book:\\" (an empty project folder) registered.
CVGStorage &storage();
QString styleFolder();
QString bookFolder();
QString productsFolder();

std::unique_ptr<CVGPageViewScene> newScene();

// A spread with `pages` pages of 210 x 297 mm entered into the scene.
CVGGraphicsItem *addSpread(CVGPageViewScene &scene, int pages);
CVGGraphicsItem *page(CVGPageViewScene &scene, int index);
// A content item on the page, 100 x 50 at (10, 20), of the given kind.
CVGGraphicsItem *addRegion(CVGPageViewScene &scene, CVGGraphicsItem *page, int kind);

// The lines of a text, without their line feeds.
QStringList lines(const QString &text);
// True when xmllint finds the text well-formed; `why` gets its complaint.
bool xmllintOk(const QString &text, QString *why);
// compare_book.py on two texts: "" when the trees are the same, else its report.
QString compareBooks(const QString &a, const QString &b);

QString readBook(const QString &text, CVGPageViewScene &scene, bool *ok);
QString writeBook(CVGPageViewScene &scene);

} // namespace doctest

#endif // DOCTEST_HELPERS_H
