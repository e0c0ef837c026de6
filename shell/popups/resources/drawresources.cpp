// Draws the popups' images into the folder given as the only argument:
//   dropout.png   the context menu's pointer, 6 x 13, pointing left (the menu
//                 turns it for the other sides); white like the menu entries
//   rTr.png       the submenu arrow of a menu entry, 8 x 12, pointing right
//   Tessarine.ico the frameless window's icon, 32 x 32
// Build with `cmake --build build --target popups_drawresources` and run it
// from this folder's parent: build/bin/popups_drawresources shell/popups/resources
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

bool save(const QImage &image, const QString &path, const char *format)
{
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QImage pointer()
{
    QImage image(6, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(0.5, 6.5);
    path.lineTo(6.0, 0.5);
    path.lineTo(6.0, 12.5);
    path.closeSubpath();
    p.fillPath(path, QColor(255, 255, 255));
    return image;
}

QImage submenuArrow()
{
    QImage image(8, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(1.5, 1.5);
    path.lineTo(6.5, 6.0);
    path.lineTo(1.5, 10.5);
    path.closeSubpath();
    p.fillPath(path, QColor(120, 120, 120));
    return image;
}

QImage icon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x26, 0x90));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // An open book: two pages meeting at the spine.
    p.setBrush(Qt::white);
    QPainterPath left;
    left.moveTo(16, 10);
    left.cubicTo(12, 7, 8, 7, 5, 8);
    left.lineTo(5, 24);
    left.cubicTo(8, 23, 12, 23, 16, 26);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(16, 10);
    right.cubicTo(20, 7, 24, 7, 27, 8);
    right.lineTo(27, 24);
    right.cubicTo(24, 23, 20, 23, 16, 26);
    right.closeSubpath();
    p.drawPath(right);
    p.setPen(QPen(QColor(0xc6, 0x26, 0x90), 1.2));
    p.drawLine(QPointF(16, 10.5), QPointF(16, 25.5));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const bool ok = save(pointer(), dir.filePath(QStringLiteral("dropout.png")), "PNG")
                    && save(submenuArrow(), dir.filePath(QStringLiteral("rTr.png")), "PNG")
                    && save(icon(), dir.filePath(QStringLiteral("Tessarine.ico")), "ICO");
    return ok ? 0 : 1;
}
