// The engine as native code sees it: its globals, published objects, the
// process-wide pointer, the popups' registration, reports of native calls,
// and teardown with objects the scripts own.
#include "script/cvgscriptengine.h"
#include "script/qscriptimage.h"
#include "script/qscriptpainter.h"

#include <QPointer>
#include <QScriptValueIterator>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Converts to std::string so googletest prints failing values as readable text.
std::string str(const QString &s)
{
    return s.toStdString();
}

// Messages of the engine's category, while one lives.
class ScriptMessages
{
public:
    // The list is static and cleared here, so each capture starts empty; the handler installed
    // before is kept so the destructor can put it back. Two captures alive at once would share one
    // list.
    ScriptMessages()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(capture);
    }
    ~ScriptMessages() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Only messages of the editor.script category are kept; all others are dropped and never reach
    // the handler installed before.
    static void capture(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("editor.script"))
            s_lines << text;
    }
    // Static because the installed handler is a plain function pointer with no object to hold the
    // list.
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList ScriptMessages::s_lines;

// Walks the global object and keeps the expected names in the order met; joining both lists checks
// the order and catches a missing or doubled name. Each must be a writable function of declared
// length 0.
TEST(ScriptEngine, GlobalsInTheirOrder)
{
    CVGScriptEngine engine;
    const QStringList expected = {
        "qDebug", "alert", "CDXMessageBox", "CDXContextMenu", "include", "collectGarbage", "getColorFromDialog",
        "QPoint", "QPointF", "QRect", "QRectF", "QColor", "QImage", "QLinearGradient", "QRadialGradient",
        "QConicalGradient", "QBrush", "QPen", "QFont", "QMargins", "QFontMetricsF", "QPainter", "QXmlStreamReader"};
    QStringList seen;
    QScriptValueIterator it(engine.globalObject());
    while (it.hasNext()) {
        it.next();
        if (expected.contains(it.name())) {
            seen << it.name();
            EXPECT_TRUE(it.value().isFunction()) << str(it.name());
            EXPECT_EQ(it.value().property(QStringLiteral("length")).toInt32(), 0) << str(it.name());
            EXPECT_FALSE(it.flags() & QScriptValue::ReadOnly) << str(it.name());
        }
    }
    EXPECT_EQ(str(seen.join(QLatin1Char(' '))), str(expected.join(QLatin1Char(' '))));
}

// The timer belongs to the unique_ptr and outlives the engine's scope, so reading its name
// afterwards checks the engine left it alive. The null-object and empty-name calls are checked
// only through typeof none.
TEST(ScriptEngine, PublishesObjectsWithQtOwnership)
{
    auto published = std::make_unique<QTimer>();
    published->setObjectName(QStringLiteral("kept"));
    {
        CVGScriptEngine engine;
        engine.addGlobalObject(published.get(), QStringLiteral("thing"));
        engine.addGlobalObject(nullptr, QStringLiteral("none"));
        engine.addGlobalObject(published.get(), QString());
        EXPECT_EQ(str(engine.evaluate(QStringLiteral("typeof thing")).toString()), "object");
        EXPECT_EQ(str(engine.evaluate(QStringLiteral("typeof none")).toString()), "undefined");
        // Own members only: the class's interval, not QObject's objectName
        // and deleteLater.
        EXPECT_EQ(str(engine.evaluate(QStringLiteral("typeof thing.interval + typeof thing.objectName + "
                                                     "typeof thing.deleteLater")).toString()),
                  "numberundefinedundefined");
    }
    EXPECT_EQ(str(published->objectName()), "kept") << "the engine never deletes what was published";
}

// One object is published under two names, and the lookup returns the one the global object
// enumerates first. The plain object and number make the search pass over values that wrap no
// QObject.
TEST(ScriptEngine, ScriptValueByObject)
{
    CVGScriptEngine engine;
    QObject first;
    QObject other;
    engine.addGlobalObject(&first, QStringLiteral("firstName"));
    engine.addGlobalObject(&first, QStringLiteral("secondName"));
    engine.globalObject().setProperty(QStringLiteral("plain"), engine.newObject());
    engine.globalObject().setProperty(QStringLiteral("number"), 5);

    const QScriptValue found = engine.scriptValueByObject(&first);
    ASSERT_TRUE(found.isQObject());
    EXPECT_TRUE(found.strictlyEquals(engine.globalObject().property(QStringLiteral("firstName"))))
        << "the first property in enumeration order";
    EXPECT_TRUE(engine.scriptValueByObject(&other).isNull());
    // Values that wrap no QObject never match, not even a null object.
    EXPECT_TRUE(engine.scriptValueByObject(nullptr).isNull());
}

