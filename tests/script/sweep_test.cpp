// Every script method of every script class, found through the meta-object,
// called with no arguments, arguments of the wrong kinds and numbers that are
// not finite or far out of range; likewise every constructor and global
// function but the two modal ones. Nothing may crash or leave an exception
// of ours; ./scripts/script-checks.sh runs this under ASan and UBSan.
#include "script/cvgscriptengine.h"

#include <QDir>
#include <QMetaMethod>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Qt's own warnings about the bad values are expected by the thousand.
class QuietMessages
{
public:
    // Installs a handler that drops every message and restores the previous one on destruction. As
    // the fixture's last member, it is built after the engine and destroyed before it.
    QuietMessages() { m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); }
    ~QuietMessages() { qInstallMessageHandler(m_previous); }

private:
    // The handler returned by qInstallMessageHandler when this one was installed.
    QtMessageHandler m_previous;
};

// 38 values: non-finite and extreme numbers, strings, null, undefined, and objects of every script
// class, null ones included. argumentLists gives the empty list, then for each length from 1 to 7
// and each value one list repeating that value and one mixing values 5 apart. For example, n = 3
// and v = 0 give NaN, 2147483647, 7. That makes 1 + 7 × 38 × 2 = 533 calls per function.
// sweepFunction catches each exception, so every call is counted.
const char *kPool = R"(
var pool = [NaN, Infinity, -Infinity, 1e300, -1e10, 2147483647, -2147483648, -1, 0, 0.5, 7,
            "x", "", "Format_ARGB32", "SolidPattern", null, undefined, true, {}, [], function () {},
            new QPoint(1, 1), new QPointF(NaN, 1), new QRectF(0, 0, Infinity, 1), new QRect(0, 0, 2, 2),
            new QColor(), new QImage(4, 4, "Format_ARGB32"), new QImage(), new QBrush(), new QPen(),
            new QLinearGradient(0, 0, 1, 1), new QRadialGradient(1, 1, 1), new QConicalGradient(0, 0, 0),
            new QFont(), new QFontMetricsF(), new QMargins(), new QXmlStreamReader(), new QPainter()];
var maxArgs = 7;
function argumentLists(each) {
    each([]);
    for (var n = 1; n <= maxArgs; ++n) {
        for (var v = 0; v < pool.length; ++v) {
            var same = [];
            var mixed = [];
            for (var k = 0; k < n; ++k) {
                same.push(pool[v]);
                mixed.push(pool[(v + 5 * k) % pool.length]);
            }
            each(same);
            each(mixed);
        }
    }
}
function sweepFunction(fn, self) {
    var calls = 0;
    argumentLists(function (args) {
        try { fn.apply(self, args); } catch (e) { }
        ++calls;
    });
    return calls;
}
)";

// name labels failures; make is a script expression evaluated to build the object.
struct Target
{
    const char *name;
    const char *make;
};

// The image and painter appear twice, so their methods run both with and without data or a device.
const Target kTargets[] = {
    {"QScriptPoint", "new QPoint(1, 2)"},
    {"QScriptPointF", "new QPointF(1, 2)"},
    {"QScriptRect", "new QRect(0, 0, 5, 5)"},
    {"QScriptRectF", "new QRectF(0, 0, 5, 5)"},
    {"QScriptColor", "new QColor(1, 2, 3, 255)"},
    {"QScriptImage", "new QImage(8, 8, 'Format_ARGB32')"},
    {"QScriptImage null", "new QImage()"},
    {"QScriptLinearGradient", "new QLinearGradient(0, 0, 1, 1)"},
    {"QScriptRadialGradient", "new QRadialGradient(1, 1, 1)"},
    {"QScriptConicalGradient", "new QConicalGradient(0, 0, 0)"},
    {"QScriptBrush", "new QBrush(new QColor(1, 2, 3, 255))"},
    {"QScriptPen", "new QPen()"},
    {"QScriptFont", "new QFont('DejaVu Sans', 9)"},
    {"QScriptMargins", "new QMargins(1, 2, 3, 4)"},
    {"QScriptFontMetricsF", "new QFontMetricsF()"},
    {"QScriptXmlStreamReader", "new QXmlStreamReader('<a b=\"1\"><c/>text</a>')"},
    {"QScriptPainter active", "new QPainter(new QImage(32, 32, 'Format_ARGB32'))"},
    {"QScriptPainter empty", "new QPainter()"},
};

