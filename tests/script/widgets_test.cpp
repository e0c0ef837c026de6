// Runs the widget groups' test scripts with the "ui" driver.
#include "scripttest_runner.h"
#include "widgetdriver.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Groups, WidgetScriptFile, ::testing::Values("widget.js", "layout.js", "controls.js"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
