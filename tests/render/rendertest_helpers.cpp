/*
 * Generates the deterministic images the render tests compare and runs the Python reference
 * scripts: smoothImage mixes linear ramps with a sine, greyRamp spreads 0 to 255 across one axis,
 * runPython runs a script from the source tree and answers its standard output, and dejaVuSans
 * names the font file the text tests measure.
 */
#include "testpaths.h"
#include "rendertest_helpers.h"

#include "common/testtime.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

QImage smoothImage(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const int r = int(40 + 180 * u);
            const int g = int(30 + 200 * v);
            // The sine keeps blue within 28..228; seed only shifts its phase.
            const int b = int(128 + 100 * std::sin(6.28 * (u + v) + seed));
            line[x] = qRgba(r, g, b, 255);
        }
    }
    return image;
}

QImage greyRamp(int w, int h, bool horizontal)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int n = horizontal ? w : h;
            const int i = horizontal ? x : y;
            // The guard avoids dividing by zero on a one-pixel ramp; e.g. w 5 gives 0, 63, 127,
            // 191, 255.
            image.scanLine(y)[x] = uchar(n > 1 ? 255 * i / (n - 1) : 255);
        }
    return image;
}

QByteArray runPython(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(PB_PYTHON3),
            QStringList{QStringLiteral(PB_SOURCE_DIR "/tests/render/") + script} + args);
    // A timeout and a non-zero exit both fail the test with the script's stderr.
    if (!p.waitForFinished(scaledMs(60000)) || p.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QString dejaVuSans()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}
