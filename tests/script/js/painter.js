// The painter's states, argument forms and refusals. Its pixels are compared
// with QPainter's scene by scene in painter_scenes_test.cpp; the rows here
// read a few pixels where a refusal must leave the image alone.

function img(w, h) { return new QImage(w, h || w, "Format_ARGB32"); }
var RED = new QColor(255, 0, 0, 255);
var BLUE = new QColor(0, 0, 255, 255);

// ---- empty painters
var empty = new QPainter();
test.eq("a painter without argument is inactive", empty.isActive(), false);
var two = new QPainter(img(8), 2);
test.eq("an image and a second argument make an empty painter", two.isActive(), false);
var target = img(8);
empty.fillRect(0, 0, 8, 8, RED);
empty.drawRect(0, 0, 4, 4);
test.eq("an inactive painter draws nothing", target.allGray(), true);
test.eq("begin with a value that is no image answers false", empty.begin(5), false);
test.eq("and changes nothing", empty.isActive(), false);
test.eq("begin with a null image answers false", empty.begin(new QImage()), false);
test.eq("begin with an image", empty.begin(target), true);
test.eq("begin while active answers false", empty.begin(img(4)), false);
empty.fillRect(0, 0, 8, 8, RED);
test.eq("end answers true", empty.end(), true);
test.eq("end of an inactive painter answers false", empty.end(), false);
test.eq("what was drawn", test.pixel(target, 3, 3), "#ffff0000");
var busy = img(8);
var first = new QPainter(busy);
test.eq("a second painter cannot begin on an image being painted", new QPainter().begin(busy), false);
first.end();

// ---- getters of an inactive painter: Qt's answers, without its warnings
test.takeMessages();
var idle = new QPainter();
test.eq("renderHints of an inactive painter", idle.renderHints(), "");
test.eq("compositionMode of an inactive painter", idle.compositionMode(), "CompositionMode_SourceOver");
test.eq("its pen is cosmetic with width 0", idle.pen().width() + " " + idle.pen().isCosmetic(), "0 true");
test.eq("its opacity", idle.opacity(), 1);
test.eq("no clipping", idle.hasClipping(), false);
test.eq("boundingRect of an inactive painter is empty", idle.boundingRect(new QRectF(0, 0, 10, 10), "AlignLeft", "x").width(), 0);
idle.save();
idle.restore();
idle.setPen(RED);
test.eq("and Qt warns about nothing", test.takeMessages().length, 0);

// ---- a new painter: Qt 4's pen and pixel grid
var canvas = img(32);
var p = new QPainter(canvas);
test.eq("a new painter's pen is cosmetic with width 0", p.pen().width() + " " + p.pen().isCosmetic(), "0 true");
test.eq("and black", p.pen().color().rgba(), new QColor(0, 0, 0, 255).rgba());
test.eq("its render hints are Qt's for an image, the Qt 4 grid unnamed", p.renderHints(), "TextAntialiasing");
test.eq("its composition mode", p.compositionMode(), "CompositionMode_SourceOver");
test.eq("its brush", p.brush().style(), "NoBrush");
test.eq("its background", p.background().style(), "SolidPattern");
test.eq("its viewport", [p.viewport().width(), p.window().height()].join(), "32,32");

p.setPen(BLUE);
test.eq("setPen with a colour sets a cosmetic pen of that colour", [p.pen().color().blue(), p.pen().width()].join(), "255,0");
p.setPen("DashLine");
test.eq("setPen with a style name", p.pen().style() + " " + p.pen().width(), "DashLine 0");
p.setPen(new QPen(new QBrush(RED), 3));
test.eq("setPen with a pen", p.pen().width(), 3);
p.setPen(5);
test.eq("setPen with a number changes nothing", p.pen().width(), 3);
p.setBrush(RED);
test.eq("setBrush with a colour does nothing", p.brush().style(), "NoBrush");
p.setBrush(new QLinearGradient(0, 0, 1, 1));
test.eq("nor with a gradient", p.brush().style(), "NoBrush");
p.setBrush("Dense4Pattern");
test.eq("setBrush with a style name", p.brush().style(), "Dense4Pattern");
p.setBrush(new QBrush(RED));
test.eq("setBrush with a brush", p.brush().style(), "SolidPattern");
p.setRenderHint("Antialiasing");
p.setRenderHints("TextAntialiasing+SmoothPixmapTransform");
test.eq("render hints by name", p.renderHints(), "Antialiasing+TextAntialiasing+SmoothPixmapTransform");
p.setRenderHints("Antialiasing", false);
test.eq("and off", p.renderHints(), "TextAntialiasing+SmoothPixmapTransform");
p.setCompositionMode("CompositionMode_Multiply");
test.eq("composition mode by name", p.compositionMode(), "CompositionMode_Multiply");
p.setCompositionMode("Nonsense");
test.eq("an unknown mode is SourceOver", p.compositionMode(), "CompositionMode_SourceOver");
p.setOpacity(0.5);
p.setOpacity(NaN);
test.eq("setOpacity refuses NaN", p.opacity(), 0.5);
p.setBrushOrigin(new QPointF(NaN, 1));
p.setBrushOrigin(3, 4);
p.setBrushOrigin(new QPoint(NaN, 1));
test.eq("brush origin: a NaN point changes nothing", [p.brushOrigin().x(), p.brushOrigin().y()].join(), "0,1");

