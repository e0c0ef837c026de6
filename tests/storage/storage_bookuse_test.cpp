// The book's use counts of pool photos, told to the pool items, and the
// storage's hand-over of page previews to the renderer.
#include "storage_test_helpers.h"

#include "storage/cvgbookuseitem.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stands in for the pool item: remembers what it was told.
class PoolItemStandIn : public QObject, public CVGBookUseItem
{
    Q_OBJECT
    Q_INTERFACES(CVGBookUseItem)

public:
    // Each call records the count it was given and adds one repaint, so the test can check both
    // the value the storage sent and whether it sent anything at all.
    void setUseCount(int count) override
    {
        useCount = count;
        ++repaints;
    }

    // -1 means setUseCount was never called, which is different from a real count of 0 after
    // removals.
    int useCount = -1; // never told
    int repaints = 0;
};

// Add, Del and Clear select addHashBookUse, delHashBookUse and clearHashBookUse; a Clear step
// ignores its hash.
enum Op { Add, Del, Clear };

} // namespace

TEST(BookUse, CountsFollowAddAndRemove)
{
    const QByteArray photo("0CC175B9C0F1B6A831C399E269772661");
    struct Step
    {
        Op op;
        QByteArray hash;
        int stored;    // valieHashBookUse afterwards
        int shown;     // the pool item's count afterwards
        int repaints;  // the pool item's repaints so far
    };
    // Trace: two adds store 2 and notify twice; three deletes bring the count to 0, and the third
    // still notifies (repaints 5). The empty-hash add and delete neither count nor notify. After
    // Clear the stored count is 0, but the item still shows 1 because clearing sends it nothing;
    // the next add starts again at 1.
    const Step steps[] = {
        {Add, photo, 1, 1, 1},
        {Add, photo, 2, 2, 2},
        {Del, photo, 1, 1, 3},
        {Del, photo, 0, 0, 4},
        // Never below 0, and the item is still told.
        {Del, photo, 0, 0, 5},
        {Add, QByteArray(), 0, 0, 5},
        {Del, QByteArray(), 0, 0, 5},
        {Add, photo, 1, 1, 6},
        // Counts are forgotten; the item keeps its last count, unrepainted.
        {Clear, photo, 0, 1, 6},
        {Add, photo, 1, 1, 7},
    };
    CVGStorage storage;
    PoolItemStandIn item;
    // The storage finds the item to notify through this map entry, keyed by the photo's hash.
    storage.poolItems().insert(photo, &item);
    int n = 0;
    for (const Step &step : steps) {
        if (step.op == Add)
            storage.addHashBookUse(step.hash);
        else if (step.op == Del)
            storage.delHashBookUse(step.hash);
        else
            storage.clearHashBookUse();
        // Checking after every step makes a wrong count, or an extra or missing notification,
        // point to the step that caused it.
        EXPECT_EQ(storage.valieHashBookUse(photo), step.stored) << "step " << n;
        EXPECT_EQ(item.useCount, step.shown) << "step " << n;
        EXPECT_EQ(item.repaints, step.repaints) << "step " << n;
        ++n;
    }
}

TEST(BookUse, PhotosWithoutALivePoolItem)
{
    CVGStorage storage;
    // The object is deleted after it is registered, so the map entry under GONE refers to an
    // object that no longer exists. PLAIN maps to a QObject that is not a CVGBookUseItem, and
    // UNLISTED has no entry at all.
    auto gone = std::make_unique<PoolItemStandIn>();
    QObject notAPoolItem;
    storage.poolItems().insert("GONE", gone.get());
    storage.poolItems().insert("PLAIN", &notAPoolItem);
    gone.reset();

    // Only the counts change.
    for (const QByteArray &hash : {QByteArray("GONE"), QByteArray("PLAIN"), QByteArray("UNLISTED")}) {
        // Add, add, delete must leave 1 for each hash, so the counts are kept even when there is
        // no item to tell.
        storage.addHashBookUse(hash);
        storage.addHashBookUse(hash);
        storage.delHashBookUse(hash);
        EXPECT_EQ(storage.valieHashBookUse(hash), 1) << hash.constData();
    }
    // Another photo's item is not told.
    PoolItemStandIn other;
    storage.poolItems().insert("OTHER", &other);
    // Changing one hash's count must notify only that hash's item, so OTHER's repaints stay at 0.
    storage.addHashBookUse("UNLISTED");
    EXPECT_EQ(other.repaints, 0);
}

namespace {

// The factory is a plain function with no context argument, so the factory and the queue report
// through this log via a global pointer.
struct PreviewLog
{
    int made = 0;
    bool destroyed = false;
    std::vector<std::pair<QString, QString>> queued;
};
// This pointer is set only while the PreviewEngine test runs, and the code below uses it without
// checking for null.
PreviewLog *g_previewLog = nullptr;

class PreviewStandIn : public CVGPreviewQueue
{
public:
    ~PreviewStandIn() override { g_previewLog->destroyed = true; }
    // An empty preview file or an empty page XML is refused; anything else is recorded, so the
    // test can see which requests reached the queue.
    bool addSource(const QString &previewFile, const QString &pageXml) override
    {
        if (previewFile.isEmpty() || pageXml.isEmpty())
            return false;
        g_previewLog->queued.emplace_back(previewFile, pageXml);
        return true;
    }
};

// This function has the signature setPreviewEngineFactory expects. It ignores both arguments and
// counts each call as one creation.
CVGPreviewQueue *makePreviewStandIn(CVGStorage *, QGLWidget *)
{
    ++g_previewLog->made;
    return new PreviewStandIn;
}

} // namespace

TEST(PreviewEngine, CompositeElementsGoToTheRenderer)
{
    PreviewLog log;
    g_previewLog = &log;
    {
        CVGStorage storage;
        // No renderer yet, whatever is asked.
        EXPECT_FALSE(storage.getCompositeElement("pages:\\\\P1", "<PAGE/>"));
        // With no factory registered, initPreviewEngine leaves the engine null.
        storage.initPreviewEngine(nullptr);
        EXPECT_EQ(storage.previewEngine(), nullptr) << "no renderer library registered";

        CVGStorage::setPreviewEngineFactory(&makePreviewStandIn);
        // initPreviewEngine is called twice here, yet made stays at 1, so a second call keeps the
        // existing engine.
        storage.initPreviewEngine(nullptr);
        storage.initPreviewEngine(nullptr);
        EXPECT_EQ(log.made, 1) << "one renderer per storage";
        ASSERT_NE(storage.previewEngine(), nullptr);

        EXPECT_TRUE(storage.getCompositeElement("pages:\\\\P1", "<PAGE/>"));
        // Requests with an empty file or empty XML return false and are not queued, which is why
        // the queue holds only P1.
        EXPECT_FALSE(storage.getCompositeElement("", "<PAGE/>"));
        EXPECT_FALSE(storage.getCompositeElement("pages:\\\\P2", ""));
        ASSERT_EQ(log.queued.size(), 1u);
        EXPECT_EQ(log.queued[0].first, QStringLiteral("pages:\\\\P1"));
        EXPECT_FALSE(log.destroyed);
    }
    // Leaving the scope destroys the storage, and the engine's destructor sets destroyed, which
    // shows the storage deletes the engine it owns.
    EXPECT_TRUE(log.destroyed) << "the storage deletes its renderer";
    // The static factory and the global are reset so that later tests start with no factory
    // registered.
    CVGStorage::setPreviewEngineFactory(nullptr);
    g_previewLog = nullptr;
}

#include "storage_bookuse_test.moc"
