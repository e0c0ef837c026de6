// The script widget: its event filter, painting, the related-widget rule,
// geometry, mapping and names. Rows that need fresh wrappers run inside
// functions, so that no global names them.

// ---- The event filter: each event gives its signal; a consumed event never
// reaches the older wrapper of the same widget (Qt runs the newest filter
// first), one that is not consumed does.
var SIGNALS = ["signalActivationChange", "signalEnter", "signalLeave", "signalResize", "signalMouseMove",
    "signalMousePress", "signalMouseRelease", "signalMouseDoubleClick", "signalWheel", "signalKeyPress",
    "signalKeyRelease", "signalShow", "signalHide", "signalClose", "signalToolTip", "signalPaint"];

function recorder(w) {
    var log = [];
    SIGNALS.forEach(function (name) {
        w[name].connect(function () {
            var args = [];
            for (var i = 0; i < arguments.length; ++i)
                args.push(typeof arguments[i] === "number" ? arguments[i] : typeof arguments[i]);
            log.push(name + "(" + args.join(",") + ")");
        });
    });
    return log;
}

// [what, action, signal that the newest wrapper gives, consumed]
var FILTER = [
    ["mouse press", function (w) { ui.mousePress(w, 5, 6, 2); }, "signalMousePress(5,6,2)", true],
    ["mouse release", function (w) { ui.mouseRelease(w, 7, 8, 1); }, "signalMouseRelease(7,8)", true],
    ["double click", function (w) { ui.mouseDoubleClick(w, 3, 4, 1); }, "signalMouseDoubleClick(3,4,1)", true],
    // Qt drops moves without buttons unless the widget tracks the mouse.
    ["mouse move", function (w) { ui.mouseMove(w, 9, 10, 1); }, "signalMouseMove(9,10)", true],
    ["wheel", function (w) { ui.wheel(w, 2, 2, -120); }, "signalWheel(-120)", true],
    ["key press", function (w) { ui.keyPress(w, 0x41); }, "signalKeyPress(65)", true],
    ["key release", function (w) { ui.keyRelease(w, 0x41); }, "signalKeyRelease()", true],
    ["enter", function (w) { ui.send(w, "Enter"); }, "signalEnter()", true],
    ["leave", function (w) { ui.send(w, "Leave"); }, "signalLeave()", true],
    ["resize", function (w) { ui.send(w, "Resize", 31, 17); }, "signalResize(31,17)", false],
    ["show", function (w) { ui.send(w, "Show"); }, "signalShow()", true],
    ["hide", function (w) { ui.send(w, "Hide"); }, "signalHide()", true],
    ["close", function (w) { ui.send(w, "Close"); }, "signalClose()", true],
    ["activation change", function (w) { ui.send(w, "ActivationChange"); }, "signalActivationChange()", true],
    ["tool tip", function (w) { ui.send(w, "ToolTip"); }, "signalToolTip()", true],
    ["paint", function (w) { w.repaint(); }, "signalPaint(object)", true],
];

function filterRow(row) {
    var win = new QWidget();
    win.resize(120, 90);
    var child = new QWidget(win);
    child.setGeometry(10, 10, 60, 40);
    ui.expose(win);
    ui.processEvents();
    var older = recorder(child);
    var newer = recorder(ui.wrapAgain(child));
    row[1](child);
    test.eq("filter: " + row[0] + " gives its signal", newer.join(" "), row[2]);
    test.eq("filter: " + row[0] + (row[3] ? " is consumed" : " is not consumed"), older.join(" "),
            row[3] ? "" : row[2]);
    win.hide();
}
FILTER.forEach(filterRow);

