// Points, rectangles and colours: the constructors' forms, the readers'
// rounding, methods that return new objects, and numbers out of range.

function pt(p) { return p.x() + "," + p.y(); }
function rc(r) { return [r.x(), r.y(), r.width(), r.height()].join(","); }
function rgba(c) { return [c.red(), c.green(), c.blue(), c.alpha()].join(","); }

// ---- the wrap: own methods only, with or without new
var p = new QPoint(3, 4);
test.eq("a value shows no objectName", typeof p.objectName, "undefined");
test.eq("nor deleteLater", typeof p.deleteLater, "undefined");
test.eq("x is a method", typeof p.x, "function");
test.eq("the constructor works without new", pt(QPoint(3, 4)), "3,4");

// ---- QPoint and QPointF
var rows = [
    ["QPoint with 1.7 and -1.7 drops the fractions", pt(new QPoint(1.7, -1.7)), "1,-1"],
    ["QPoint with two numeric strings is (0, 0)", pt(new QPoint("1", "2")), "0,0"],
    ["QPoint with one number is (0, 0)", pt(new QPoint(5)), "0,0"],
    ["QPoint with NaN and an infinity is (0, 0) (ToInt32)", pt(new QPoint(NaN, Infinity)), "0,0"],
    ["QPoint with 1e10 wraps as ToInt32", pt(new QPoint(1e10, -1e10)), "1410065408,-1410065408"],
    ["QPoint of a QPointF rounds halves upwards", pt(new QPoint(new QPointF(2.5, -2.5))), "3,-2"],
    ["QPoint of a NaN QPointF is (0, 0)", pt(new QPoint(new QPointF(NaN, 1))), "0,0"],
    ["QPoint of a QPointF past the int range is (0, 0)", pt(new QPoint(new QPointF(3e9, 1))), "0,0"],
    ["QPointF of a QPoint is exact", pt(new QPointF(new QPoint(-7, 9))), "-7,9"],
    ["QPointF keeps fractions", pt(new QPointF(0.25, -1.5)), "0.25,-1.5"],
    ["QPointF of a plain object is (0, 0)", pt(new QPointF({x: 1, y: 2})), "0,0"],
];
rows.forEach(function (r) { test.eq(r[0], r[1], r[2]); });
p.setX(8);
p.setY(-2.9);
test.eq("setX and setY of a point", pt(p), "8,-2");

// ---- QRect and QRectF
var r = new QRect(0, 0, 10, 10);
var rf = new QRectF(0, 0, 10, 10);
rows = [
    ["QRect 0,0,10,10 has right 9", r.right(), 9],
    ["and width 10", r.width(), 10],
    ["QRectF 0,0,10,10 has right 10", rf.right(), 10],
    ["QRect of the points (0,0) and (9,9) is 10 wide", new QRect(new QPoint(0, 0), new QPoint(9, 9)).width(), 10],
    ["QRectF of the points (0,0) and (9,9) is 9 wide", new QRectF(new QPointF(0, 0), new QPointF(9, 9)).width(), 9],
    ["QRect with three numbers is null: width 0", new QRect(1, 2, 3).width(), 0],
    ["and right -1", new QRect(1, 2, 3).right(), -1],
    ["QRect of a QRectF rounds x, y, width and height", rc(new QRect(new QRectF(0.5, 0.5, 10.4, 10.6))), "1,1,10,11"],
    ["QRect of a NaN QRectF is null", rc(new QRect(new QRectF(NaN, 0, 1, 1))), "0,0,0,0"],
    ["QRect whose right edge leaves the int range is null", rc(new QRect(2147483000, 0, 1000, 1)), "0,0,0,0"],
    ["QRectF of a QRect takes width right - left + 1", rc(new QRectF(new QRect(2, 3, 4, 5))), "2,3,4,5"],
    ["QRect of a string is null", new QRect("0,0,1,1").width(), 0],
    ["QRectF with no arguments is all zero", rc(new QRectF()), "0,0,0,0"],
    ["QRect centre uses integer division", pt(new QRect(0, 0, 10, 10).center()), "4,4"],
    ["QRectF centre is exact", pt(new QRectF(0, 0, 10, 10).center()), "5,5"],
    ["QRect corners use the inside right and bottom", pt(r.bottomRight()) + " " + pt(r.topRight()) + " " + pt(r.bottomLeft()), "9,9 9,0 0,9"],
    ["QRectF corners", pt(rf.bottomRight()), "10,10"],
    ["contains counts the edges", r.contains(9, 9) && r.contains(0, 0) && !r.contains(10, 0), true],
    ["contains a point of the other precision, rounded", r.contains(new QPointF(9.4, 9.4)), true],
    ["contains a rectangle", r.contains(new QRect(1, 1, 2, 2)) && !r.contains(new QRect(5, 5, 10, 10)), true],
    ["contains anything else is false", r.contains("1,1"), false],
    ["QRectF contains a QRect", rf.contains(new QRect(0, 0, 10, 10)), true],
];
rows.forEach(function (row) { test.eq(row[0], row[1], row[2]); });

