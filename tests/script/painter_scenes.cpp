// The painter scenes shared by the painter's and the script widget's tests.
#include "painter_scenes.h"

#include <QPainter>
#include <QTextOption>

// The script painter's starting state: Qt 4's cosmetic pen and pixel grid.
void startLikeScript(QPainter &p)
{
    // A width of 0 makes a cosmetic pen, one device pixel wide whatever the transform. Square cap
    // and bevel join complete the pen that every reference scene starts with until it sets its
    // own.
    p.setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Without this hint, aliased outlines such as drawRect and drawLine can land half a pixel away
    // from the script painter's output, and DefaultPens and the number-form scenes would differ by
    // a row or column.
    p.setRenderHint(QPainter::Qt4CompatiblePainting);
}

namespace {

// These hold the same values as RED, GREEN and BLUE in kPrelude, so both sides paint identical
// colours.
const QColor kRed(255, 0, 0, 255);
const QColor kGreen(0, 160, 0, 255);
const QColor kBlue(0, 0, 255, 255);

// Builds the pen the script side is expected to make from a bare colour or style name. In
// DefaultPens, p.setPen(RED) and p.setPen('DashLine') are matched by a width 0, square cap, bevel
// join pen.
QPen cosmetic(const QColor &color, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(color), 0, style, Qt::SquareCap, Qt::BevelJoin);
}

// A 16 x 16 image of four coloured quadrants, made alike on both sides.
QImage quad()
{
    // ARGB32 pixels start with undefined contents, so the image is cleared below.
    QImage q(16, 16, QImage::Format_ARGB32);
    // Every quadrant is painted, but the yellow one has alpha 128 and blends over what is beneath.
    // Clearing to transparent first makes that result the same on every run.
    q.fill(0);
    QPainter qp(&q);
    // Uses the same painter state as a script QPainter, so the quadrant edges and blending match
    // the script's quad().
    startLikeScript(qp);
    qp.fillRect(QRect(0, 0, 8, 8), kRed);
    qp.fillRect(QRect(8, 0, 8, 8), kGreen);
    qp.fillRect(QRect(0, 8, 8, 8), kBlue);
    qp.fillRect(QRect(8, 8, 8, 8), QColor(255, 255, 0, 128));
    return q;
}

// Mirrors kLinearJs stop for stop. It runs from (4, 4) to (60, 40): red at the start,
// half-transparent white at the midpoint, blue at the end.
QLinearGradient linear()
{
    QLinearGradient g(4, 4, 60, 40);
    g.setColorAt(0, kRed);
    g.setColorAt(0.5, QColor(255, 255, 255, 128));
    g.setColorAt(1, kBlue);
    return g;
}
// Script half of linear(), prefixed to scene scripts that use lg. It depends on RED and BLUE from
// kPrelude.
const char *kLinearJs = "var lg = new QLinearGradient(4, 4, 60, 40); lg.setColorAt(0, RED); "
                        "lg.setColorAt(0.5, new QColor(255, 255, 255, 128)); lg.setColorAt(1, BLUE);";

} // namespace

// Defines the names the scene scripts use: the three colours, a script quad(), a 64 x 64 image img
// and a painter p on it.
const char *const kPrelude = R"(
var RED = new QColor(255, 0, 0, 255);
var GREEN = new QColor(0, 160, 0, 255);
var BLUE = new QColor(0, 0, 255, 255);
function quad() {
    var q = new QImage(16, 16, "Format_ARGB32");
    var qp = new QPainter(q);
    qp.fillRect(0, 0, 8, 8, RED);
    qp.fillRect(8, 0, 8, 8, GREEN);
    qp.fillRect(0, 8, 8, 8, BLUE);
    qp.fillRect(8, 8, 8, 8, new QColor(255, 255, 0, 128));
    qp.end();
    return q;
}
var img = new QImage(64, 64, "Format_ARGB32");
var p = new QPainter(img);
)";

// gtest finds this overload by argument lookup and prints the scene's name, instead of raw bytes,
// in parameterised test names and failures.
void PrintTo(const Scene &s, std::ostream *os)
{
    *os << s.name;
}

