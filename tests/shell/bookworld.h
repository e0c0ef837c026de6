// A temporary world for editors made in the test process: the shared book
// fixture's product style under <temp>/products (style "books\a4") and
// fixture books in folders of their own, opened by an editor pointed at it.
#ifndef BOOKWORLD_H
#define BOOKWORLD_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class CVGEditor;

class BookWorld
{
public:
    BookWorld();

    bool isValid() const { return !m_style.isEmpty(); }
    QString path(const QString &relative) const { return m_temp.filePath(relative); }
    QString products() const { return m_temp.filePath(QStringLiteral("products")); }
    QString style() const { return m_style; }

    // A fixture book as <temp>/<folder>/book.folio (its photos beside it);
    // its path, empty on failure.
    QString makeBook(const QString &folder, int spreads, bool photos = true);
    // The editor's "products_root:\\" pointed into this world.
    void attach(CVGEditor &editor) const;
    // Every file and folder under the world, sorted.
    QStringList listing() const;

private:
    QTemporaryDir m_temp;
    QString m_style;
};

// Compares two book XML texts as trees (tests/tools/compare_book.py), src
// values included; the script's report on failure.
::testing::AssertionResult sameBookTree(const QString &a, const QString &b);

#endif // BOOKWORLD_H
