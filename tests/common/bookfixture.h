// The shared book fixture of the document, page view and preview tests: a
// product style package and generated books (tests/tools/book_fixture.py),
// with the books' photos stored as the editor stores them (CDCTMIP made by
// our encoder). Build it into a test program with tests/common/bookfixture.cpp
// and link imagelib and storage.
#ifndef BOOKFIXTURE_H
#define BOOKFIXTURE_H

#include <QString>

class CVGStorage;

namespace bookfixture {

// One storage per process with the fixture's tags: "products_root:\\" and
// "style:\\" (a style package made once) and "book:\\" (an empty project
// folder). GUI thread.
CVGStorage &storage();
QString productsFolder();
QString styleFolder();
QString bookFolder();

// The style package under `root`; the style folder (root/products/books/a4),
// empty on failure. Its books' gadget font is root/products/shared/fonts/arial.ttf.
QString makeStyle(const QString &root);

// A whole book under `folder` (book.xml, and with `photos` its photos as
// CDCTMIP files named by their 32 hex digits); the book's text, empty on
// failure. `spreads` counts a one-page cover and two-page spreads after it,
// or without `cover` two-page spreads only. Eight content items a page, ten
// with `edgeRegions` (a photo turned by 30 degrees and one of zero width).
QString makeBook(const QString &folder, int spreads, bool hostile = false, bool photos = true, bool cover = true,
                 bool edgeRegions = false);

// Stores a JPEG as the page view does when a photo is dropped: a CDCTMIP file
// at `target` with the JPEG's own bytes at full size and one level of 1024
// pixels. False on any failure.
bool storePhoto(const QString &jpeg, const QString &target);

// The generator's path, for tests that run it themselves.
QString generatorPath();

} // namespace bookfixture

#endif // BOOKFIXTURE_H