class Sweep : public ::testing::Test
{
protected:
    // Relative names such as "x" then land in the temporary folder. The pool script must run
    // cleanly, or no sweep has its values.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousDir = QDir::currentPath();
        // save, load, include and fromFile get names like "x": keep their files here.
        QDir::setCurrent(m_dir.path());
        m_engine.setTimeLimit(600000);
        m_engine.runScript(QString::fromLatin1(kPool), QStringLiteral("pool.js"));
        ASSERT_FALSE(m_engine.hasUncaughtException());
    }
    // Restores the working folder before the fixture's members, m_dir among them, are destroyed.
    void TearDown() override { QDir::setCurrent(m_previousDir); }

    // Calls the script's sweepFunction with the method and its object. sweepFunction catches each
    // call's exception, so anything still uncaught fails the test. clearExceptions() gives the
    // next sweep a clean start. Returns the call count, 533 per function.
    int sweep(const QScriptValue &function, const QScriptValue &self)
    {
        const QScriptValue result = m_engine.globalObject().property(QStringLiteral("sweepFunction"))
                                        .call(QScriptValue(), QScriptValueList() << function << self);
        EXPECT_FALSE(m_engine.hasUncaughtException()) << m_engine.uncaughtException().toString().toStdString();
        m_engine.clearExceptions();
        return result.toInt32();
    }

    QTemporaryDir m_dir;
    QString m_previousDir;
    CVGScriptEngine m_engine;
    QuietMessages m_quiet;
};

TEST_F(Sweep, EveryMethodOfEveryClass)
{
    int calls = 0;
    for (const Target &target : kTargets) {
        const QScriptValue object = m_engine.evaluate(QString::fromLatin1(target.make));
        ASSERT_TRUE(object.isQObject()) << target.name;
        const QMetaObject *meta = object.toQObject()->metaObject();
        QSet<QByteArray> names;
        // Starting at methodOffset() skips methods inherited from base classes such as QObject.
        // The set sweeps each overloaded name once, through its single script property.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            names.insert(meta->method(i).name());
        ASSERT_FALSE(names.isEmpty()) << target.name;
        for (const QByteArray &name : names) {
            const QScriptValue method = object.property(QString::fromLatin1(name));
            ASSERT_TRUE(method.isFunction()) << target.name << "." << name.constData();
            calls += sweep(method, object);
        }
    }
    // At 533 calls per name, this needs at least 19 method names across all targets.
    EXPECT_GT(calls, 10000);
}

TEST_F(Sweep, EveryConstructorAndGlobalFunction)
{
    // Each function is called through apply with an undefined this, so constructors run as plain
    // functions, not with new.
    const char *globals[] = {"qDebug", "CDXMessageBox", "CDXContextMenu", "include", "collectGarbage", "QPoint",
                             "QPointF", "QRect", "QRectF", "QColor", "QImage", "QLinearGradient", "QRadialGradient",
                             "QConicalGradient", "QBrush", "QPen", "QFont", "QMargins", "QFontMetricsF", "QPainter",
                             "QXmlStreamReader"};
    for (const char *name : globals) {
        const QScriptValue fn = m_engine.globalObject().property(QString::fromLatin1(name));
        ASSERT_TRUE(fn.isFunction()) << name;
        sweep(fn, QScriptValue());
    }
}

// Painting after the sweep's mutations: huge font sizes, odd transforms and
// pens reach the raster engine only as far as the guards let them.
TEST_F(Sweep, PaintingWithMutatedState)
{
    // The script's last expression is "painted", so that is the result only if the run reached the
    // end. The two scale calls compound to a factor of 1e18, and the last pen has a negative
    // width.
    const QScriptValue result = m_engine.runScript(QStringLiteral(R"(
var image = new QImage(64, 64, "Format_ARGB32");
var p = new QPainter(image);
var font = new QFont("DejaVu Sans", 9);
font.setPixelSize(2147483647);
p.setFont(font);
p.drawText(10, 10, "huge");
font.setPointSize(1000000);
p.setFont(font);
p.drawText(new QRectF(0, 0, 64, 64), "AlignLeft", "big");
p.boundingRect(0, 0, 64, 64, "AlignLeft", "big");
p.scale(1e9, 1e9);
p.scale(1e9, 1e9);
p.drawRect(0, 0, 1000000000, 1000000000);
p.drawEllipse(new QRectF(-1e9, -1e9, 1e9, 1e9));
p.fillRect(0, 0, 1000000000, 1000000000, new QColor(1, 2, 3, 255));
p.drawImage(new QRectF(0, 0, 1e9, 1e9), image, new QRectF(0, 0, 1e9, 1e9));
p.setPen(new QPen(new QBrush(new QColor(1, 2, 3, 255)), 1e9));
p.drawLine(0, 0, 10, 10);
p.setPen(new QPen(new QBrush(new QColor(1, 2, 3, 255)), -5));
p.drawLine(0, 0, 10, 10);
p.end();
"painted";
)"), QStringLiteral("mutated.js"));
    EXPECT_EQ(result.toString().toStdString(), "painted");
}

} // namespace
