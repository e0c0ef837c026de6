// The preview a page gets when it leaves Edit mode after an undo or a redo,
// and the one a save in Edit mode writes: drawn from the page as it now is,
// also when the loader has not come round yet to what the step changed (a
// text's glyph runs, a photo, a frame picture), and when the step came in a
// later visit while the spread was still loading. Drawn from what was loaded
// before the step, or not drawn at all, the picture equalled the one saved
// before it, so its file was not written again and the wrong preview also
// survived a reopen.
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

#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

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

// A text, a photo and a frame picture, each with its state before and after
// the step; the pictures are written into the fixture book's folder.
std::vector<Case> cases()
{
    const QString pictures = bookfixture::bookFolder() + QStringLiteral("/undopreview/");
    QDir().mkpath(pictures);
    using droptest::jpeg;
    using droptest::pngWithAlpha;
    const QString red = jpeg(pictures + "red.jpg", QSize(360, 240), QColor(220, 30, 30));
    const QString blue = jpeg(pictures + "blue.jpg", QSize(360, 240), QColor(30, 30, 220));
    const QString green = pngWithAlpha(pictures + "green.png", QSize(360, 240), QColor(30, 200, 30));
    const QString magenta = pngWithAlpha(pictures + "magenta.png", QSize(360, 240), QColor(200, 30, 200));
    return {
        {"a text", CVGGraphicsItem::VGGI_KIND_TEXT,
         [](CVGGraphicsItem *r, bool after) { r->setSourceText(after ? QStringLiteral("WWW") : QStringLiteral("i")); }},
        {"a photo", CVGGraphicsItem::VGGI_KIND_IMAGE,
         [=](CVGGraphicsItem *r, bool after) { r->setSourceContent(after ? blue : red); }},
        {"a frame", CVGGraphicsItem::VGGI_KIND_IMAGE,
         [=](CVGGraphicsItem *r, bool after) { r->setSource(after ? magenta : green); }},
    };
}

// A spread of one A4 page with the case's region in its state before the
// step, shown in `v`.
struct OnePage
{
    CVGGraphicsItem *spread = nullptr;
    CVGGraphicsItem *page = nullptr;
    CVGGraphicsItem *region = nullptr;
};

OnePage openOnePage(View &v, const Case &c)
{
    const QRectF area(15, 40, 180, 120);
    OnePage f;
    CVGPageViewScene *s = v.view->createScene();
    f.spread = s->createItem(nullptr);
    f.page = s->createItem(f.spread);
    f.page->guid = QStringLiteral("%1").arg(1, 32, 10, QLatin1Char('0'));
    f.page->setRect(QRectF(0, 0, 210, 297));
    f.page->dpi = 300;
    f.page->bgColor = QColor(Qt::white);
    f.region = s->createItem(f.page);
    f.region->kind = c.kind;
    f.region->setRect(area);
    if (c.kind == CVGGraphicsItem::VGGI_KIND_TEXT) {
        f.region->setFontText(QStringLiteral("style:\\\\fonts/arial.ttf"));
        f.region->setFontSize(150);
    }
    c.set(f.region, false);
    if (c.kind == CVGGraphicsItem::VGGI_KIND_IMAGE)
        f.region->setRectContent(QRectF(QPointF(0, 0), area.size()));
    s->addItem(f.spread, 0);
    v.view->setScene(s);
    return f;
}

// Edit mode on the page's spread, all loaded: the page's preview before the
// case's step and after it, each saved. Leaves the step done.
void drawBeforeAndAfter(View &v, const OnePage &f, const Case &c, QImage *before, QImage *after)
{
    ASSERT_TRUE(v.edit(f.spread));
    settleLoads(v.view.get());
    v.view->prepareToSave();
    *before = previewOf(f.page);
    f.page->beginUndo();
    c.set(f.region, true);
    f.page->commitUndo();
    settleLoads(v.view.get());
    v.view->prepareToSave();
    *after = previewOf(f.page);
    ASSERT_GT(meanDifference(*before, *after), 1.0) << "the step changes too little of the page";
}

// A step of the page's history taken in Edit mode, then overview at once or a
// save in Edit mode. The rows run in turn on one page: each undoes or redoes
// the one before.
struct Step
{
    const char *what;
    bool redo;
    bool leave;
};

const Step kSteps[] = {
    {"undo, then overview", false, true},
    {"redo, then overview", true, true},
    {"undo, then a save in Edit mode", false, false},
};

