// Fonts, font metrics and margins.

function fontInfo(f) { return [f.family(), f.pointSize(), f.weight(), f.italic()].join(","); }
var DEFAULT_FONT = fontInfo(new QFont());

// ---- QFont
var rows = [
    ["QFont of a family and 12.9 has point size 12", new QFont("Arial", 12.9).pointSize(), 12],
    ["of a family, a size and a weight", fontInfo(new QFont("Arial", 10, 75)), "Arial,10,75,false"],
    ["of a family, size, weight and italic", fontInfo(new QFont("Arial", 10, 50, true)), "Arial,10,50,true"],
    ["with four arguments whose fourth is no boolean is the default", fontInfo(new QFont("Arial", 10, 50, 1)), DEFAULT_FONT],
    ["of a colour is the default font", fontInfo(new QFont(new QColor())), DEFAULT_FONT],
    ["of a number is the default font", fontInfo(new QFont(12)), DEFAULT_FONT],
    ["of a family alone", new QFont("Arial").family() + " " + new QFont("Arial").pointSize(), "Arial " + new QFont().pointSize()],
    ["a weight Qt cannot hold gives the default weight", new QFont("Arial", 10, 500).weight(), new QFont("Arial", 10).weight()],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });

var original = new QFont("Arial", 11);
var copy = new QFont(original);
original.setPointSize(20);
copy.setBold(true);
test.eq("a copy is independent both ways", original.bold() + " " + copy.pointSize(), "false 11");

var f = new QFont("Arial", 11);
f.setStyleStrategy("PreferBitmap");
test.eq("setStyleStrategy by name", f.styleStrategy(), "PreferBitmap");
f.setStyleHint("Serif");
test.eq("setStyleHint resets the style strategy to PreferDefault", f.styleStrategy(), "PreferDefault");
test.eq("and writes the alias's name", f.styleHint(), "Times");
f.setStyle("StyleOblique");
test.eq("style of an oblique font", f.style(), "StyleOblique");
test.eq("a new font's letter spacing is a percentage", new QFont().letterSpacingType(), "PercentageSpacing");
f.setLetterSpacing("AbsoluteSpacing", 2.5);
test.eq("setLetterSpacing by name", f.letterSpacingType() + " " + f.letterSpacing(), "AbsoluteSpacing 2.5");
f.setLetterSpacing("AbsoluteSpacing", NaN);
test.eq("a NaN spacing changes nothing", f.letterSpacing(), 2.5);
f.setPointSizeF(NaN);
f.setPointSizeF(Infinity);
f.setPointSizeF(-3);
test.eq("setPointSizeF refuses non-finite and negative sizes", f.pointSizeF(), 11);
f.setWordSpacing(Infinity);
test.eq("setWordSpacing refuses an infinity", f.wordSpacing(), 0);
f.setWeight(1000);
f.setWeight(-5);
test.eq("setWeight refuses weights Qt cannot hold", f.weight(), 50);
f.setPixelSize(0);
test.eq("setPixelSize of 0 changes nothing", f.pixelSize(), -1);
f.setPixelSize(14);
test.eq("setPixelSize", f.pixelSize(), 14);
f.setCapitalization("SmallCaps");
f.setHintingPreference("PreferNoHinting");
test.eq("capitalization and hinting by name", f.capitalization() + " " + f.hintingPreference(), "SmallCaps PreferNoHinting");
f.setCapitalization("smallcaps");
test.eq("an unknown name gives the default", f.capitalization(), "MixedCase");
test.eq("rawMode is always false in Qt 5", f.rawMode(), false);
var described = new QFont();
test.eq("fromString of a description", described.fromString("Arial,13,-1,5,50,0,0,0,0,0") && described.pointSize() == 13, true);
test.eq("fromString of an empty description answers false and changes nothing",
        described.fromString("") + " " + described.pointSize(), "false 13");

var fileFont = new QFont("Arial", 9);
fileFont.fromFile(test.dataPath("include_declares.js"));
test.eq("fromFile of a file that is no font leaves the family", fileFont.family(), "Arial");
fileFont.fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
test.eq("fromFile of a font file takes its first family", fileFont.family(), "DejaVu Sans Mono");
test.eq("and keeps the other attributes", fileFont.pointSize(), 9);

// ---- QFontMetricsF
var defaultMetrics = new QFontMetricsF();
test.eq("QFontMetricsF without argument measures the default font",
        defaultMetrics.height(), new QFontMetricsF(new QFont()).height());
var big = new QFontMetricsF(new QFont("DejaVu Sans", 40));
test.ok("metrics of a larger font are larger", big.height() > defaultMetrics.height());
test.eq("a copy of metrics", new QFontMetricsF(big).height(), big.height());
test.ok("width of a text", big.width("WWW") > big.width("W"));
test.eq("boundingRect without argument is null", big.boundingRect(), null);
test.eq("boundingRect with a non-rectangle first of three is null", big.boundingRect(5, "AlignLeft", "x"), null);
test.ok("boundingRect of a text", big.boundingRect("Hello").width() > 0);
var inRect = big.boundingRect(new QRect(0, 0, 400, 100), "AlignRight", "x");
test.ok("boundingRect in a rectangle honours the alignment", inRect.x() > 300);
test.eq("boundingRect with a NaN rectangle is null", big.boundingRect(new QRectF(NaN, 0, 1, 1), "AlignLeft", "x"), null);
test.ok("tightBoundingRect", big.tightBoundingRect("x").height() > 0);
test.ok("bearings take one character", typeof big.leftBearing("A") == "number");

// ---- QMargins
function m(x) { return [x.left(), x.top(), x.right(), x.bottom()].join(","); }
test.eq("QMargins of four numbers drop the fractions", m(new QMargins(1.7, -2.7, 3, 4)), "1,-2,3,4");
test.eq("with three numbers all zero", m(new QMargins(1, 2, 3)), "0,0,0,0");
test.eq("and isNull", new QMargins(1, 2, 3).isNull(), true);
test.eq("with a string all zero", m(new QMargins(1, 2, "3", 4)), "0,0,0,0");
var mm = new QMargins();
mm.setLeft(5);
mm.setBottom(-1);
test.eq("setters", m(mm) + " " + mm.isNull(), "5,0,0,-1 false");
