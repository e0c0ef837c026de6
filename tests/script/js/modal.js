// The modal loops of show and showModal, the alert inside a paint handler and
// the colour dialog's parent: each loop is ended by a timer of at most 150 ms.

function timed(fn) {
    var start = new Date().getTime();
    fn();
    return new Date().getTime() - start;
}

// ---- show: a non-modal widget returns at once, a modal one on close
var plain = new QWidget();
plain.resize(40, 40);
// Nothing closes it: a show that waited would end only at the test's time limit,
// and would return with the widget hidden.
plain.show();
test.eq("show of a non-modal widget returns at once", plain.isVisible(), true);
plain.hide();

["WindowModal", "ApplicationModal"].forEach(function (modality) {
    var w = new QWidget();
    w.resize(40, 40);
    w.setWindowModality(modality);
    var closes = 0;
    w.signalClose.connect(function () { ++closes; });
    ui.closeLater(80, w);
    var ms = timed(function () { w.show(); });
    test.ok("show of a " + modality + " widget waits until it closes", ms >= 60 && closes === 1 && !w.isVisible(),
            ms + " ms, " + closes + " closes");
});

// ---- showModal: on close, then the modality back
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    var during = "";
    w.signalShow.connect(function () { during = w.windowModality(); });
    ui.closeLater(60, w);
    w.showModal();
    test.eq("showModal shows the widget window modal", during, "WindowModal");
    test.eq("and gives the modality back", w.windowModality(), "NonModal");
    test.eq("the widget closed", w.isVisible(), false);
})();

// ---- The loops also end when the widget, its parent or the wrapper goes,
// and when the application quits.
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    w.setWindowModality("ApplicationModal");
    ui.destroyLater(60, w);
    var ms = timed(function () { w.show(); });
    test.ok("show returns when the widget is destroyed", ms < 1000, ms + " ms");
})();
(function () {
    var w = new QWidget();
    var id = ui.track(w);
    ui.destroyLater(60, w);
    w.showModal();
    test.eq("showModal returns when the widget is destroyed", ui.alive(id), false);
})();
(function () {
    var parent = new QWidget();
    var child = new QWidget(parent, "Dialog");
    child.resize(40, 40);
    var id = ui.track(child);
    ui.destroyLater(60, parent);
    child.showModal();
    test.eq("showModal returns when the parent is destroyed", ui.alive(id), false);
})();
(function () {
    var parent = new QWidget();
    var child = new QWidget(parent, "Dialog");
    child.setWindowModality("WindowModal");
    ui.destroyLater(60, parent);
    child.show();
    test.ok("show returns when the parent is destroyed", true);
})();
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    test.later(50, function () { w.destroyWidget(); });
    var ms = timed(function () { w.showModal(); });
    test.ok("showModal returns when the wrapper is destroyed", ms < 1000, ms + " ms");
})();
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    ui.quitLater(60);
    var ms = timed(function () { w.showModal(); });
    ui.resetQuit();
    test.ok("showModal returns when the application quits", ms < 1000, ms + " ms");
    w.close();
})();
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    w.setWindowModality("WindowModal");
    ui.quitLater(60);
    var ms = timed(function () { w.show(); });
    ui.resetQuit();
    test.ok("show returns when the application quits", ms < 1000, ms + " ms");
    w.close();
})();
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    w.signalShow.connect(function () { w.close(); });
    var ms = timed(function () { w.showModal(); });
    test.ok("a widget closed by its show handler does not wait", ms < 100, ms + " ms");
})();

// ---- The waits do not count against the script's time limit.
(function () {
    test.setTimeLimit(100);
    var w = new QWidget();
    w.setWindowModality("ApplicationModal");
    ui.closeLater(300, w);
    w.show();
    test.ok("a wait longer than the time limit is no runaway", true);
    test.setTimeLimit(10000);
})();

// ---- alert inside a paint handler returns
(function () {
    var w = new QWidget();
    w.resize(40, 40);
    ui.expose(w);
    ui.processEvents();
    var painted = 0, returned = false;
    w.signalPaint.connect(function (p) {
        if (painted++ > 0)
            return;
        test.closeModalAfter(60, true);
        alert("inside paint");
        returned = true;
        p.fillRect(0, 0, 10, 10, new QColor(0, 0, 255, 255));
    });
    w.repaint();
    test.eq("alert inside a paint handler returns", returned, true);
    test.eq("it was a message box", test.lastModalClass(), "QMessageBox");
    w.hide();
})();

// ---- The colour dialog ends as a cancel when its parent goes.
(function () {
    var parent = new QWidget();
    parent.resize(60, 60);
    parent.show();
    ui.destroyLater(80, parent);
    var colour = getColorFromDialog(new QColor(1, 2, 3, 255), parent, "Pick");
    test.eq("a colour dialog whose parent is destroyed gives an invalid colour", colour.isValid(), false);
})();
(function () {
    var parent = new QWidget();
    test.chooseColorAfter(60, 10, 20, 30);
    var colour = getColorFromDialog(new QColor(1, 2, 3, 255), parent, "Pick");
    test.eq("with a live parent the chosen colour", [colour.red(), colour.green(), colour.blue()].join(), "10,20,30");
    test.eq("and the title", test.lastModalTitle(), "Pick");
})();
