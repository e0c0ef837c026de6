// The script painter against QPainter: a scene per draw operation and
// argument form, with transforms, clipping, opacity, a composition mode, each
// gradient, a texture brush and the default pens. The script paints on a
// QScriptImage and saves it as PNG; the same scene is painted by QPainter in
// C++ with the script painter's starting state. Both go through the same
// raster engine, so they agree within 1 per channel; anything more is a
// conversion fault of the script painter.
#include "painter_scenes.h"

#include "script/cvgscriptengine.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PainterScene : public ::testing::TestWithParam<Scene>
{
};

TEST_P(PainterScene, ScriptMatchesQPainter)
{
    const Scene &scene = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("scene.png"));

    CVGScriptEngine engine;
    engine.globalObject().setProperty(QStringLiteral("OUT"), out);
    const QString program = QString::fromUtf8(kPrelude) + QString::fromStdString(scene.js)
        + QStringLiteral("\np.end();\nimg.save(OUT);\n");
    engine.runScript(program, QStringLiteral("scene.js"));
    ASSERT_TRUE(QFile::exists(out)) << "the script saved no image";
    const QImage actual = QImage(out).convertToFormat(QImage::Format_ARGB32);

    QImage expected(64, 64, QImage::Format_ARGB32);
    expected.fill(0);
    {
        QPainter p(&expected);
        startLikeScript(p);
        scene.cpp(p);
    }
    QImage blank(64, 64, QImage::Format_ARGB32);
    blank.fill(0);
    ASSERT_NE(expected, blank) << "the scene draws nothing";
    ASSERT_EQ(actual.size(), expected.size());

    int worst = 0;
    QPoint where;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            if (d > worst) {
                worst = d;
                where = QPoint(x, y);
            }
        }
    }
    // Same raster engine on both sides; 1 allows a rounding of the PNG path.
    EXPECT_LE(worst, 1) << "at (" << where.x() << ", " << where.y() << ")";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PainterScene, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene> &info) { return std::string(info.param.name); });

} // namespace
