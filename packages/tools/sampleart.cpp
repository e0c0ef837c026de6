// Draws the pictures of the sample product package at build time:
//   sampleart <products folder>
// Every picture is made from code (gradients, shapes), so the repository
// carries no binary art. Sizes here are the ones the package's index files
// state (srcWidth, srcHeight); change both together.
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

QString g_root;

bool save(const QImage &image, const QString &relative, const char *format, int quality = 90)
{
    const QString path = g_root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "sampleart: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A paper-like background: a soft vertical gradient with faint diagonal lines.
QImage paper(int size, QColor top, QColor bottom, QColor line)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    p.setPen(QPen(line, 1));
    for (int x = -size; x < size; x += 24)
        p.drawLine(x, 0, x + size, size);
    return image;
}

QImage cover(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(size * 0.3, size * 0.3, size);
    g.setColorAt(0, QColor(70, 90, 160));
    g.setColorAt(1, QColor(20, 25, 60));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(230, 200, 120), size / 100));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(size * 0.08, size * 0.08, size * 0.84, size * 0.84));
    return image;
}

// An opaque frame with a clear inside.
QImage frame(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRect(0, 0, size, size);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(size * 0.1, size * 0.1, size * 0.8, size * 0.8), size * 0.05, size * 0.05);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor(250, 245, 235));
    g.setColorAt(1, QColor(200, 185, 160));
    p.fillPath(outer.subtracted(inner), g);
    return image;
}

// The photo shows where the mask is set: in the frame's opening, which is
// where the frame is transparent (the box of the set bytes is what the
// photo is fitted to).
QImage frameMask(const QImage &frame)
{
    QImage mask(frame.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        uchar *dst = mask.scanLine(y);
        for (int x = 0; x < frame.width(); ++x)
            dst[x] = uchar(255 - qAlpha(src[x]));
    }
    return mask;
}

QImage clipart(int size, const QPainterPath &shape, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    p.drawPath(shape);
    return image;
}

QPainterPath star()
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2) ? 20 : 46;
        const double a = M_PI / 2 + i * M_PI / 5;
        const QPointF pt(50 + r * std::cos(a), 52 - r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heart()
{
    QPainterPath path;
    path.moveTo(50, 88);
    path.cubicTo(10, 60, 4, 30, 26, 16);
    path.cubicTo(40, 8, 50, 20, 50, 28);
    path.cubicTo(50, 20, 60, 8, 74, 16);
    path.cubicTo(96, 30, 90, 60, 50, 88);
    return path;
}

QPainterPath leaf()
{
    QPainterPath path;
    path.moveTo(12, 88);
    path.cubicTo(10, 40, 40, 10, 90, 10);
    path.cubicTo(90, 60, 60, 90, 12, 88);
    return path;
}

// A landscape photograph stand-in: sky, sun, hills; each one different.
QImage photo(int index, int width, int height)
{
    static const QColor skies[8][2] = {
        {QColor(120, 170, 230), QColor(230, 240, 250)}, {QColor(250, 140, 80), QColor(250, 220, 150)},
        {QColor(40, 60, 120), QColor(150, 120, 180)},   {QColor(150, 200, 240), QColor(255, 255, 255)},
        {QColor(90, 90, 110), QColor(190, 190, 200)},   {QColor(240, 100, 120), QColor(255, 200, 170)},
        {QColor(20, 30, 60), QColor(60, 90, 150)},      {QColor(170, 220, 200), QColor(240, 250, 230)},
    };
    static const QColor lands[8] = {QColor(60, 140, 60),  QColor(150, 110, 60), QColor(40, 70, 50),
                                    QColor(200, 180, 120), QColor(90, 100, 90),  QColor(120, 60, 80),
                                    QColor(30, 50, 40),    QColor(80, 160, 120)};
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, skies[index][0]);
    sky.setColorAt(1, skies[index][1]);
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 180));
    const double sun = height * 0.12;
    p.drawEllipse(QPointF(width * (0.2 + 0.08 * index), height * 0.28), sun, sun);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        const double base = height * (0.55 + 0.12 * layer);
        hills.moveTo(0, height);
        for (int x = 0; x <= width; x += width / 40) {
            const double y = base + std::sin((x + 97.0 * index + 311.0 * layer) / (width / (3.0 + layer))) * height * 0.06;
            hills.lineTo(x, y);
        }
        hills.lineTo(width, height);
        hills.closeSubpath();
        p.setBrush(lands[index].darker(100 + 25 * layer));
        p.drawPath(hills);
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and text are not drawn; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sampleart <products folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    const QString style = QStringLiteral("books/square20/");
    bool ok = true;
    ok &= save(paper(1200, QColor(250, 246, 236), QColor(236, 226, 206), QColor(0, 0, 0, 10)),
               style + "backgrounds/paper.jpg", "JPEG");
    ok &= save(paper(1200, QColor(220, 232, 240), QColor(190, 210, 225), QColor(255, 255, 255, 40)),
               style + "backgrounds/linen.jpg", "JPEG");
    ok &= save(cover(1200), style + "backgroundscover/night.jpg", "JPEG");
    const QImage border = frame(600);
    ok &= save(border, style + "borders/frame.png", "PNG");
    ok &= save(frameMask(border), style + "borders/frame.pna", "PNG");
    ok &= save(clipart(400, star(), QColor(250, 200, 40)), style + "cliparts/star.png", "PNG");
    ok &= save(clipart(400, heart(), QColor(220, 50, 80)), style + "cliparts/heart.png", "PNG");
    ok &= save(clipart(400, leaf(), QColor(70, 160, 70)), style + "cliparts/leaf.png", "PNG");
    // The demo's photos lie in its folder as the editor keeps photos of a
    // book: JPEG files named by 32 hexadecimal digits, without extension.
    // Large enough for every region they fill at 300 dpi (a full page's
    // cover fit needs 3012 pixels), so the demo warns of no small photo.
    for (int i = 0; i < 8; ++i) {
        const bool portrait = i == 3 || i == 6;
        const QByteArray name = QCryptographicHash::hash("square20 demo photo " + QByteArray::number(i + 1),
                                                         QCryptographicHash::Md5).toHex().toUpper();
        ok &= save(photo(i, portrait ? 1200 : 3072, portrait ? 1800 : 2048),
                   style + QStringLiteral("demo/") + QString::fromLatin1(name), "JPEG", 88);
    }
    return ok ? 0 : 1;
}
