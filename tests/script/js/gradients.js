// Gradients, brushes and pens: the constructors' forms, names for styles,
// copies from getters, and numbers that must never reach the raster engine.

function pt(p) { return p.x() + "," + p.y(); }
function linear(g) { return pt(g.start()) + " " + pt(g.finalStop()); }
function radial(g) { return [pt(g.center()), g.centerRadius(), pt(g.focalPoint()), g.focalRadius()].join(" "); }
function conical(g) { return pt(g.center()) + " " + g.angle(); }

var DEFAULT_LINEAR = linear(new QLinearGradient());
var DEFAULT_RADIAL = radial(new QRadialGradient());
var DEFAULT_CONICAL = conical(new QConicalGradient());

// ---- linear
var rows = [
    ["QLinearGradient of a QPoint and a QPointF", linear(new QLinearGradient(new QPoint(1, 2), new QPointF(3.5, 4))), "1,2 3.5,4"],
    ["of four numbers", linear(new QLinearGradient(1, 2, 3, 4)), "1,2 3,4"],
    ["of a point and two numbers is the default", linear(new QLinearGradient(new QPoint(1, 2), 3, 4)), DEFAULT_LINEAR],
    ["of a radial gradient is the default", linear(new QLinearGradient(new QRadialGradient(5, 5, 5))), DEFAULT_LINEAR],
    ["with NaN is the default", linear(new QLinearGradient(NaN, 0, 1, 1)), DEFAULT_LINEAR],
    ["with an infinity is the default", linear(new QLinearGradient(0, 0, Infinity, 1)), DEFAULT_LINEAR],
    ["with a magnitude past 1e9 is the default", linear(new QLinearGradient(0, 0, 2e9, 1)), DEFAULT_LINEAR],
    ["with a NaN point is the default", linear(new QLinearGradient(new QPointF(NaN, 0), new QPoint(1, 1))), DEFAULT_LINEAR],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });

var g = new QLinearGradient(0, 0, 10, 10);
g.setStart(5);
test.eq("setStart with a number leaves the start", pt(g.start()), "0,0");
g.setStart(new QPointF(NaN, 1));
g.setStart(Infinity, 0);
g.setFinalStop(1e10, 0);
test.eq("setStart and setFinalStop refuse non-finite and huge values", linear(g), "0,0 10,10");
g.setStart(new QPoint(2, 3));
g.setFinalStop(7, 8);
test.eq("setStart with a point, setFinalStop with numbers", linear(g), "2,3 7,8");
g.start().setX(99);
test.eq("a returned point is a copy", pt(g.start()), "2,3");
var copy = new QLinearGradient(g);
g.setStart(0, 0);
test.eq("a copy holds its own points", pt(copy.start()), "2,3");

// ---- stops, spread, coordinate mode
var s = new QLinearGradient(0, 0, 1, 1);
test.eq("a new gradient reads PadSpread", s.spread(), "PadSpread");
test.eq("and LogicalMode", s.coordinateMode(), "LogicalMode");
s.setSpread("ReflectSpread");
s.setCoordinateMode("ObjectBoundingMode");
test.eq("setSpread and setCoordinateMode by name", s.spread() + " " + s.coordinateMode(), "ReflectSpread ObjectBoundingMode");
s.setSpread("reflectspread");
test.eq("an unknown name gives the default", s.spread(), "PadSpread");
s.setColorAt(0, new QColor(255, 0, 0, 255));
s.setColorAt(1, new QColor(0, 0, 255, 255));
s.setColorAt(0.5, 7);
s.setColorAt(NaN, new QColor(1, 1, 1, 255));
s.setColorAt(1.5, new QColor(1, 1, 1, 255));
s.setColorAt(-0.1, new QColor(1, 1, 1, 255));
test.eq("stops: a non-colour is invalid, NaN and out-of-range positions add nothing", test.stops(s),
        "0:#ffff0000 0.5:invalid 1:#ff0000ff");
s.setColorAt(0.5, "red");
test.eq("a stop at the same position is replaced", test.stops(s), "0:#ffff0000 0.5:invalid 1:#ff0000ff");
test.eq("a copy keeps stops, spread and mode", test.stops(new QLinearGradient(s)) + " " + new QLinearGradient(s).coordinateMode(),
        "0:#ffff0000 0.5:invalid 1:#ff0000ff ObjectBoundingMode");

