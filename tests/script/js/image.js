// Images: the constructor's forms, derived images, files, and the image's
// life beside a painter that paints on it.

function size(img) { return img.width() + "x" + img.height(); }

// ---- construction
var argb = new QImage(100, 50, "Format_ARGB32");
test.eq("QImage with two numbers and a format name", size(argb), "100x50");
test.eq("reads back its format's name", argb.format(), "Format_ARGB32");
test.eq("a new image is cleared to 0, not heap leftovers", test.allBytesZero(argb), true);
test.eq("so is an indexed one", test.allBytesZero(new QImage(33, 7, "Format_Indexed8")), true);
test.eq("a format name the table lacks gives a null image", new QImage(10, 10, "Format_Nope").isNull(), true);
test.eq("two numbers only give a null image", new QImage(10, 10).isNull(), true);
test.eq("a number and a string give a null image", new QImage(10, "Format_ARGB32").isNull(), true);
test.eq("sizes past what memory holds give a null image", new QImage(1e9, 1e9, "Format_ARGB32").isNull(), true);
test.eq("negative sizes give a null image", new QImage(-5, 5, "Format_RGB32").isNull(), true);
test.eq("a copy of an image", size(new QImage(argb)), "100x50");
test.eq("no arguments give a null image", new QImage().isNull(), true);
test.eq("a missing file gives a null image", new QImage(test.tempPath("missing.png")).isNull(), true);
test.eq("Qt 5's own formats have names", new QImage(4, 4, "Format_Grayscale8").format(), "Format_Grayscale8");
test.eq("a grey PNG reads as grey, never Format_Invalid",
        new QImage(test.sourcePath("tests/data/pngsuite/basn0g08.png")).format(), "Format_Grayscale8");

// ---- accessors of a null image are Qt's
var empty = new QImage();
test.eq("a null image has a zero rectangle", [empty.rect().width(), empty.rect().height()].join(), "0,0");
test.eq("and no valid pixel", empty.valid(0, 0), false);
test.eq("and derives null images", empty.scaled(10, 10).isNull() && empty.mirrored().isNull(), true);
test.eq("byteCount of an image", argb.byteCount(), 100 * 50 * 4);

// ---- derived images
var square = new QImage(100, 100, "Format_RGB32");
test.eq("scaled ignores the aspect ratio", size(square.scaled(10, 20)), "10x20");
test.eq("scaledToWidth keeps it", size(new QImage(100, 200, "Format_RGB32").scaledToWidth(50)), "50x100");
test.eq("scaledToHeight keeps it", size(new QImage(100, 200, "Format_RGB32").scaledToHeight(50)), "25x50");
test.eq("scaled with a smooth mode", size(square.scaled(7, 9, "SmoothTransformation")), "7x9");
test.eq("convertToFormat to a named format", square.convertToFormat("Format_ARGB32_Premultiplied").format(),
        "Format_ARGB32_Premultiplied");
test.eq("convertToFormat to an unknown name gives a null image", square.convertToFormat("ARGB").isNull(), true);
test.eq("the source does not change", square.format(), "Format_RGB32");

// A 2 x 2 image with one red pixel at the top left shows the mirror directions.
var marked = new QImage(2, 2, "Format_ARGB32");
var painter = new QPainter(marked);
painter.fillRect(0, 0, 1, 1, new QColor(255, 0, 0, 255));
painter.end();
test.eq("mirrored without arguments flips top to bottom", test.pixel(marked.mirrored(), 0, 1), "#ffff0000");
test.eq("mirrored with true alone mirrors both ways", test.pixel(marked.mirrored(true), 1, 1), "#ffff0000");
test.eq("mirrored(true, false) mirrors left to right", test.pixel(marked.mirrored(true, false), 1, 0), "#ffff0000");
test.eq("rgbSwapped exchanges red and blue", test.pixel(marked.rgbSwapped(), 0, 0), "#ff0000ff");

var big = new QImage(20, 20, "Format_ARGB32");
test.eq("copy with a QRectF rounds it", size(big.copy(new QRectF(0.4, 0.4, 10.6, 10.6))), "11x11");
test.eq("copy with a number gives a null image, not the whole", big.copy(5).isNull(), true);
test.eq("copy with four numbers", size(big.copy(2, 3, 4, 5)), "4x5");
test.eq("copy whose edges leave the int range gives a null image", big.copy(2147483000, 0, 1000, 1).isNull(), true);
test.eq("valid with a QPointF of (-0.4, 0) rounds to (0, 0)", big.valid(new QPointF(-0.4, 0)), true);
test.eq("valid with a string is false", big.valid("0,0"), false);
test.eq("valid with two numbers", big.valid(19, 19) && !big.valid(20, 0), true);
test.eq("offset is a new point", big.offset().x(), 0);

// ---- files
var file = test.tempPath("marked.png");
test.eq("save with a .png name writes a PNG", marked.save(file), true);
var loaded = new QImage();
test.eq("load reads it back", loaded.load(file), true);
test.eq("with its pixels", test.pixel(loaded, 0, 0), "#ffff0000");
test.eq("save with a format and a quality", marked.save(test.tempPath("m.jpg"), "JPG", 90), true);
test.eq("save into a missing folder fails", marked.save(test.tempPath("no/such/dir/x.png")), false);
var keep = new QImage(3, 3, "Format_RGB32");
test.eq("load of a missing file answers false", keep.load(test.tempPath("missing.png")), false);
test.eq("and leaves the image as it was", size(keep) + " " + keep.format(), "3x3 Format_RGB32");
test.eq("load with a wrong format answers false", keep.load(file, "JPG"), false);
test.eq("and leaves the image too", size(keep), "3x3");

// ---- an image and the painter on it
var canvas = new QImage(16, 16, "Format_ARGB32");
var onCanvas = new QPainter(canvas);
test.eq("load on an image being painted answers false", canvas.load(file), false);
test.eq("and keeps it", size(canvas), "16x16");
onCanvas.fillRect(0, 0, 16, 16, new QColor(0, 0, 255, 255));
test.eq("the painting goes on", onCanvas.isActive(), true);
onCanvas.end();
test.eq("what was painted is there", test.pixel(canvas, 5, 5), "#ff0000ff");
test.eq("after end it loads again", canvas.load(file), true);

// An image deleted while a painter paints on it, as the collector deletes a
// dropped one: the painting ends first, and the painter draws nothing more.
var doomed = new QImage(64, 64, "Format_ARGB32");
var orphan = new QPainter(doomed);
test.deleteObject(doomed);
test.eq("a painter whose image was deleted has stopped painting", orphan.isActive(), false);
orphan.drawRect(1, 1, 10, 10);
orphan.fillRect(new QRectF(0, 0, 64, 64), new QColor(1, 2, 3, 255));
orphan.drawImage(new QPointF(0, 0), new QImage(4, 4, "Format_RGB32"));
test.eq("and begins on another image", orphan.begin(new QImage(4, 4, "Format_RGB32")), true);
