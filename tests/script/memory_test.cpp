// Script objects are freed by the collector as the script drops them, without
// collectGarbage: a long loop that makes every value class, and every tenth
// turn a 256 x 256 image painted on, keeps its memory flat.
#include "scripttest_runner.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Resident memory of this process, for the script.
class MemoryProbe : public QObject
{
    Q_OBJECT

public slots:
    double residentMb() const
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toDouble() * 4096 / (1024 * 1024) : -1;
    }
};

const char *kLoop = R"(
var turns = 100000;
var warmUp = 1000;
var base = 0;
for (var i = 0; i < turns; ++i) {
    if (i == warmUp)
        base = probe.residentMb();
    var point = new QPoint(i, -i);
    var pointF = new QPointF(i / 3, 0.5);
    var rect = new QRect(0, 0, i, 2);
    var rectF = new QRectF(0.5, 0.5, i, 3);
    var corner = rect.topLeft();
    var colour = new QColor(i & 255, 10, 20, 255);
    var darker = colour.darker();
    var linear = new QLinearGradient(0, 0, 10, 10);
    linear.setColorAt(0.5, colour);
    var radial = new QRadialGradient(5, 5, 5);
    var conical = new QConicalGradient(5, 5, i % 360);
    var brush = new QBrush(colour);
    var pen = new QPen(brush, 2);
    var font = new QFont("DejaVu Sans", 9);
    var metrics = new QFontMetricsF(font);
    var margins = new QMargins(1, 2, 3, 4);
    var reader = new QXmlStreamReader("<a b='1'/>");
    reader.readNext();
    var image = new QImage();
    var empty = new QPainter();
    if (i % 10 == 0) {
        var canvas = new QImage(256, 256, "Format_ARGB32");
        var painter = new QPainter(canvas);
        painter.fillRect(0, 0, 256, 256, colour);
        painter.setBrush(brush);
        painter.drawRect(1, 1, 100, 100);
        painter.end();
        var texture = new QBrush(canvas);
    }
}
probe.residentMb() - base;
)";

TEST(ScriptMemory, DroppedObjectsAreCollected)
{
    scripttest::ScriptTestRunner runner;
    MemoryProbe probe;
    runner.addGlobal(&probe, QStringLiteral("probe"));
    runner.engine().setTimeLimit(600000);
    const QScriptValue grown = runner.engine().runScript(QString::fromLatin1(kLoop), QStringLiteral("loop.js"));
    ASSERT_TRUE(grown.isNumber()) << grown.toString().toStdString();
    // 10,000 images of 256 KB each were made: without the collector knowing
    // their pixels, memory grows by hundreds of megabytes.
    EXPECT_LT(grown.toNumber(), 20.0) << "MB grown after the warm-up";
}

// Images alone make few script objects, so the collector runs only because
// it is told their pixel bytes (without that, this loop holds 2 GB).
TEST(ScriptMemory, DroppedImagesAreCollected)
{
    scripttest::ScriptTestRunner runner;
    MemoryProbe probe;
    runner.addGlobal(&probe, QStringLiteral("probe"));
    runner.engine().setTimeLimit(600000);
    const QScriptValue grown = runner.engine().runScript(QStringLiteral(R"(
var base = 0;
for (var i = 0; i < 2000; ++i) {
    if (i == 100)
        base = probe.residentMb();
    var image = new QImage(512, 512, "Format_ARGB32");
    new QPainter(image).fillRect(0, 0, 512, 512, new QColor(i & 255, 0, 0, 255));
}
probe.residentMb() - base;
)"), QStringLiteral("images.js"));
    ASSERT_TRUE(grown.isNumber()) << grown.toString().toStdString();
    // A few dozen images may wait for the next collection.
    EXPECT_LT(grown.toNumber(), 100.0) << "MB grown after the warm-up";
}

} // namespace

#include "memory_test.moc"