// ---- radial
rows = [
    ["QRadialGradient of 50, 50, 40", radial(new QRadialGradient(50, 50, 40)), "50,50 40 50,50 0"],
    ["of a point, 40 and a focal point", radial(new QRadialGradient(new QPoint(1, 2), 40, new QPointF(3, 4))), "1,2 40 3,4 0"],
    ["of a point, 40, a point and 10", radial(new QRadialGradient(new QPoint(1, 2), 40, new QPoint(3, 4), 10)), "1,2 40 3,4 10"],
    ["of a point and a radius", radial(new QRadialGradient(new QPointF(1, 2), 5)), "1,2 5 1,2 0"],
    ["of five numbers", radial(new QRadialGradient(1, 2, 30, 4, 5)), "1,2 30 4,5 0"],
    ["of six numbers", radial(new QRadialGradient(1, 2, 30, 4, 5, 6)), "1,2 30 4,5 6"],
    ["with an infinite radius is the default", radial(new QRadialGradient(50, 50, Infinity)), DEFAULT_RADIAL],
    ["with a NaN focal radius is the default", radial(new QRadialGradient(1, 2, 30, 4, 5, NaN)), DEFAULT_RADIAL],
    ["with a NaN point is the default", radial(new QRadialGradient(new QPointF(NaN, 1), 5)), DEFAULT_RADIAL],
    ["with a string is the default", radial(new QRadialGradient("1", 2, 3)), DEFAULT_RADIAL],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });
var rg = new QRadialGradient(50, 50, 40);
test.eq("radius is the centre radius", rg.radius(), 40);
rg.setRadius(Infinity);
rg.setCenterRadius(NaN);
rg.setFocalRadius(-Infinity);
rg.setCenter(NaN, 0);
rg.setFocalPoint(new QPointF(0, 1e12));
test.eq("radial setters refuse non-finite and huge values", radial(rg), "50,50 40 50,50 0");
rg.setRadius(10);
rg.setFocalRadius(2);
rg.setCenter(new QPoint(1, 1));
rg.setFocalPoint(2, 2);
test.eq("radial setters", radial(rg), "1,1 10 2,2 2");

// ---- conical
rows = [
    ["QConicalGradient of 0, 0, 90", conical(new QConicalGradient(0, 0, 90)), "0,0 90"],
    ["of a point and an angle", conical(new QConicalGradient(new QPointF(3, 4), 45)), "3,4 45"],
    ["of a number and a point is the default", conical(new QConicalGradient(90, new QPoint(1, 1))), DEFAULT_CONICAL],
    ["with a NaN angle is the default", conical(new QConicalGradient(0, 0, NaN)), DEFAULT_CONICAL],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });
var cg = new QConicalGradient(0, 0, 90);
cg.setAngle(Infinity);
cg.setCenter(new QPointF(Infinity, 0));
test.eq("conical setters refuse non-finite values", conical(cg), "0,0 90");
cg.setAngle(30);
cg.setCenter(5, 6);
test.eq("conical setters", conical(cg), "5,6 30");

// ---- brush
var red = new QColor(255, 0, 0, 255);
rows = [
    ["QBrush of a colour is solid", new QBrush(red).style(), "SolidPattern"],
    ["of a colour and a pattern name", new QBrush(red, "Dense4Pattern").style(), "Dense4Pattern"],
    ["of a pattern name and a colour is Qt's default", new QBrush("Dense4Pattern", red).style(), "NoBrush"],
    ["of a pattern name alone", new QBrush("CrossPattern").style(), "CrossPattern"],
    ["of nothing", new QBrush().style(), "NoBrush"],
    ["of a number", new QBrush(5).style(), "NoBrush"],
    ["of a linear gradient", new QBrush(new QLinearGradient(0, 0, 1, 1)).style(), "LinearGradientPattern"],
    ["of a conical gradient", new QBrush(new QConicalGradient(0, 0, 1)).style(), "ConicalGradientPattern"],
    ["the colour of a brush is a new colour", new QBrush(red).color().red(), 255],
    ["a brush without gradient has a null gradient", new QBrush(red).gradient(), null],
    ["nor a texture", new QBrush(red).textureImage(), null],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });

var texture = new QImage(8, 4, "Format_ARGB32");
var tb = new QBrush(texture);
test.eq("QBrush of an image is a texture", tb.style(), "TexturePattern");
test.eq("its textureImage equals the image", tb.textureImage().width() + "x" + tb.textureImage().height(), "8x4");
test.eq("and its gradient is null", tb.gradient(), null);
var radialStops = new QRadialGradient(5, 5, 5);
radialStops.setColorAt(0.25, red);
var gb = new QBrush(radialStops).gradient();
test.eq("the gradient of a radial brush is a new radial gradient with its stops", test.stops(gb), "0.25:#ffff0000");
test.eq("of the radial class", typeof gb.focalRadius, "function");
var setters = new QBrush(red);
setters.setStyle("HorPattern");
test.eq("setStyle by name", setters.style(), "HorPattern");
setters.setColor(5);
test.eq("setColor with a number makes the colour invalid", setters.color().isValid(), false);
setters.setTextureImage("x");
test.eq("setTextureImage with a non-image sets a null texture", setters.textureImage(), null);
test.eq("a copy of a brush", new QBrush(new QBrush(red, "Dense1Pattern")).style(), "Dense1Pattern");
test.eq("isOpaque", new QBrush(red).isOpaque() && !new QBrush(new QColor(1, 2, 3, 4)).isOpaque(), true);

// ---- pen: Qt 4's cosmetic width-0 pens where no width was given
function penInfo(p) { return [p.width(), p.isCosmetic(), p.style(), p.capStyle(), p.joinStyle()].join(" "); }
rows = [
    ["the default QPen is cosmetic with width 0", penInfo(new QPen()), "0 true SolidLine SquareCap BevelJoin"],
    ["a pen of a style name too", penInfo(new QPen("DashLine")), "0 true DashLine SquareCap BevelJoin"],
    ["a pen of a colour too", penInfo(new QPen(red)), "0 true SolidLine SquareCap BevelJoin"],
    ["a colour and a width give the default pen: only a brush takes a width", penInfo(new QPen(red, 3)), "0 true SolidLine SquareCap BevelJoin"],
    ["a brush and 2", penInfo(new QPen(new QBrush(red), 2)), "2 false SolidLine SquareCap BevelJoin"],
    ["a brush, 2 and three names", penInfo(new QPen(new QBrush(red), 2, "DashLine", "RoundCap", "RoundJoin")), "2 false DashLine RoundCap RoundJoin"],
    ["a brush and a NaN width give the default pen", penInfo(new QPen(new QBrush(red), NaN)), "0 true SolidLine SquareCap BevelJoin"],
    ["a brush and an infinite width give the default pen", penInfo(new QPen(new QBrush(red), Infinity, "DashLine", "FlatCap", "MiterJoin")), "0 true SolidLine SquareCap BevelJoin"],
    ["unknown names take the defaults", penInfo(new QPen(new QBrush(red), 1, "x", "y", "z")), "1 false SolidLine FlatCap MiterJoin"],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });

var pen = new QPen(new QBrush(red), 2);
pen.setWidthF(NaN);
pen.setWidthF(Infinity);
pen.setDashOffset(NaN);
pen.setMiterLimit(-Infinity);
test.eq("width, dash offset and miter limit refuse non-finite values",
        [pen.widthF(), pen.dashOffset(), pen.miterLimit()].join(), "2,0,2");
pen.setWidthF(1.5);
pen.setCosmetic(true);
test.eq("setWidthF and setCosmetic", pen.widthF() + " " + pen.isCosmetic(), "1.5 true");
pen.setColor(5);
test.eq("setColor with a number makes the colour invalid", pen.color().isValid(), false);
pen.setBrush(5);
test.eq("setBrush with a number leaves NoBrush", pen.brush().style(), "NoBrush");
pen.setStyle("DotLine");
pen.setCapStyle("RoundCap");
pen.setJoinStyle("SvgMiterJoin");
test.eq("style setters by name", [pen.style(), pen.capStyle(), pen.joinStyle(), pen.isSolid()].join(), "DotLine,RoundCap,SvgMiterJoin,false");
var owner = new QPen(new QBrush(red), 1);
owner.brush().setStyle("NoBrush");
test.eq("the pen's brush is a copy", owner.brush().style(), "SolidPattern");