var a = new QRect(0, 0, 10, 10);
var overlapping = new QRectF(5, 5, 10, 10);
test.eq("intersected with the other precision is the null rectangle", a.intersected(overlapping).width(), 0);
test.eq("intersects with the other precision is false", a.intersects(overlapping), false);
test.eq("contains works by rounding across precisions", a.contains(new QRectF(0.2, 0.2, 9.4, 9.4)), true);
test.eq("intersected of the same class", rc(a.intersected(new QRect(5, 5, 10, 10))), "5,5,5,5");
test.eq("intersects of the same class", a.intersects(new QRect(5, 5, 10, 10)), true);
test.eq("QRectF intersected with a QRect is all zero", rc(new QRectF(0, 0, 4, 4).intersected(a)), "0,0,0,0");

var moved = a.topLeft();
moved.setX(100);
test.eq("moving a returned corner leaves the rectangle", a.x(), 0);
test.eq("adjust returns nothing", a.adjust(1, 1, -1, -1), undefined);
test.eq("and shrinks in place", rc(a), "1,1,8,8");
var b = a.adjusted(1, 2, 3, 4);
test.eq("adjusted makes a new rectangle", rc(b) + " " + rc(a), "2,3,10,10 1,1,8,8");
a.setX(0);
test.eq("setX moves the left edge and keeps the right one", rc(a), "0,1,9,8");
a.setWidth(20);
test.eq("setWidth keeps the left edge", rc(a), "0,1,20,8");
var wide = new QRect(2147483000, 0, 1, 1);
wide.setWidth(2000);
test.eq("a width past the int range wraps without overflow", wide.width(), 2000);
wide.adjust(2147483647, 0, 2147483647, 0);
test.eq("adjust past the int range wraps as 32-bit integers", wide.x() + "," + wide.width(), "-649,2000");
var fr = new QRectF(0, 0, 1, 1);
fr.setWidth(NaN);
test.ok("a real rectangle holds what it is given", isNaN(fr.width()));

// ---- QColor
var c = new QColor(0x7F123456);
test.eq("QColor of a packed number ignores its alpha byte", rgba(c), "18,52,86,255");
rows = [
    ["QColor with three numbers has alpha 0", rgba(new QColor(255, 0, 0)), "255,0,0,0"],
    ["QColor with four numbers", rgba(new QColor(255, 0, 0, 255)), "255,0,0,255"],
    ["QColor without arguments is transparent black", rgba(new QColor()), "0,0,0,0"],
    ["and valid", new QColor().isValid(), true],
    ["QColor with 256 is invalid", new QColor(256, 0, 0, 255).isValid(), false],
    ["QColor with a colour name is transparent black", rgba(new QColor("red")), "0,0,0,0"],
    ["QColor with a non-number component counts it as 0", rgba(new QColor(10, "20", 30, 40)), "10,0,30,40"],
    ["QColor with NaN components counts them as 0", rgba(new QColor(NaN, 1, 2, 3)), "0,1,2,3"],
    ["opaque white reads -1 through rgb", new QColor(255, 255, 255, 255).rgb(), -1],
    ["QColor of rgb() rebuilds the opaque colour", rgba(new QColor(new QColor(1, 2, 3, 4).rgb())), "1,2,3,255"],
    ["rgba keeps the alpha", new QColor(0, 0, 0, 128).rgba(), (0x80000000 | 0)],
    ["QColor of a colour copies it", rgba(new QColor(new QColor(9, 8, 7, 6))), "9,8,7,6"],
    ["darker without a factor is darker(200)", rgba(new QColor(200, 100, 50, 255).darker()), rgba(new QColor(200, 100, 50, 255).darker(200))],
    ["lighter without a factor is lighter(150)", rgba(new QColor(100, 50, 25, 255).lighter()), rgba(new QColor(100, 50, 25, 255).lighter(150))],
    ["toHsv keeps the colour", rgba(new QColor(10, 20, 30, 255).toHsv()), "10,20,30,255"],
    ["a new colour's model components", new QColor(255, 0, 0, 255).hsvHue() + "," + new QColor(0, 0, 255, 255).hue(), "0,240"],
];
rows.forEach(function (row) { test.eq(row[0], row[1], row[2]); });

var s = new QColor(1, 2, 3, 4);
s.setRgb(10, 20, 30);
test.eq("setRgb with three numbers makes it opaque", rgba(s), "10,20,30,255");
s.setRedF(NaN);
s.setAlphaF(Infinity);
s.setRgbF(0.5, NaN, 0.5);
s.setHsvF(Infinity, 0.5, 0.5, 1);
test.eq("real components that are not finite change nothing", rgba(s), "10,20,30,255");
s.setRedF(1);
test.eq("a real component sets it", s.red(), 255);
s.setCmyk(0, 0, 0, 0);
test.eq("setCmyk without alpha is opaque white", rgba(s), "255,255,255,255");
s.setAlpha(300);
test.eq("an integer component out of range is clamped by Qt", s.alpha(), 255);
var derived = c.lighter(120);
derived.setRed(0);
test.eq("colours from methods are new objects", c.red(), 18);
