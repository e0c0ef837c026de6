// Runs each group's test script through the runner; a failing row fails the
// test with the row's name and what it got.
#include "testpaths.h"
#include "scripttest_runner.h"

#include <gtest/gtest.h>

namespace {

class ScriptFile : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ScriptFile, EveryRowPasses)
{
    scripttest::ScriptTestRunner runner;
    const QString path = QStringLiteral(PB_SOURCE_DIR "/tests/script/js/") + QLatin1String(GetParam());
    const QVector<scripttest::RowResult> results = runner.runFile(path);
    EXPECT_FALSE(results.isEmpty()) << "no rows ran";
    for (const scripttest::RowResult &r : results)
        EXPECT_TRUE(r.passed) << r.row.toStdString() << ": " << r.detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Groups, ScriptFile,
                         ::testing::Values("engine.js", "geometry.js", "image.js", "gradients.js", "painter.js",
                                           "fonts.js", "font_spacing_overflow.js", "xml.js"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