// A parentless window (flags & 0x9) lets presses and keys reach the widget too.
(function () {
    var win = new QWidget();
    win.resize(50, 50);
    ui.expose(win);
    var older = recorder(win);
    var newer = recorder(ui.wrapAgain(win));
    ui.mousePress(win, 1, 2, 1);
    ui.keyPress(win, 0x42);
    ui.mouseRelease(win, 1, 2, 1);
    test.eq("a window's press and key reach the next filter", older.join(" "),
            "signalMousePress(1,2,1) signalKeyPress(66)");
    test.eq("and the newest wrapper has all three", newer.join(" "),
            "signalMousePress(1,2,1) signalKeyPress(66) signalMouseRelease(1,2)");
    win.hide();
})();

(function () {
    var win = new QWidget("Widget");
    test.eq("a widget made with type Widget and no parent is still a window", win.isWindow(), true);
    var tool = new QWidget("Tool");
    test.eq("window flags by name", tool.windowType(), "Tool");
    var child = new QWidget(win, "Widget");
    test.eq("a child made with flags is no window", child.isWindow(), false);
    test.eq("its parent is the object's widget", child.parentWidget() !== null, true);
    var orphan = new QWidget(new QColor(1, 2, 3, 4));
    test.eq("an object that is no script widget gives no parent", orphan.parentWidget(), null);
})();

// ---- Painting: one signalPaint per paint event, none while its painter lives.
(function () {
    var w = new QWidget();
    w.resize(40, 30);
    ui.expose(w);
    ui.processEvents();
    var count = 0, nested = -1, kept = null, active = false;
    w.signalPaint.connect(function (p) {
        ++count;
        active = p.isActive();
        p.fillRect(0, 0, 40, 30, new QColor(0, 128, 0, 255));
        // A paint event while this painter is open gives no second signal.
        ui.send(w, "Paint");
        nested = count;
        kept = p;
    });
    count = 0;
    w.repaint();
    test.eq("one signalPaint for one paint event", count, 1);
    test.eq("the painter paints on the widget", active, true);
    test.eq("a paint event while the painter lives gives no signal", nested, 1);
    test.eq("what the handler drew", ui.grabPixel(w, 5, 5), "#ff008000");
    var threw = false;
    try {
        kept.fillRect(0, 0, 40, 30, new QColor(255, 0, 0, 255));
    } catch (e) {
        threw = true;
    }
    test.ok("a painter kept past its signal draws nothing", ui.grabPixel(w, 5, 5) === "#ff008000", "threw " + threw);
    w.hide();
})();

// ---- The related-widget rule
var relWin = new QWidget();
var relChild = new QWidget(relWin);
relChild.setGeometry(5, 5, 20, 20);
test.ok("a global wrapping the related widget is found", relChild.parentWidget() === relWin);
test.ok("childAt finds the global child", relWin.childAt(6, 6) === relChild);
test.ok("childAt with a point value", relWin.childAt(new QPoint(6, 6)) === relChild);
test.eq("childAt with an unreadable point is null", relWin.childAt("6,6"), null);
test.eq("childAt where there is no child is null", relWin.childAt(100, 100), null);
test.eq("parentWidget of a window is null", relWin.parentWidget(), null);

(function () {
    var win = new QWidget();
    var child = new QWidget(win);
    child.resize(30, 30);
    var a = child.parentWidget();
    var b = child.parentWidget();
    test.ok("without a global, each call gives a new wrapper", a !== b && a !== win && a !== null);
    test.eq("of the same widget", ui.className(a) + " " + b.width(), "QWidget " + win.width());
})();

(function () {
    var win = new QWidget();
    var child = new QWidget(win);
    child.setGeometry(0, 0, 30, 30);
    var seen = [];
    child.signalMousePress.connect(function () { seen.push("first"); });
    var second = win.childAt(1, 1);
    test.ok("childAt without a global gives a new wrapper", second !== child && second !== null);
    second.signalMousePress.connect(function () { seen.push("second"); });
    ui.mousePress(child, 2, 2, 1);
    test.eq("the newer wrapper takes the mouse press", seen.join(), "second");
})();