// Each Scene is built from a name, a script and a lambda that draws the expected result on a
// QPainter, so a test can run both and compare.
std::vector<Scene> scenes()
{
    // Made once and captured by value in the image scenes. QImage copies share their pixel data,
    // so each capture is cheap.
    const QImage q = quad();
    // In the number forms the reference drops fractions toward zero. For example, drawArc(4.7,
    // 4.2, 40.9, 30.1, 480.6, 3200.9) is matched by 4, 4, 40, 30, 480, 3200, and drawRect(0.9,
    // 1.5, 10.7, 20.2) by QRect(0, 1, 10, 20). Object forms keep QRectF values as given.
    return {
        {"ArcRectForm", "p.drawArc(new QRectF(4.5, 4.5, 40, 30), 480, 3200);",
         [](QPainter &p) { p.drawArc(QRectF(4.5, 4.5, 40, 30), 480, 3200); }},
        {"ArcNumberForm", "p.drawArc(4.7, 4.2, 40.9, 30.1, 480.6, 3200.9);",
         [](QPainter &p) { p.drawArc(QRectF(4, 4, 40, 30), 480, 3200); }},
        {"ChordRectForm", "p.setBrush(new QBrush(RED)); p.drawChord(new QRect(2, 2, 50, 40), 0, 2880);",
         [](QPainter &p) {
             p.setBrush(QBrush(kRed));
             // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock, so
             // 2880 spans half a turn.
             p.drawChord(QRectF(2, 2, 50, 40), 0, 2880);
         }},
        {"ChordNumberForm", "p.setBrush(new QBrush(BLUE)); p.drawChord(2, 3, 50, 40, -720, 2000);",
         [](QPainter &p) {
             p.setBrush(QBrush(kBlue));
             // -720 starts the chord 45 degrees clockwise from three o'clock, and 2000 spans 125
             // degrees.
             p.drawChord(QRectF(2, 3, 50, 40), -720, 2000);
         }},
        {"PieRectForm",
         "p.setPen(new QPen(new QBrush(GREEN), 3)); p.setBrush(new QBrush(RED)); p.drawPie(new QRectF(6, 6, 50, 50), 300, 4000);",
         [](QPainter &p) {
             // A width of 3 makes a non-cosmetic pen, so the outline scales with the painter and
             // is thicker than the default.
             p.setPen(QPen(QBrush(kGreen), 3));
             p.setBrush(QBrush(kRed));
             p.drawPie(QRectF(6, 6, 50, 50), 300, 4000);
         }},
        {"PieNumberForm", "p.setBrush(new QBrush(GREEN)); p.drawPie(6, 6, 50, 50, 5000, 1200);",
         [](QPainter &p) {
             p.setBrush(QBrush(kGreen));
             // 5000 starts at 312.5 degrees, and 1200 spans 75 degrees.
             p.drawPie(QRectF(6, 6, 50, 50), 5000, 1200);
         }},
        {"EllipseRectForm", "p.drawEllipse(new QRectF(5.5, 6.25, 40, 30));",
         [](QPainter &p) { p.drawEllipse(QRectF(5.5, 6.25, 40, 30)); }},
        {"EllipseCentreForm", "p.setBrush(new QBrush(BLUE)); p.drawEllipse(new QPointF(32, 30), 20.5, 10.25);",
         [](QPainter &p) {
             p.setBrush(QBrush(kBlue));
             // The centre and radii form becomes the bounding rect. Centre (32, 30) with radii
             // 20.5 and 10.25 gives top-left (11.5, 19.75) and size 41 x 20.5.
             p.drawEllipse(QRectF(32 - 20.5, 30 - 10.25, 41, 20.5));
         }},
        {"EllipseNumberForm", "p.drawEllipse(3.9, 4, 50, 40);", [](QPainter &p) { p.drawEllipse(QRect(3, 4, 50, 40)); }},
        {"PointForms", "p.drawPoint(new QPointF(10.5, 10.5)); p.drawPoint(new QPoint(20, 20)); p.drawPoint(30.9, 31.2);",
         [](QPainter &p) {
             p.drawPoint(QPointF(10.5, 10.5));
             p.drawPoint(QPointF(20, 20));
             // drawPoint(30.9, 31.2) truncates to (30, 31). The QPoint object form at (20, 20) is
             // matched as a QPointF.
             p.drawPoint(QPoint(30, 31));
         }},
        {"LinePointForm", "p.drawLine(new QPointF(2.5, 3), new QPoint(60, 50));",
         [](QPainter &p) { p.drawLine(QLineF(QPointF(2.5, 3), QPointF(60, 50))); }},
        {"LineNumberForm", "p.drawLine(2.7, 60, 61.2, 5);", [](QPainter &p) { p.drawLine(QLine(2, 60, 61, 5)); }},
        {"RectRealForm", "p.drawRect(new QRectF(4.25, 5.5, 30.5, 20));",
         [](QPainter &p) { p.drawRect(QRectF(4.25, 5.5, 30.5, 20)); }},
        {"RectNumberFormDropsFractions", "p.drawRect(0.9, 1.5, 10.7, 20.2);",
         [](QPainter &p) { p.drawRect(QRect(0, 1, 10, 20)); }},
        {"RoundedRectRectForm", "p.setBrush(new QBrush(GREEN)); p.drawRoundedRect(new QRectF(4, 4, 50, 40), 8.5, 6);",
         [](QPainter &p) {
             p.setBrush(QBrush(kGreen));
             // AbsoluteSize makes 8.5 and 6 pixel radii rather than percentages of the rect.
             p.drawRoundedRect(QRectF(4, 4, 50, 40), 8.5, 6, Qt::AbsoluteSize);
         }},
        {"RoundedRectNumberForm", "p.drawRoundedRect(4.6, 4, 50, 40, 8.5, 6);",
         [](QPainter &p) { p.drawRoundedRect(QRectF(4, 4, 50, 40), 8.5, 6, Qt::AbsoluteSize); }},
        {"TextInRect", "p.setFont(new QFont('DejaVu Sans', 9)); p.drawText(new QRect(2, 2, 60, 60), 'Wrapped words in a box');",
         [](QPainter &p) {
             p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
             // A default QTextOption wraps at word boundaries, which this scene's text needs to
             // fit in 60 pixels.
             p.drawText(QRectF(2, 2, 60, 60), QStringLiteral("Wrapped words in a box"), QTextOption());
         }},
        {"TextAtPoint", "p.setFont(new QFont('DejaVu Sans', 12)); p.drawText(new QPointF(4.5, 30), 'Base');",
         [](QPainter &p) {
             p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
             // The point is the left end of the text's baseline, not its top-left corner.
             p.drawText(QPointF(4.5, 30), QStringLiteral("Base"));
         }},
        {"TextRectFlags", "p.drawText(new QRectF(0, 0, 64, 64), 'AlignHCenter+AlignBottom', 'Flags');",
         [](QPainter &p) { p.drawText(QRectF(0, 0, 64, 64), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Flags")); }},
        {"TextNumberPoint", "p.drawText(10.8, 20.2, 'At');",
         [](QPainter &p) { p.drawText(QPointF(10, 20), QStringLiteral("At")); }},
        {"TextNumberRect", "p.drawText(0, 0, 64, 64, 'AlignRight+AlignVCenter', 'R');",
         [](QPainter &p) { p.drawText(QRect(0, 0, 64, 64), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("R")); }},
        {"FillRectColour", "p.fillRect(new QRectF(3.5, 3.5, 20, 20), RED);",
         [](QPainter &p) { p.fillRect(QRectF(3.5, 3.5, 20, 20), kRed); }},
        {"FillRectBrush", "p.fillRect(new QRect(0, 0, 40, 40), new QBrush(BLUE, 'Dense4Pattern'));",
         [](QPainter &p) { p.fillRect(QRectF(0, 0, 40, 40), QBrush(kBlue, Qt::Dense4Pattern)); }},
        {"FillRectLinearGradient", std::string(kLinearJs) + "p.fillRect(new QRectF(0, 0, 64, 48), lg);",
         [](QPainter &p) { p.fillRect(QRectF(0, 0, 64, 48), QBrush(linear())); }},
        {"FillRectRadialGradient",
         "var rg = new QRadialGradient(new QPointF(32, 32), 30, new QPointF(20, 24), 4); rg.setColorAt(0, GREEN); "
         "rg.setColorAt(1, new QColor(0, 0, 255, 60)); rg.setSpread('ReflectSpread'); p.fillRect(new QRect(0, 0, 64, 64), rg);",
         [](QPainter &p) {
             // The focal circle of radius 4 sits at (20, 24), inside the centre circle of radius
             // 30.
             QRadialGradient g(QPointF(32, 32), 30, QPointF(20, 24), 4);
             g.setColorAt(0, kGreen);
             g.setColorAt(1, QColor(0, 0, 255, 60));
             // ReflectSpread mirrors the stops beyond radius 30 instead of repeating the end
             // colour. The script passes it by name.
             g.setSpread(QGradient::ReflectSpread);
             p.fillRect(QRectF(0, 0, 64, 64), QBrush(g));
         }},
        {"FillRectConicalGradient",
         "var cg = new QConicalGradient(32, 32, 45); cg.setColorAt(0, RED); cg.setColorAt(0.5, GREEN); "
         "cg.setColorAt(1, RED); p.fillRect(4, 4, 56, 56, cg);",
         [](QPainter &p) {
             // Both ends of the conical gradient are red, so no seam shows at the 45 degree start
             // angle.
             QConicalGradient g(32, 32, 45);
             g.setColorAt(0, kRed);
             g.setColorAt(0.5, kGreen);
             g.setColorAt(1, kRed);
             p.fillRect(QRect(4, 4, 56, 56), QBrush(g));
         }},
        {"FillRectStyleName", "p.fillRect(new QRectF(5, 5, 30, 30), 'Dense4Pattern');",
         [](QPainter &p) { p.fillRect(QRectF(5, 5, 30, 30), QBrush(Qt::Dense4Pattern)); }},
        {"FillNumbersColour", "p.fillRect(1.9, 2, 30, 30, GREEN);",
         [](QPainter &p) { p.fillRect(QRect(1, 2, 30, 30), kGreen); }},
        {"FillNumbersStyleName", "p.fillRect(0, 0, 64, 64, 'Dense4Pattern');",
         [](QPainter &p) { p.fillRect(QRectF(0, 0, 64, 64), QBrush(Qt::Dense4Pattern)); }},
        {"ImageIntoRect", "p.drawImage(new QRectF(4, 4, 40, 30), quad());",
         [q](QPainter &p) { p.drawImage(QRectF(4, 4, 40, 30), q, QRectF(0, 0, 16, 16)); }},
        {"ImageAtPoint", "p.drawImage(new QPointF(10.5, 5), quad());",
         [q](QPainter &p) { p.drawImage(QPointF(10.5, 5), q); }},
        {"ImageSourceIntoRect", "p.drawImage(new QRectF(0, 0, 48, 48), quad(), new QRectF(4, 4, 8, 8));",
         [q](QPainter &p) { p.drawImage(QRectF(0, 0, 48, 48), q, QRectF(4, 4, 8, 8)); }},
        {"ImageSourceAtPoint", "p.drawImage(new QPoint(20, 20), quad(), new QRect(8, 0, 8, 16));",
         [q](QPainter &p) { p.drawImage(QRectF(20, 20, -1, -1), q, QRectF(8, 0, 8, 16)); }},
        {"ImageNumbersPlain", "p.drawImage(5, 6, quad(), 0, 0, -1, -1);",
         [q](QPainter &p) { p.drawImage(QPointF(5, 6), q); }},
        {"ImageNumbersPart", "p.drawImage(5, 6, quad(), 0, 0, 8, 8);",
         [q](QPainter &p) { p.drawImage(QRectF(5, 6, -1, -1), q, QRectF(0, 0, 8, 8)); }},
        {"Transforms",
         "p.translate(32, 32); p.rotate(30); p.scale(1.5, 0.75); p.shear(0.2, 0); p.setBrush(new QBrush(RED)); "
         "p.drawRect(new QRectF(-10, -10, 20, 20));",
         [](QPainter &p) {
             // Each call composes onto the current transform, so the rect's corner is sheared
             // first and translated last. For corner (-10, -10): shear gives (-12, -10), scale
             // gives (-18, -7.5), then it is rotated 30 degrees and moved by (32, 32).
             p.translate(QPointF(32, 32));
             p.rotate(30);
             p.scale(1.5, 0.75);
             p.shear(0.2, 0);
             p.setBrush(QBrush(kRed));
             p.drawRect(QRectF(-10, -10, 20, 20));
         }},
        {"TranslateByPointSaveRestore",
         "p.save(); p.translate(new QPointF(10.5, 3)); p.drawEllipse(0, 0, 20, 20); p.restore(); p.drawRect(1, 1, 8, 8);",
         [](QPainter &p) {
             // Save and restore limit the translation to the ellipse, so the rect at (1, 1) is
             // drawn untransformed.
             p.save();
             p.translate(QPointF(10.5, 3));
             p.drawEllipse(QRect(0, 0, 20, 20));
             p.restore();
             p.drawRect(QRect(1, 1, 8, 8));
         }},
        {"Clipping", "p.setClipRect(new QRectF(8, 8, 40, 40), 'ReplaceClip'); p.setClipRect(0, 0, 30, 64, 'IntersectClip'); "
                     "p.fillRect(0, 0, 64, 64, RED);",
         [](QPainter &p) {
             // Replace then intersect leaves the region x 8 to 30, y 8 to 48. The full-image fill
             // therefore shows as a 22 x 40 red block.
             p.setClipRect(QRectF(8, 8, 40, 40), Qt::ReplaceClip);
             p.setClipRect(QRect(0, 0, 30, 64), Qt::IntersectClip);
             p.fillRect(QRect(0, 0, 64, 64), kRed);
         }},
        {"Opacity", "p.setOpacity(0.5); p.fillRect(new QRectF(0, 0, 40, 40), BLUE); p.setOpacity(0.25); "
                    "p.fillRect(20, 20, 40, 40, RED);",
         [](QPainter &p) {
             // Opacity multiplies each fill's alpha. Where the two squares overlap (20 to 40 on
             // both axes), the quarter-strength red blends over the half-strength blue.
             p.setOpacity(0.5);
             p.fillRect(QRectF(0, 0, 40, 40), kBlue);
             p.setOpacity(0.25);
             p.fillRect(QRect(20, 20, 40, 40), kRed);
         }},
        {"CompositionMode", "p.fillRect(0, 0, 64, 64, BLUE); p.setCompositionMode('CompositionMode_Multiply'); "
                            "p.fillRect(new QRectF(10, 10, 40, 40), new QColor(255, 128, 0, 200));",
         [](QPainter &p) {
             p.fillRect(QRect(0, 0, 64, 64), kBlue);
             // Multiply blends the orange square into the blue background rather than covering it.
             p.setCompositionMode(QPainter::CompositionMode_Multiply);
             p.fillRect(QRectF(10, 10, 40, 40), QColor(255, 128, 0, 200));
         }},
        {"TextureBrush", "p.setBrush(new QBrush(quad())); p.setBrushOrigin(3, 5); p.drawRect(2, 2, 50, 40);",
         [q](QPainter &p) {
             p.setBrush(QBrush(q));
             // The 16 x 16 quad tiles the brush, and the origin (3, 5) puts tile corners at x = 3
             // + 16k, y = 5 + 16k inside the rect.
             p.setBrushOrigin(QPoint(3, 5));
             p.drawRect(QRect(2, 2, 50, 40));
         }},
        {"DefaultPens",
         "p.drawRect(4, 4, 30, 30); p.drawLine(0, 63, 63, 0); p.setPen(RED); p.drawEllipse(10, 10, 40, 20); "
         "p.setPen('DashLine'); p.drawLine(new QPointF(0, 50), new QPointF(63, 50)); p.setPen(new QPen(BLUE)); "
         "p.drawLine(0, 58, 63, 58);",
         [](QPainter &p) {
             // No pen has been set yet, so these use the cosmetic black pen from startLikeScript.
             p.drawRect(QRect(4, 4, 30, 30));
             p.drawLine(QLine(0, 63, 63, 0));
             p.setPen(cosmetic(kRed));
             p.drawEllipse(QRect(10, 10, 40, 20));
             // The current pen is red, but the reference is black. A style name therefore builds a
             // fresh pen rather than restyling the current one.
             p.setPen(cosmetic(Qt::black, Qt::DashLine));
             p.drawLine(QLineF(0, 50, 63, 50));
             // new QPen(BLUE) in the script is matched by a width 0 pen, the same as setPen with a
             // bare colour.
             p.setPen(cosmetic(kBlue));
             p.drawLine(QLine(0, 58, 63, 58));
         }},
        {"AntialiasedWidePen",
         "p.setRenderHint('Antialiasing'); p.setPen(new QPen(new QBrush(BLUE), 2.5, 'SolidLine', 'RoundCap', 'RoundJoin')); "
         "p.drawLine(4.5, 60, 60, 8); p.drawEllipse(new QRectF(10.25, 10.5, 30, 20));",
         [](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(QBrush(kBlue), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             // drawLine(4.5, 60, 60, 8) is matched with 4, since the number form truncates even
             // with antialiasing on.
             p.drawLine(QLine(4, 60, 60, 8));
             p.drawEllipse(QRectF(10.25, 10.5, 30, 20));
         }},
        {"GradientPen", std::string(kLinearJs) + "p.setPen(new QPen(new QBrush(lg), 5)); p.drawRect(8, 8, 44, 44);",
         [](QPainter &p) {
             // The gradient stays in logical coordinates from (4, 4) to (60, 40), so the 5 pixel
             // stroke shifts from red to blue along the rect's diagonal.
             p.setPen(QPen(QBrush(linear()), 5));
             p.drawRect(QRect(8, 8, 44, 44));
         }},
    };
}

