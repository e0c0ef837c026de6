// The script widgets: the groups' test scripts with the "ui" driver, and the
// painter scenes drawn in a paint handler.
#include "testpaths.h"
#include "painter_scenes.h"
#include "scripttest_runner.h"
#include "widgetdriver.h"

#include "script/cvgscriptengine.h"
#include "script/qscriptwidget.h"
#include "common/testtime.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class WidgetScriptFile : public ::testing::TestWithParam<const char *>
{
};

TEST_P(WidgetScriptFile, EveryRowPasses)
{
    scripttest::ScriptTestRunner runner;
    scripttest::ScriptWidgetDriver ui(&runner.engine());
    runner.addGlobal(&ui, QStringLiteral("ui"));
    const QString path = QStringLiteral(PB_SOURCE_DIR "/tests/script/js/") + QLatin1String(GetParam());
    const QVector<scripttest::RowResult> results = runner.runFile(path);
    EXPECT_FALSE(results.isEmpty()) << "no rows ran";
    for (const scripttest::RowResult &r : results)
        EXPECT_TRUE(r.passed) << r.row.toStdString() << ": " << r.detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Groups, WidgetScriptFile, ::testing::Values("widget.js", "layout.js", "controls.js", "modal.js", "ownership.js"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace

namespace {

// The painter scenes drawn by a script widget's paint handler: what the
// widget shows (QWidget::grab) equals QPainter drawing the same scene over the
// widget's background.
class WidgetPaintScene : public ::testing::TestWithParam<Scene>
{
};

TEST_P(WidgetPaintScene, GrabMatchesQPainter)
{
    const Scene &scene = GetParam();
    CVGScriptEngine engine;
    const QString program = QString::fromUtf8(kPrelude)
        + QStringLiteral("p.end();\nvar w = new QWidget();\nw.resize(64, 64);\n"
                         "w.signalPaint.connect(function (p) {\n")
        + QString::fromStdString(scene.js) + QStringLiteral("\n});\nw.show();\n");
    engine.runScript(program, QStringLiteral("scene.js"));
    QWidget *widget = QScriptWidget::widgetOf(engine.globalObject().property(QStringLiteral("w")));
    ASSERT_TRUE(widget);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget, scaledMs(1000)));
    const QImage actual = widget->grab().toImage();
    ASSERT_EQ(actual.size(), QSize(64, 64));

    QImage expected(64, 64, actual.format());
    expected.fill(widget->palette().color(QPalette::Window));
    {
        QPainter p(&expected);
        startLikeScript(p);
        scene.cpp(p);
    }
    const PixelDifference diff = largestDifference(actual, expected);
    // The same raster engine and target format on both sides; 1 allows a
    // rounding of the pixmap's conversion back to an image.
    EXPECT_LE(diff.worst, 1) << "at (" << diff.where.x() << ", " << diff.where.y() << ")";
}

INSTANTIATE_TEST_SUITE_P(Scenes, WidgetPaintScene, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene> &info) { return std::string(info.param.name); });

} // namespace