// Takes the step: the preview the page gets on leaving Edit mode, and the one
// its file then holds, show `want` (the page as the step left it), not
// `other`.
void takeStep(View &v, CVGGraphicsItem *page, const Step &step, const QImage &want, const QImage &other)
{
    if (step.redo)
        v.view->redo();
    else
        v.view->undo();
    if (step.leave) {
        ASSERT_TRUE(v.preview());
        EXPECT_TRUE(shows(previewOf(page), want, other));
    }
    v.view->prepareToSave();
    EXPECT_TRUE(shows(CVGGIPreview::readFile(page->previewPath), want, other));
}

void undoAndRedoShowInPreview();
void stepsWhileTheSpreadLoadsShowInPreview();

TEST(UndoPreview, PreviewShowsThePageAsUndoAndRedoLeftIt)
{
    // The editor's font engine, for the text.
    createFontEngine();
    undoAndRedoShowInPreview();
    releaseFontEngine();
}

// A later visit to Edit mode: the spread is still loading (its pages are in
// overview, waiting for their textures) when the step is taken.
TEST(UndoPreview, StepInALaterVisitWhileTheSpreadLoadsShowsInPreview)
{
    createFontEngine();
    stepsWhileTheSpreadLoadsShowInPreview();
    releaseFontEngine();
}

void undoAndRedoShowInPreview()
{
    ASSERT_FALSE(emptyPreviewFolder().isEmpty());
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        View v;
        const OnePage f = openOnePage(v, c);

        // Before and after the step, all loaded; each saved.
        QImage before, after;
        drawBeforeAndAfter(v, f, c, &before, &after);
        if (::testing::Test::HasFatalFailure())
            return;

        for (const Step &step : kSteps) {
            SCOPED_TRACE(step.what);
            if (v.view->mode != CVGPageView::VGPV_EDIT) {
                ASSERT_TRUE(v.edit(f.spread));
                settleLoads(v.view.get());
            }
            holdLoader(v.view.get());
            takeStep(v, f.page, step, step.redo ? after : before, step.redo ? before : after);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

void stepsWhileTheSpreadLoadsShowInPreview()
{
    ASSERT_FALSE(emptyPreviewFolder().isEmpty());
    const QString photo = droptest::jpeg(bookfixture::bookFolder() + QStringLiteral("/undopreview/grey.jpg"),
                                         QSize(360, 200), QColor(120, 120, 120));
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        // While set, the loader breaks off at the photo below: the page
        // never gets all its textures. Outlives the view, whose loader asks.
        std::atomic<bool> held{false};
        View v;
        const OnePage f = openOnePage(v, c);
        CVGGraphicsItem *heldPhoto = v.addPhoto(f.page, QRectF(15, 180, 180, 100), photo, QRectF(0, 0, 180, 100));
        heldPhoto->setLoadCallback(&held, [](void *flag, CVGGraphicsItem *) {
            return !static_cast<std::atomic<bool> *>(flag)->load();
        });

        // The step done in a first visit, all loaded.
        QImage before, after;
        drawBeforeAndAfter(v, f, c, &before, &after);
        if (::testing::Test::HasFatalFailure())
            return;

        // Each step taken in a new visit, after the page was left and saved,
        // before the spread finished loading.
        for (const Step &step : kSteps) {
            SCOPED_TRACE(step.what);
            const QImage &want = step.redo ? after : before;
            const QImage &other = step.redo ? before : after;
            if (v.view->mode == CVGPageView::VGPV_EDIT) {
                ASSERT_TRUE(v.preview());
            }
            settleLoads(v.view.get());
            v.view->prepareToSave();
            // A row that finds the page otherwise than the one before left
            // it has nothing to show; the next case runs all the same.
            const ::testing::AssertionResult saved = shows(CVGGIPreview::readFile(f.page->previewPath), other, want);
            EXPECT_TRUE(saved) << "the file did not hold the page as it was before the step";
            if (!saved)
                break;

            held = true;
            v.view->setMode(CVGPageView::VGPV_EDIT, f.spread);
            holdLoader(v.view.get());
            ASSERT_EQ(f.page->mode, CVGGraphicsItem::VGGI_MODE_OVERVIEW) << "the spread finished loading";
            takeStep(v, f.page, step, want, other);
            if (::testing::Test::HasFatalFailure())
                return;
            held = false;
        }
    }
}

} // namespace