// scriptEngine is the process-wide pointer: another engine's destruction leaves it alone;
// destroying the engine it points to sets it to null.
TEST(ScriptEngine, ProcessWidePointerIsClearedWithItsEngine)
{
    auto engine = std::make_unique<CVGScriptEngine>();
    scriptEngine = engine.get();
    {
        CVGScriptEngine other;
    }
    EXPECT_EQ(scriptEngine, engine.get()) << "another engine going leaves it";
    engine.reset();
    EXPECT_EQ(scriptEngine, nullptr);
}

// A registered constructor that makes no object, to check that the script then also gets null.
QObject *nullPopup(const QString &, QWidget *)
{
    return nullptr;
}

// The constructors are static, so the test sets them back to nullptr before it ends, leaving no
// registration for later tests.
TEST(ScriptEngine, PopupsAnswerNullWithoutConstructors)
{
    CVGScriptEngine engine;
    CVGScriptEngine::setMessageBoxConstructor(nullptr);
    CVGScriptEngine::setContextMenuConstructor(nullptr);
    EXPECT_TRUE(engine.evaluate(QStringLiteral("CDXMessageBox(0, '{}')")).isNull());
    EXPECT_TRUE(engine.evaluate(QStringLiteral("CDXContextMenu('{}')")).isNull());
    CVGScriptEngine::setMessageBoxConstructor(nullPopup);
    EXPECT_TRUE(engine.evaluate(QStringLiteral("CDXMessageBox(0, '{}')")).isNull());
    CVGScriptEngine::setMessageBoxConstructor(nullptr);
    EXPECT_FALSE(engine.hasUncaughtException());
}

TEST(ScriptEngine, NativeCallsReportAndClear)
{
    ScriptMessages messages;
    CVGScriptEngine engine;
    engine.runScript(QStringLiteral("function close() {\n  return missing.value;\n}"), QStringLiteral("control.js"));
    const QScriptValue result = engine.callFunction(engine.globalObject().property(QStringLiteral("close")));
    EXPECT_TRUE(result.isError());
    EXPECT_FALSE(engine.hasUncaughtException()) << "cleared after the report";
    ASSERT_EQ(messages.lines().size(), 1);
    EXPECT_EQ(str(messages.lines().first().section(QLatin1Char(':'), 0, 2)), "control.js:2: ReferenceError");
    EXPECT_FALSE(engine.isRunning());
    // After the cleared error the engine runs another script normally.
    EXPECT_EQ(engine.runScript(QStringLiteral("1 + 1"), QStringLiteral("next.js")).toInt32(), 2);
    // A missing file gives a false value, and the latest report names its path.
    EXPECT_EQ(engine.runFile(QStringLiteral("/no/such/control.js")).toBool(), false);
    EXPECT_TRUE(messages.lines().last().contains(QLatin1String("/no/such/control.js")));
}

// Teardown deletes what the scripts own, in whatever order the collector
// picks: an image with a painter still on it, the painter, the values.
TEST(ScriptEngine, TeardownDeletesScriptObjects)
{
    // A QPointer turns null when its object is deleted, so what teardown deleted can be checked
    // after the engine is gone.
    QPointer<QObject> image;
    QPointer<QObject> painter;
    QPointer<QObject> point;
    {
        CVGScriptEngine engine;
        engine.runScript(QStringLiteral("var img = new QImage(32, 32, 'Format_ARGB32');\n"
                                        "var p = new QPainter(img);\n"
                                        "p.fillRect(0, 0, 8, 8, new QColor(1, 2, 3, 255));\n"
                                        "var pt = new QPoint(1, 2);"),
                         QStringLiteral("teardown.js"));
        image = engine.globalObject().property(QStringLiteral("img")).toQObject();
        painter = engine.globalObject().property(QStringLiteral("p")).toQObject();
        point = engine.globalObject().property(QStringLiteral("pt")).toQObject();
        ASSERT_TRUE(image && painter && point);
        // The painter is still active on the image when the engine ends.
        EXPECT_TRUE(static_cast<QScriptPainter *>(painter.data())->isActive());
    }
    EXPECT_TRUE(!image && !painter && !point);
}

// The image is deleted while the painter on the stack is still on it; afterwards both the painter
// and the QPainter it holds must report no active painting.
TEST(ScriptEngine, ImageGoingFirstEndsThePainting)
{
    CVGScriptEngine engine;
    auto *image = new QScriptImage(&engine, 16, 16, QImage::Format_ARGB32);
    QScriptPainter painter(&engine, image);
    ASSERT_TRUE(painter.isActive());
    EXPECT_EQ(image->activePainter(), &painter);
    delete image;
    EXPECT_FALSE(painter.isActive());
    EXPECT_FALSE(painter.painter()->isActive());
}

} // namespace