ui.publishToolBox();
test.eq("addGlobalWidget renames the widget", toolBoxTop.objectName(), "toolBoxTop");
(function () {
    var p1 = toolBoxTop.parentWidget();
    var p2 = toolBoxTop.parentWidget();
    test.ok("parentWidget of the tool box twice: two new wrappers", p1 !== p2 && p1 !== null);
    test.eq("of the main window", p1.width() + "x" + p2.height(), "300x200");
})();
ui.publishMainWindow("mainWindow");
test.ok("once the main window is a global, the same value each time",
        toolBoxTop.parentWidget() === mainWindow && toolBoxTop.window() === mainWindow);
test.eq("childAt of the main window finds the global tool box", mainWindow.childAt(3, 3) === toolBoxTop, true);

// ---- Geometry, mapping, names
var geo = new QWidget();
geo.resize(200, 100);
var r = geo.rect();
test.eq("rect of a 200 by 100 widget", [r.x(), r.y(), r.width(), r.height()].join(), "0,0,200,100");
geo.setGeometry(new QRect(10, 20, 30, 40));
var g = geo.geometry();
test.eq("setGeometry with a rectangle value", [g.x(), g.y(), g.width(), g.height()].join(), "10,20,30,40");
geo.setGeometry(new QRectF(1.4, 2.6, 30, 40));
test.eq("setGeometry with a real rectangle rounds", [geo.x(), geo.y()].join(), "1,3");
geo.setGeometry("1,2,3,4");
test.eq("setGeometry with an unreadable value does nothing", [geo.x(), geo.y()].join(), "1,3");
geo.move(new QPoint(7, 8));
test.eq("move with a point value", geo.pos().x() + "," + geo.pos().y(), "7,8");
geo.move(5);
test.eq("move with a number does nothing", geo.x(), 7);
geo.setContentsMargins(new QMargins(1, 2, 3, 4));
var m = geo.contentsMargins();
test.eq("setContentsMargins with a margins value", [m.left(), m.top(), m.right(), m.bottom()].join(), "1,2,3,4");
geo.setContentsMargins(new QRect(9, 9, 9, 9));
test.eq("setContentsMargins ignores other values", geo.contentsMargins().left(), 1);
geo.setContentsMargins(5, 6, 7, 8);
test.eq("setContentsMargins with four numbers", geo.contentsRect().x(), 5);

var outer = new QWidget();
outer.resize(100, 100);
var inner = new QWidget(outer);
inner.setGeometry(10, 20, 50, 50);
var deep = new QWidget(inner);
deep.setGeometry(3, 4, 10, 10);
var mp = deep.mapTo(outer, new QPoint(1, 1));
test.eq("mapTo an ancestor", mp.x() + "," + mp.y(), "14,25");
mp = deep.mapFrom(outer, new QPoint(14, 25));
test.eq("mapFrom an ancestor", mp.x() + "," + mp.y(), "1,1");
var sibling = new QWidget(outer);
sibling.setGeometry(60, 0, 20, 20);
mp = deep.mapTo(sibling, new QPoint(0, 0));
test.eq("mapTo a widget outside the parent chain goes through global coordinates", mp.x() + "," + mp.y(), "-47,24");
mp = deep.mapFrom(sibling, new QPoint(-47, 24));
test.eq("and mapFrom back", mp.x() + "," + mp.y(), "0,0");
test.eq("mapTo with a non-widget is null", deep.mapTo(5, new QPoint(0, 0)), null);
test.eq("mapFrom with an unreadable point is null", deep.mapFrom(outer, 5), null);
mp = inner.mapToParent(new QPointF(1, 1));
test.eq("mapToParent", mp.x() + "," + mp.y(), "11,21");
mp = inner.mapFromParent(new QPoint(11, 21));
test.eq("mapFromParent", mp.x() + "," + mp.y(), "1,1");
mp = outer.mapFromGlobal(outer.mapToGlobal(new QPoint(4, 5)));
test.eq("mapToGlobal and back", mp.x() + "," + mp.y(), "4,5");
test.eq("isAncestorOf", outer.isAncestorOf(deep) + " " + deep.isAncestorOf(outer) + " " + outer.isAncestorOf(3),
        "true false false");
