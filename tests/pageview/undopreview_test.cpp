// The preview a page gets when it leaves Edit mode after an undo or a redo,
// and the one a save in Edit mode writes: drawn from the page as it now is,
// also when the loader has not come round yet to what the step changed (a
// text's glyph runs, a photo, a frame picture). Drawn from what was loaded
// before the step, the picture equalled the one saved before it, so its file
// was not written again and the wrong preview also survived a reopen.
#include "droptest_helpers.h"
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewthread.h>
#include <render/cvgfontengine.h>
#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Mean difference per channel (0..255) of two pictures, the second scaled to
// the first's size; -1 when either is missing.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull())
        return -1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return double(sum) / (3.0 * x.width() * x.height());
}

// `got` shows the page as `want` does, not as `other`: it is far nearer to
// `want` than the two are to each other (a file is a JPEG, not the very
// pixels drawn).
::testing::AssertionResult shows(const QImage &got, const QImage &want, const QImage &other)
{
    const double apart = meanDifference(want, other);
    const double off = meanDifference(got, want);
    if (off >= 0.0 && off < apart / 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "off the wanted picture by " << off << ", off the other by "
                                         << meanDifference(got, other) << " (the two differ by " << apart << ")";
}

QImage previewOf(CVGGraphicsItem *page)
{
    const QImage *image = page->previewImage();
    return image ? *image : QImage();
}

// The loader busy elsewhere in a long book: it comes to the page no sooner
// than the next mode switch, which starts it again.
void holdLoader(CVGPageView *view)
{
    view->thread.stop();
}

struct Case
{
    const char *what;
    CVGGraphicsItem::VGGIKind kind;
    // Gives the region its state before the step (false) or after it (true).
    std::function<void(CVGGraphicsItem *, bool)> set;
};

void undoAndRedoShowInPreview();

TEST(UndoPreview, PreviewShowsThePageAsUndoAndRedoLeftIt)
{
    // The editor's font engine, for the text.
    createFontEngine();
    undoAndRedoShowInPreview();
    releaseFontEngine();
}

void undoAndRedoShowInPreview()
{
    ASSERT_FALSE(emptyPreviewFolder().isEmpty());
    const QString pictures = bookfixture::bookFolder() + QStringLiteral("/undopreview/");
    QDir().mkpath(pictures);
    using droptest::jpeg;
    using droptest::pngWithAlpha;
    const QString red = jpeg(pictures + "red.jpg", QSize(360, 240), QColor(220, 30, 30));
    const QString blue = jpeg(pictures + "blue.jpg", QSize(360, 240), QColor(30, 30, 220));
    const QString green = pngWithAlpha(pictures + "green.png", QSize(360, 240), QColor(30, 200, 30));
    const QString magenta = pngWithAlpha(pictures + "magenta.png", QSize(360, 240), QColor(200, 30, 200));
    const QRectF area(15, 40, 180, 120);

    const Case cases[] = {
        {"a text", CVGGraphicsItem::VGGI_KIND_TEXT,
         [](CVGGraphicsItem *r, bool after) { r->setSourceText(after ? QStringLiteral("WWW") : QStringLiteral("i")); }},
        {"a photo", CVGGraphicsItem::VGGI_KIND_IMAGE,
         [&](CVGGraphicsItem *r, bool after) { r->setSourceContent(after ? blue : red); }},
        {"a frame", CVGGraphicsItem::VGGI_KIND_IMAGE,
         [&](CVGGraphicsItem *r, bool after) { r->setSource(after ? magenta : green); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        View v;
        CVGPageViewScene *s = v.view->createScene();
        CVGGraphicsItem *spread = s->createItem(nullptr);
        CVGGraphicsItem *page = s->createItem(spread);
        page->guid = QStringLiteral("%1").arg(1, 32, 10, QLatin1Char('0'));
        page->setRect(QRectF(0, 0, 210, 297));
        page->dpi = 300;
        page->bgColor = QColor(Qt::white);
        CVGGraphicsItem *region = s->createItem(page);
        region->kind = c.kind;
        region->setRect(area);
        if (c.kind == CVGGraphicsItem::VGGI_KIND_TEXT) {
            region->setFontText(QStringLiteral("style:\\\\fonts/arial.ttf"));
            region->setFontSize(150);
        }
        c.set(region, false);
        if (c.kind == CVGGraphicsItem::VGGI_KIND_IMAGE)
            region->setRectContent(QRectF(QPointF(0, 0), area.size()));
        s->addItem(spread, 0);
        v.view->setScene(s);

        // Before and after the step, all loaded; each saved.
        ASSERT_TRUE(v.edit(spread));
        settleLoads(v.view.get());
        v.view->prepareToSave();
        const QImage before = previewOf(page);
        page->beginUndo();
        c.set(region, true);
        page->commitUndo();
        settleLoads(v.view.get());
        v.view->prepareToSave();
        const QImage after = previewOf(page);
        ASSERT_GT(meanDifference(before, after), 1.0) << "the step changes too little of the page";

        struct Step
        {
            const char *what;
            std::function<void()> act;
            const QImage &want, &other;
        } steps[] = {
            {"undo, then overview", [&] { v.view->undo(); }, before, after},
            {"redo, then overview", [&] { v.view->redo(); }, after, before},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            if (v.view->mode != CVGPageView::VGPV_EDIT) {
                ASSERT_TRUE(v.edit(spread));
                settleLoads(v.view.get());
            }
            holdLoader(v.view.get());
            step.act();
            ASSERT_TRUE(v.preview());
            EXPECT_TRUE(shows(previewOf(page), step.want, step.other));
            v.view->prepareToSave();
            EXPECT_TRUE(shows(CVGGIPreview::readFile(page->previewPath), step.want, step.other));
        }

        // A save in Edit mode right after an undo writes the page as it is.
        ASSERT_TRUE(v.edit(spread));
        settleLoads(v.view.get());
        holdLoader(v.view.get());
        v.view->undo();
        v.view->prepareToSave();
        EXPECT_TRUE(shows(CVGGIPreview::readFile(page->previewPath), before, after));
    }
}

} // namespace
