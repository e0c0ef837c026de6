// The page-item record applied to live items.
#include "doctest_helpers.h"

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// A fresh record has non-null name and guid strings but a null src, so an unset source can be told
// apart from one set to empty.
TEST(ProxyItem, Defaults)
{
    const CVGGIProxyItem r;
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.dpi, 200);
    EXPECT_EQ(r.alignText, 1);
    EXPECT_EQ(r.opacity, 1.0);
    EXPECT_FALSE(r.name.isNull());
    EXPECT_FALSE(r.guid.isNull());
    EXPECT_TRUE(r.src.isNull());
}

// equalize copies the record onto a region: the region's colorR is capped at 1 while the record
// keeps 300 / 255, a negative colorG passes unraised, and both opacities take the record's 1.0. A
// page record (type 1) leaves the page's 210 x 297 in place.
TEST(ProxyItem, EqualizeRegionAndPage)
{
    auto scene = newScene();
    addSpread(*scene, 1);
    CVGGraphicsItem *p = page(*scene, 0);
    CVGGraphicsItem *r = addRegion(*scene, p, 1);
    r->opacitySource = 0.3;
    r->opacityExtra = 0.4;

    CVGGIProxyItem rec;
    rec.colorR = 300 / 255.0;
    rec.colorG = -0.5;
    rec.src = QStringLiteral("style:\\\\borders/b1.png");
    rec.hashUseSrc = "HS";
    rec.fontSize = 14;
    rec.font = QStringLiteral("style:\\\\fonts/arial.ttf");
    rec.text = QStringLiteral("Привет");
    rec.params = {{"a", "b"}};
    rec.equalize(r);
    EXPECT_EQ(r->rect, QRectF());  // defaults move a content item to 0, 0 with size 0
    EXPECT_EQ(r->colorR, 1.0);
    EXPECT_EQ(rec.colorR, 300 / 255.0);
    EXPECT_EQ(r->colorG, -0.5);  // not raised
    EXPECT_EQ(r->opacitySource, 1.0);
    EXPECT_EQ(r->opacityExtra, 1.0);
    EXPECT_EQ(r->getSrcEncode(), "style:\\\\borders/b1.png");
    EXPECT_EQ(r->hashUseSrc, "HS");
    EXPECT_EQ(r->text.sourceText, "Привет");
    EXPECT_EQ(r->text.fontSize, 14);
    EXPECT_EQ(r->params.size(), 1);

    CVGGIProxyItem pageRec;
    pageRec.type = 1;
    pageRec.rect = QRectF(0, 0, 10, 10);
    pageRec.equalize(p);
    EXPECT_EQ(p->rect.size(), QSizeF(210, 297));  // a page keeps its geometry
}

// equalizeNonSrc takes the geometry but keeps the region's content source and its key; a later
// equalize replaces both with the record's empty source and "LAYOUT".
TEST(ProxyItem, EqualizeNonSrcKeepsPicturesAndKeys)
{
    auto scene = newScene();
    addSpread(*scene, 1);
    CVGGraphicsItem *r = addRegion(*scene, page(*scene, 0), 1);
    r->setSourceContent(QStringLiteral("book:\\\\F1"));
    r->hashUseContent = "MINE";
    CVGGIProxyItem rec;  // no sources, no keys
    rec.rect = QRectF(1, 2, 3, 4);
    rec.hashUseContent = "LAYOUT";
    rec.equalizeNonSrc(r);
    EXPECT_EQ(r->getSrcContentEncode(), "book:\\\\F1");
    EXPECT_EQ(r->hashUseContent, "MINE");
    EXPECT_EQ(r->rect, QRectF(1, 2, 3, 4));
    rec.equalize(r);
    EXPECT_TRUE(r->getSrcContentEncode().isEmpty());
    EXPECT_EQ(r->hashUseContent, "LAYOUT");
}

// equalizePageAttr parses the margin "5" into sideValue 5.0 and "10,FF0000" into one line at 10,
// but the page keeps dpi 300 and empty locks.
TEST(ProxyItem, EqualizePageAttrOnlyMarginsAndLines)
{
    auto scene = newScene();
    addSpread(*scene, 1);
    CVGGraphicsItem *p = page(*scene, 0);
    CVGGIProxyItem rec;
    rec.type = 1;
    rec.dpi = 72;
    rec.locks = QStringLiteral("x");
    rec.side[0] = QStringLiteral("5");
    rec.vLines = QStringLiteral("10,FF0000");
    rec.equalizePageAttr(p);
    EXPECT_EQ(p->dpi, 300);
    EXPECT_TRUE(p->locks.isEmpty());
    EXPECT_EQ(p->side[0], "5");
    EXPECT_EQ(p->sideValue[0], 5.0);
    ASSERT_EQ(p->vLines.size(), 1);
    EXPECT_EQ(p->vLines.first().position, 10.0);
}

// Renaming a child through the copy leaves the original's child unnamed, so the two records never
// share a child list on write.
TEST(ProxyItem, CopiesAreIndependent)
{
    CVGGIProxyItem pageRec;
    pageRec.children.append(CVGGIProxyItem());
    CVGGIProxyItem copy = pageRec;
    copy.children[0].name = QStringLiteral("changed");
    EXPECT_TRUE(pageRec.children[0].name.isEmpty());
}

} // namespace
