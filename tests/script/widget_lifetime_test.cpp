// Lifetimes of script widgets: the widget table, wrappers deleted inside
// their own events, the engine's teardown with editor widgets, layouts and
// controls alive, memory over many made and dropped widgets, and every script
// method of a wrapper whose widget is gone.
#include "scripttest_runner.h"
#include "widgetdriver.h"

#include "script/cvgscriptengine.h"
#include "script/qscriptpainter.h"
#include "script/qscriptwidget.h"
#include "common/testtime.h"

#include <QApplication>
#include <QFile>
#include <QMetaMethod>
#include <QPointer>
#include <QScriptValue>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Registered by the script engine under this name; declared here to be read.
Q_DECLARE_METATYPE(QScriptValue)

namespace {

void processEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 / (1024 * 1024) : -1;
}

TEST(ScriptWidgetTable, AnEntryGoesWithTheWrapperThatItNames)
{
    CVGScriptEngine engine;
    auto widget = std::make_unique<QWidget>();
    auto *first = new QScriptWidget(&engine, widget.get(), QScriptWidget::Borrowed);
    EXPECT_EQ(engine.wrapperOf(widget.get()), first);
    auto *second = new QScriptWidget(&engine, widget.get(), QScriptWidget::Borrowed);
    EXPECT_EQ(engine.wrapperOf(widget.get()), second) << "the newest wrapper replaces the entry";
    delete first;
    EXPECT_EQ(engine.wrapperOf(widget.get()), second) << "an older wrapper leaves the newer entry alone";
    delete second;
    EXPECT_EQ(engine.wrapperOf(widget.get()), nullptr) << "no entry outlives its wrapper";
    EXPECT_TRUE(widget) << "a borrowed wrapper deletes nothing";
}

TEST(ScriptWidgetTable, ANewWidgetAtAReusedAddressFindsNoOldWrapper)
{
    CVGScriptEngine engine;
    int reused = 0;
    for (int i = 0; i < 50; ++i) {
        auto *widget = new QWidget;
        const quintptr address = quintptr(widget);
        // The wrapper goes first (collected), then the widget.
        delete new QScriptWidget(&engine, widget, QScriptWidget::Borrowed);
        delete widget;
        auto *next = new QWidget;
        reused += quintptr(next) == address ? 1 : 0;
        EXPECT_EQ(engine.wrapperOf(next), nullptr);
        // And the widget first: its wrapper leaves the table at once.
        auto *wrapper = new QScriptWidget(&engine, next, QScriptWidget::Borrowed);
        delete next;
        EXPECT_EQ(engine.wrapperOf(next), nullptr);
        delete wrapper;
    }
#ifndef __SANITIZE_ADDRESS__
    // The allocator hands freed blocks back, so the address case is met
    // (AddressSanitizer holds freed blocks back on purpose).
    EXPECT_GT(reused, 0);
#else
    (void)reused;
#endif
}

// A collection inside a handler deletes the wrapper while its filter or paint
// handling is on the stack: here the handler deletes it outright.
TEST(ScriptWidgetEvents, AWrapperDeletedInsideItsOwnEventsLeavesNothingBehind)
{
    CVGScriptEngine engine;
    QWidget window;
    window.resize(60, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, scaledMs(1000)));

    auto makeChild = [&]() {
        auto *child = new QWidget(&window);
        child->setGeometry(0, 0, 40, 40);
        child->show();
        return new QScriptWidget(&engine, child, QScriptWidget::Owned);
    };

    QPointer<QScriptWidget> pressed = makeChild();
    QPointer<QWidget> pressedWidget = pressed->widget();
    QObject::connect(pressed, &QScriptWidget::signalMousePress, [&]() { delete pressed.data(); });
    QTest::mousePress(pressedWidget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(pressed);
    processEvents();
    EXPECT_FALSE(pressedWidget) << "the owned widget goes on the next pass";

    QPointer<QScriptWidget> painted = makeChild();
    QPointer<QWidget> paintedWidget = painted->widget();
    QPointer<QScriptPainter> painter;
    QObject::connect(painted, &QScriptWidget::signalPaint, [&](const QScriptValue &value) {
        painter = qobject_cast<QScriptPainter *>(value.toQObject());
        delete painted.data();
    });
    paintedWidget->repaint();
    EXPECT_FALSE(painted);
    EXPECT_FALSE(painter) << "the painter still goes when the signal returns";
    processEvents();
    EXPECT_FALSE(paintedWidget);

    // The painter deleted by its handler, the wrapper kept.
    QPointer<QScriptWidget> kept = makeChild();
    QObject::connect(kept, &QScriptWidget::signalPaint,
                     [&](const QScriptValue &value) { delete value.toQObject(); });
    kept->widget()->repaint();
    kept->widget()->repaint();
    EXPECT_TRUE(kept && kept->widget());
    EXPECT_FALSE(kept->painter());

    // The widget's own parent deleted in the middle of a child's close.
    QPointer<QScriptWidget> closing = makeChild();
    QObject::connect(closing, &QScriptWidget::signalClose, [&]() { delete closing.data(); });
    closing->widget()->close();
    EXPECT_FALSE(closing);
    processEvents();
    // Made here, not by the script: the engine does not own it.
    delete kept.data();
}

