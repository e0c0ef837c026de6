// Shared by the render tests: generated images, and the Python references.
#ifndef RENDERTEST_HELPERS_H
#define RENDERTEST_HELPERS_H

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// A smooth colour field (no sharp edges, so resampling filters agree) of w x h,
// opaque, as 32-bit ARGB.
QImage smoothImage(int w, int h, int seed = 0);
// A grey ramp of w x h: left to right when `horizontal`, else top to bottom.
QImage greyRamp(int w, int h, bool horizontal);

// Runs tests/render/<script> with /usr/bin/python3; its standard output, or
// an empty array (and a test failure) when it fails.
QByteArray runPython(const QString &script, const QStringList &args);

QString dejaVuSans();

#endif // RENDERTEST_HELPERS_H