test.eq("isEnabledTo, isVisibleTo", deep.isEnabledTo(outer) + " " + deep.isVisibleTo(outer), "true true");
test.eq("childrenRect", outer.childrenRect().width(), 70);

geo.setObjectName("renamed");
test.eq("setObjectName renames the widget", ui.parentName(new QWidget(geo)), "renamed");
test.eq("windowModality", geo.windowModality(), "NonModal");
geo.setWindowModality("ApplicationModal");
test.eq("setWindowModality", geo.windowModality(), "ApplicationModal");
geo.setWindowModality("NonModal");
geo.setFocusPolicy("StrongFocus");
test.eq("focusPolicy by name", geo.focusPolicy(), "StrongFocus");
geo.setContextMenuPolicy("CustomContextMenu");
test.eq("contextMenuPolicy by name", geo.contextMenuPolicy(), "CustomContextMenu");
test.eq("windowType of a window", geo.windowType(), "Window");
test.eq("windowState: the empty set", geo.windowState(), "");
geo.setWindowState("WindowMinimized");
test.eq("setWindowState", geo.windowState(), "WindowMinimized");

// Attributes: only names of the table that Qt 5 has.
var attr = new QWidget();
attr.setAttribute("WA_NoSuchAttribute");
test.eq("an unknown attribute name leaves the widget enabled", attr.isEnabled(), true);
test.eq("and testAttribute of it answers false", attr.testAttribute("WA_NoSuchAttribute"), false);
attr.setAttribute("WA_PaintOutsidePaintEvent", true);
test.eq("a Qt 4-only name does nothing", attr.isEnabled() + " " + attr.testAttribute("WA_PaintOutsidePaintEvent"),
        "true false");
attr.setAttribute("WA_StaticContents");
test.eq("the one-argument form sets", attr.testAttribute("WA_StaticContents"), true);
attr.setAttribute("WA_StaticContents", false);
test.eq("and the two-argument form clears", attr.testAttribute("WA_StaticContents"), false);
attr.setMouseTracking(true);
test.eq("setMouseTracking", attr.hasMouseTracking() + " " + attr.testAttribute("WA_MouseTracking"), "true true");

// setParent: a script widget, or none.
var adopt = new QWidget(outer);
adopt.setParent(5);
test.eq("setParent with a number makes a parentless window", adopt.isWindow() + " " + adopt.parentWidget(),
        "true null");
adopt.setParent(outer);
test.eq("setParent with a script widget", adopt.isWindow(), false);
outer.setParent(deep);
test.eq("setParent under its own descendant changes nothing", outer.isWindow() + " " + outer.isAncestorOf(deep),
        "true true");
outer.setParent(outer);
test.eq("nor under itself", outer.isWindow(), true);

// A gone widget: empty answers, no effect, until its wrappers go on the next
// pass of the event loop.
(function () {
    var gone = new QWidget();
    var watch = ui.track(gone);
    var again = ui.wrapAgain(gone);
    ui.destroyNow(gone);
    test.eq("windowModality of a wrapper whose widget is gone", again.windowModality(), "");
    test.eq("rect of it is null", again.rect(), null);
    test.eq("width 0, isVisible false, objectName empty",
            [again.width(), again.isVisible(), again.objectName()].join(), "0,false,");
    test.eq("no parent from it", ui.className(new QWidget(again).parentWidget()), "");
    var owned = new QWidget();
    watch = ui.track(owned);
    owned.destroyWidget();
    test.eq("destroyWidget deletes nothing at once", ui.alive(watch), true);
    ui.processEvents();
    test.eq("the wrapper and its owned widget go on the next passes", ui.alive(watch), false);
})();