// The engine goes while script windows with nested layouts and controls are
// on screen, and getter wrappers stand for the editor's own widgets.
TEST(ScriptWidgetTeardown, EngineDeletionFreesScriptWidgetsAndSparesEditorOnes)
{
    processEvents();
    const int before = QApplication::allWidgets().size();
    auto runner = std::make_unique<scripttest::ScriptTestRunner>();
    auto ui = std::make_unique<scripttest::ScriptWidgetDriver>(&runner->engine());
    runner->addGlobal(ui.get(), QStringLiteral("ui"));
    ui->publishToolBox();
    QPointer<QWidget> main = ui->mainWindow();
    QPointer<QWidget> toolBox = ui->toolBox();
    const int withEditor = QApplication::allWidgets().size();
    runner->engine().runScript(QStringLiteral(R"(
var keep = [];
for (var i = 0; i < 3; ++i) {
    var win = new QWidget();
    var outer = new QBoxLayout("TopToBottom", win);
    var row = new QBoxLayout("LeftToRight");
    outer.addLayout(row, 1);
    var inner = new QBoxLayout("TopToBottom");
    row.addLayout(inner);
    var slider = new QSlider(win), spin = new QDoubleSpinBox(win), combo = new QComboBox(win);
    var edit = new QSimpleTextEdit("text", win);
    row.addWidget(slider, 1);
    inner.addWidget(spin);
    inner.addWidget(combo);
    outer.addWidget(edit);
    combo.addItem("a", "b");
    win.show();
    keep.push(win, outer, row, inner, slider, spin, combo, edit);
}
keep.push(toolBoxTop.window(), toolBoxTop.parentWidget(), toolBoxTop.window().childAt(1, 1));
var loose = new QBoxLayout("LeftToRight");
loose.addWidget(new QSlider());
)"), QStringLiteral("teardown.js"));
    processEvents();
    EXPECT_GT(QApplication::allWidgets().size(), withEditor + 20);
    runner.reset();
    EXPECT_TRUE(main && toolBox) << "the editor's widgets outlive the engine";
    processEvents();
    EXPECT_EQ(QApplication::allWidgets().size(), withEditor) << "every script widget went with the engine";
    ui.reset();
    processEvents();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// Widgets, each control and a layout holding them, made and dropped in a
// loop: memory stays flat and every widget goes.
TEST(ScriptWidgetMemory, TenThousandTurnsOfMadeAndDroppedWidgets)
{
    processEvents();
    const int before = QApplication::allWidgets().size();
    [[maybe_unused]] double grown = 0;
    {
        scripttest::ScriptTestRunner runner;
        scripttest::ScriptWidgetDriver ui(&runner.engine());
        runner.addGlobal(&ui, QStringLiteral("ui"));
        QScriptValue turn = runner.engine().evaluate(QStringLiteral(R"((function (n) {
    for (var i = 0; i < n; ++i) {
        var w = new QWidget();
        var l = new QBoxLayout("TopToBottom", w);
        l.addWidget(new QSlider(w));
        l.addWidget(new QDoubleSpinBox(w));
        var combo = new QComboBox(w);
        combo.addItem("item " + i, "data");
        l.addWidget(combo);
        l.addWidget(new QSimpleTextEdit("text " + i, w));
    }
}))"));
        ASSERT_TRUE(turn.isFunction());
        const int turns = 10000;
        const int batch = 100;
        double base = 0;
        for (int done = 0; done < turns; done += batch) {
            turn.call(QScriptValue(), QScriptValueList() << batch);
            processEvents();
            // After a warm-up, so that Qt's and the engine's caches are filled.
            if (done == 10 * batch)
                base = residentMb();
        }
        runner.engine().collectGarbage();
        processEvents();
        grown = residentMb() - base;
        EXPECT_FALSE(runner.engine().hasUncaughtException());
    }
    processEvents();
#ifndef __SANITIZE_ADDRESS__
    // 20 MB over 9,000 turns would be more than 2 KB kept per turn.
    // (AddressSanitizer keeps freed memory in quarantine: not measured there.)
    EXPECT_LT(grown, 20.0) << "resident memory grew by " << grown << " MB";
#endif
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// Every script method of the widget and each control, with no and wrong-kind
// arguments, once the widget is gone: the empty value of its type.
struct SweepCase
{
    const char *what;
    const char *constructor;
};

class ScriptWidgetSweep : public ::testing::TestWithParam<SweepCase>
{
};

bool isEmptyResult(const QMetaMethod &method, const QVariant &result)
{
    const int type = method.returnType();
    if (type == QMetaType::Void)
        return true;
    if (type == qMetaTypeId<QScriptValue>()) {
        const QScriptValue value = result.value<QScriptValue>();
        return !value.isValid() || value.isNull();
    }
    if (type == QMetaType::QString)
        return result.toString().isEmpty();
    if (type == QMetaType::Bool)
        return !result.toBool();
    return result.toDouble() == 0;
}

TEST_P(ScriptWidgetSweep, EveryMethodOfAGoneWidgetAnswersEmpty)
{
    CVGScriptEngine engine;
    const QScriptValue value = engine.evaluate(QString::fromLatin1(GetParam().constructor));
    QScriptWidget *wrapper = QScriptWidget::fromValue(value);
    ASSERT_TRUE(wrapper);
    delete wrapper->widget();
    const QMetaObject *meta = wrapper->metaObject();
    const QScriptValue wrong[] = {QScriptValue(), QScriptValue(&engine, 5), QScriptValue(&engine, QStringLiteral("x")),
                                  engine.newObject(), engine.evaluate(QStringLiteral("new QColor(1, 2, 3, 4)"))};
    int swept = 0;
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() == QMetaMethod::Signal || name == "destroyWidget")
            continue;
        for (const QScriptValue &arg : wrong) {
            // Each parameter: its type's default, or the wrong-kind value for
            // a script value.
            QVariant storage[10];
            QGenericArgument args[10];
            for (int p = 0; p < method.parameterCount() && p < 10; ++p) {
                const int type = method.parameterType(p);
                storage[p] = type == qMetaTypeId<QScriptValue>() ? QVariant::fromValue(arg)
                                                                 : QVariant(QVariant::Type(type));
                args[p] = QGenericArgument(storage[p].typeName(), storage[p].constData());
            }
            QVariant result(QVariant::Type(method.returnType() == QMetaType::Void ? QMetaType::UnknownType
                                                                                  : method.returnType()));
            if (method.returnType() == qMetaTypeId<QScriptValue>())
                result = QVariant::fromValue(QScriptValue());
            const QGenericReturnArgument ret = method.returnType() == QMetaType::Void
                ? QGenericReturnArgument()
                : QGenericReturnArgument(method.typeName(), const_cast<void *>(result.constData()));
            ASSERT_TRUE(method.invoke(wrapper, Qt::DirectConnection, ret, args[0], args[1], args[2], args[3], args[4],
                                      args[5], args[6], args[7], args[8], args[9]))
                << method.methodSignature().constData();
            EXPECT_TRUE(isEmptyResult(method, result)) << method.methodSignature().constData() << " answered "
                                                       << result.toString().toStdString();
        }
        ++swept;
    }
    EXPECT_GT(swept, 10);
    // And from the script: every function of the wrapper, with no and
    // wrong-kind arguments, raises nothing of ours and answers empty.
    engine.globalObject().setProperty(QStringLiteral("gone"), value);
    const QScriptValue bad = engine.evaluate(QStringLiteral(R"(
var bad = [];
var visited = 0;
var argLists = [[], [5], ["x"], [{}], [new QColor(1, 2, 3, 4), "AlignTop", 3], [1, 2, 3, 4, 5, 6, 7]];
for (var name in gone) {
    // Signals are emitted when called: QObject's destroyed so emitted for a
    // live wrapper takes the engine's own bookkeeping down.
    if (typeof gone[name] !== "function" || /^(signal|destroyed|objectNameChanged|destroyWidget)/.test(name))
        continue;
    ++visited;
    argLists.forEach(function (args) {
        try {
            var r = gone[name].apply(gone, args);
            if (!(r === undefined || r === null || r === "" || r === false || r === 0))
                bad.push(name + "(" + args.length + ") = " + r);
        } catch (e) {
            // The engine's own refusal of an argument list that fits no
            // overload (a TypeError or "too few arguments") is not ours.
            if (!/^(TypeError|SyntaxError: too few arguments)/.test(String(e)))
                bad.push(name + ": " + e);
        }
    });
}
visited > 10 ? bad.join("; ") : "only " + visited + " methods visited";
)"));
    EXPECT_EQ(bad.toString().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Classes, ScriptWidgetSweep,
                         ::testing::Values(SweepCase{"Widget", "new QWidget()"}, SweepCase{"Slider", "new QSlider()"},
                                           SweepCase{"DoubleSpinBox", "new QDoubleSpinBox()"},
                                           SweepCase{"ComboBox", "new QComboBox()"},
                                           SweepCase{"SimpleTextEdit", "new QSimpleTextEdit()"}),
                         [](const ::testing::TestParamInfo<SweepCase> &info) { return std::string(info.param.what); });

} // namespace
