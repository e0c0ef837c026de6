// The script box layout: construction forms, the argument-reading methods,
// refusals, and what the engine's collection does to layouts.

var host = new QWidget();
host.resize(200, 100);

// ---- Construction
var byName = new QBoxLayout("TopToBottom");
test.eq("one text: the named direction", byName.direction(), "TopToBottom");
var installed = new QBoxLayout("RightToLeft", host);
test.eq("a text and a script widget: installed on it", ui.hasLayout(host) + " " + installed.direction(),
        "true RightToLeft");
var colour = new QBoxLayout("TopToBottom", new QColor(1, 2, 3, 4));
test.eq("a text and a colour: LeftToRight", colour.direction(), "LeftToRight");
test.eq("nothing: LeftToRight", new QBoxLayout().direction(), "LeftToRight");
test.eq("an unknown direction name", new QBoxLayout("Sideways").direction(), "LeftToRight");
(function () {
    var gone = new QWidget();
    var again = ui.wrapAgain(gone);
    ui.destroyNow(gone);
    test.eq("a wrapper whose widget is gone: the direction, no widget",
            new QBoxLayout("BottomToTop", again).direction(), "BottomToTop");
})();

// ---- addWidget forms
var row = new QBoxLayout("LeftToRight");
var a = new QWidget(), b = new QWidget(), c = new QWidget(), d = new QWidget();
row.addWidget(a, 2);
row.addWidget(b, "2");
row.addWidget(c, 3, "AlignTop");
row.addWidget(d, 4, "AlignTop", 5);
test.eq("addWidget with a number sets the stretch; a text does not", [ui.layoutStretch(row, 0), ui.layoutStretch(row, 1)].join(),
        "2,0");
test.eq("with a number and an alignment", ui.layoutStretch(row, 2) + " " + ui.layoutAlignment(row, 2), "3 20");
test.eq("a fourth argument drops stretch and alignment", ui.layoutStretch(row, 3) + " " + ui.layoutAlignment(row, 3),
        "0 0");
row.addWidget();
row.addWidget(5, 1);
row.addWidget(new QColor(1, 1, 1, 1));
test.eq("addWidget without a script widget adds nothing", row.count(), 4);
test.eq("indexOf", [row.indexOf(c), row.indexOf(5), row.indexOf(new QWidget())].join(), "2,-1,-1");

// ---- insertWidget forms
var e = new QWidget(), f = new QWidget(), g = new QWidget();
row.insertWidget(e);
test.eq("insertWidget with only a widget does nothing", row.count(), 4);
row.insertWidget(1.9, e, 3, "AlignTop");
test.eq("index, widget, number and alignment", [row.indexOf(e), ui.layoutStretch(row, 1), ui.layoutAlignment(row, 1)].join(),
        "1,3,20");
row.insertWidget(0, f, 7);
test.eq("index, widget and number", ui.layoutStretch(row, 0), 7);
row.insertWidget(0, g, "7");
test.eq("a text as stretch gives stretch 0", ui.layoutStretch(row, 0), 0);
row.insertWidget(0, 5);
test.eq("a number as widget does nothing", row.count(), 7);

// ---- setStretchFactor
test.eq("setStretchFactor with only a widget answers false", row.setStretchFactor(a), false);
test.eq("with a widget and 2.9 it uses 2", row.setStretchFactor(a, 2.9) + " " + ui.layoutStretch(row, row.indexOf(a)),
        "true 2");
test.eq("a widget not in the layout answers false", row.setStretchFactor(new QWidget(), 1), false);
test.eq("a number answers false", row.setStretchFactor(3, 1), false);

// ---- setAlignment, removeWidget, the plain forwards
test.eq("setAlignment of a held widget", row.setAlignment(a, "AlignBottom"), true);
test.eq("setAlignment of another value", row.setAlignment("x", "AlignBottom"), false);
row.removeWidget(a);
row.removeWidget("a");
test.eq("removeWidget", row.indexOf(a) + " " + row.count(), "-1 6");
row.setSpacing(9);
row.addSpacing(5);
row.addStretch(2);
row.addStretch();
row.addStrut(4);
row.insertSpacing(0, 3);
row.insertStretch(0, 1);
row.insertStretch(0);
test.eq("spacings, stretches and the strut are items", row.count() + " " + row.spacing() + " " + row.stretch(0),
        "13 9 0");