// ---- clipping: UniteClip is gone from Qt 5 and changes nothing
p.setClipRect(new QRect(0, 0, 10, 10), "UniteClip");
test.eq("UniteClip sets no clip", p.hasClipping(), false);
p.setClipRect(new QRectF(0, 0, 10, 10), "ReplaceClip");
test.eq("ReplaceClip sets it", [p.hasClipping(), p.clipBoundingRect().width()].join(), "true,10");
p.setClipRect(2, 2, 4, 4, "IntersectClip");
test.eq("IntersectClip with numbers", p.clipBoundingRect().width(), 4);
p.setClipRect(0, 0, 20, 20, "UniteClip");
test.eq("UniteClip again changes nothing", p.clipBoundingRect().width(), 4);
p.setClipRect(new QRectF(Infinity, 0, 1, 1), "ReplaceClip");
test.eq("an infinite clip rectangle changes nothing", p.clipBoundingRect().width(), 4);
p.setClipping(false);
test.eq("setClipping(false)", p.hasClipping(), false);

// ---- save and restore: an extra restore warns about nothing
test.takeMessages();
p.save();
p.setOpacity(0.25);
p.restore();
p.restore();
test.eq("restore gives back the saved state", p.opacity(), 0.5);
test.eq("an unbalanced restore does nothing", test.takeMessages().length, 0);
p.end();

// ---- forms that do not fit, and numbers that must not reach the raster engine
var clean = img(16);
var q = new QPainter(clean);
q.setBrush(new QBrush(RED));
q.setPen(RED);
q.drawRect(1, 2, 3);
q.drawRect("0,0,4,4");
q.drawRect(new QRectF(NaN, 0, 4, 4));
q.drawRect(new QRectF(0, 0, Infinity, 4));
q.drawRect(new QRectF(0, 0, 2e9, 4));
q.drawEllipse(new QPointF(8, 8), Infinity, 3);
q.drawEllipse(new QPointF(NaN, 8), 3, 3);
q.drawRoundedRect(new QRectF(0, 0, 8, 8), NaN, 2);
q.drawLine(new QPointF(0, 0), new QPointF(NaN, 5));
q.drawPoint(new QPointF(Infinity, 1));
q.drawArc(new QRectF(0, 0, NaN, 8), 0, 5760);
q.drawText(new QPointF(NaN, 10), "text");
q.drawText(new QRectF(0, 0, 1e12, 10), "AlignLeft", "text");
q.fillRect(new QRectF(NaN, 0, 4, 4), RED);
q.fillRect(new QRectF(0, 0, 4, 4), new QPoint(1, 1));
q.fillRect(0, 0, 4, 4, 7);
q.drawImage(new QRectF(0, 0, 8, 8), img(4), new QRectF(NaN, 0, 2, 2));
q.drawImage(new QPointF(0, 0), img(4), new QRectF(0, 0, Infinity, 2));
q.drawImage(new QPointF(0, 0), "not an image");
q.drawImage(new QPointF(Infinity, 0), img(4));
q.translate(NaN, 0);
q.rotate(Infinity);
q.scale(NaN, 1);
q.shear(1, Infinity);
q.translate(new QPointF(1e300, 0));
test.eq("none of these drew anything", clean.allGray() && test.pixel(clean, 0, 0) == "#00000000", true);
q.drawPoint(1, 1);
test.eq("and the transform is still the identity", test.pixel(clean, 1, 1), "#ffff0000");

// ---- argument forms
var forms = img(40);
var f = new QPainter(forms);
f.fillRect(0, 0, 40, 40, "SolidPattern");
test.eq("fillRect with numbers and a style name fills with that style", test.pixel(forms, 20, 20), "#ff000000");
f.fillRect(new QRect(0, 0, 10, 10), RED);
test.eq("fillRect with a rectangle and a colour", test.pixel(forms, 5, 5), "#ffff0000");
var lg = new QLinearGradient(0, 0, 10, 0);
lg.setColorAt(0, BLUE);
lg.setColorAt(1, BLUE);
f.fillRect(new QRectF(10, 0, 10, 10), lg);
test.eq("fillRect with a rectangle and a gradient", test.pixel(forms, 15, 5), "#ff0000ff");
f.fillRect(20, 0, 10, 10, new QBrush(RED));
test.eq("fillRect with numbers and a brush", test.pixel(forms, 25, 5), "#ffff0000");
f.setPen(BLUE);
f.drawText(10.8, 20.2, "");
test.eq("drawText with an empty text draws nothing", test.pixel(forms, 10, 20), "#ff000000");
var pic = img(32);
var pp = new QPainter(pic);
pp.fillRect(0, 0, 16, 16, RED);
pp.fillRect(16, 0, 16, 32, BLUE);
pp.end();
f.drawImage(0, 20, pic, 0, 0, 16, 16);
test.eq("drawImage with seven numbers draws the source part unscaled",
        test.pixel(forms, 15, 35) + " " + test.pixel(forms, 16, 35), "#ffff0000 #ff000000");
f.drawImage(new QPoint(0, 0), forms);
test.eq("drawImage of the image being painted draws its copy", test.pixel(forms, 5, 5), "#ffff0000");
test.eq("boundingRect with six arguments is whole numbers", f.boundingRect(0, 0, 100, 30, "AlignLeft", "Hi").x() % 1, 0);
var real = f.boundingRect(new QRectF(0.5, 0.25, 100, 30), "AlignLeft", "Hi");
test.eq("with a rectangle, flags and a text it is real", real.x(), 0.5);
test.eq("any other argument list answers null", f.boundingRect("Hi"), null);
test.eq("boundingRect with a NaN rectangle answers null", f.boundingRect(new QRectF(NaN, 0, 1, 1), "AlignLeft", "x"), null);
f.end();