row.setStretch(1, 6);
test.eq("setStretch", row.stretch(1), 6);
row.setContentsMargins(1, 2, 3, 4);
var m = row.contentsMargins();
test.eq("contentsMargins", [m.left(), m.top(), m.right(), m.bottom()].join(), "1,2,3,4");
row.setContentsMargins(new QMargins(5, 6, 7, 8));
test.eq("setContentsMargins with margins", row.contentsMargins().bottom(), 8);
row.setContentsMargins(new QRect(1, 1, 1, 1));
test.eq("setContentsMargins ignores other values", row.contentsMargins().bottom(), 8);
row.setSizeConstraint("SetFixedSize");
test.eq("sizeConstraint by name", row.sizeConstraint(), "SetFixedSize");
row.setDirection("BottomToTop");
test.eq("setDirection", row.direction(), "BottomToTop");
row.setEnabled(false);
test.eq("setEnabled", row.isEnabled(), false);

// ---- Nested layouts
var top = new QBoxLayout("TopToBottom", host);
test.eq("a second layout on a widget is not installed", top.contentsRect().width(), 0);
var col = new QBoxLayout("TopToBottom");
var inner = new QBoxLayout("LeftToRight");
col.addLayout(inner, 3);
test.eq("addLayout with a stretch", col.count() + " " + col.stretch(0), "1 3");
var first = new QBoxLayout();
col.insertLayout(0, first, 2);
test.eq("insertLayout with a stretch", col.count() + " " + col.stretch(0), "2 2");
col.insertLayout(0);
col.insertLayout(0, new QWidget());
col.addLayout(5);
test.eq("wrong kinds add nothing", col.count(), 2);
inner.addLayout(col);
col.addLayout(col);
test.eq("a layout never joins itself or its own inner layout", inner.count() + " " + col.count(), "0 2");
test.eq("setStretchFactor of a nested layout", col.setStretchFactor(inner, 4) + " " + col.stretch(1), "true 4");
test.eq("setAlignment of a nested layout", col.setAlignment(inner, "AlignLeft"), true);
inner.setAlignment("AlignRight");
test.eq("a layout's own alignment", ui.layoutAlignment(col, 1), "2");

// ---- Widgets that would own their owners
var win = new QWidget();
var kid = new QWidget(win);
var kidLayout = new QBoxLayout("LeftToRight", kid);
kidLayout.addWidget(win);
test.eq("a layout refuses its widget's ancestor", kidLayout.count(), 0);
var loose = new QBoxLayout("LeftToRight");
loose.addWidget(win);
kid.setLayout(loose);
test.eq("setLayout refuses a layout holding an ancestor", ui.hasLayout(kid) + " " + kid.isAncestorOf(win), "true false");
var onKid = new QWidget();
onKid.setLayout(5);
test.eq("setLayout of a number does nothing", ui.hasLayout(onKid), false);
onKid.setLayout(new QBoxLayout("TopToBottom"));
test.eq("setLayout of a script layout", ui.hasLayout(onKid), true);

// ---- A widget that goes while a layout on no widget holds it
(function () {
    var holder = new QBoxLayout("LeftToRight");
    var held = new QWidget();
    holder.addWidget(held);
    ui.destroyNow(held);
    test.eq("the widget leaves the layout", holder.count(), 0);
    var target = new QWidget();
    target.setLayout(holder);
    test.eq("which can still be installed", ui.hasLayout(target), true);
})();

// ---- Collection: a layout nothing references leaves its widget. The
// collector also scans the machine stack, so a value just dropped may survive
// one collection: two are made.
function collect() {
    collectGarbage();
    collectGarbage();
}
(function () {
    var w = new QWidget();
    w.resize(50, 50);
    (function () { new QBoxLayout("TopToBottom", w); })();
    test.eq("while referenced by nothing but its widget", ui.hasLayout(w), true);
    collect();
    test.eq("the next collection takes it off the widget", ui.hasLayout(w), false);
    var outerL = new QBoxLayout("TopToBottom", w);
    (function () { outerL.addLayout(new QBoxLayout("LeftToRight")); })();
    collect();
    test.eq("a collected nested layout leaves its outer layout", outerL.count(), 0);
    outerL.activate();
})();
