// Who deletes which widget: script widgets go with their wrappers, editor
// widgets never go through a script, and handlers may collect their own
// widget in the middle of its event. The collector also scans the machine
// stack and the interpreter's registers, where a value just dropped may
// linger in a stale temporary: widgets are made in frames that have returned,
// and drop() overwrites the registers below it before it collects.

function scrub() {
    var a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0, j = 0, k = 0, l = 0, m = 0, n = 0, o = 0,
        p = 0, q = 0, r = 0, s = 0, t = 0, u = 0, v = 0, w = 0, x = 0, y = 0, z = 0;
    return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p + q + r + s + t + u + v + w + x + y + z;
}

function drop() {
    scrub();
    collectGarbage();
    collectGarbage();
}

// ---- A dropped "QWidget" is gone after the next owning construction and
// event processing.
(function () {
    var before = ui.widgetCount();
    var id = (function () { return ui.track(new QWidget()); })();
    test.eq("a dropped widget lives until something collects", ui.alive(id), true);
    var next = new QWidget();
    next = new QWidget();
    ui.processEvents();
    test.eq("the next owning constructions and event processing delete it", ui.alive(id), false);
    next = null;
    drop();
    ui.processEvents();
    test.eq("and the widget count is back", ui.widgetCount(), before);
})();
(function () {
    var ids = (function () {
        var w = new QWidget();
        var l = new QBoxLayout("TopToBottom", w);
        var s = new QSlider(w);
        l.addWidget(s);
        var t = new QSimpleTextEdit(w);
        l.addWidget(t);
        return [ui.track(w), ui.track(s), ui.track(t), ui.track(new QComboBox()), ui.track(new QDoubleSpinBox())];
    })();
    drop();
    ui.processEvents();
    test.eq("dropped controls and their window go too", ids.map(ui.alive).join(), "false,false,false,false,false");
})();

// ---- Editor widgets: never deleted through a script.
ui.publishToolBox();
test.eq("a published tool box", toolBoxTop.width(), 300);
(function () {
    var main = toolBoxTop.window();
    var parent = toolBoxTop.parentWidget();
    main.destroyWidget();
    parent.destroyWidget();
    ui.processEvents();
    test.eq("destroyWidget of getter wrappers leaves the editor's widgets", ui.editorWidgetsAlive(), true);
})();
(function () {
    for (var i = 0; i < 20; ++i) {
        toolBoxTop.window().childAt(1, 1);
        toolBoxTop.parentWidget();
    }
})();
drop();
ui.processEvents();
test.eq("collected getter wrappers leave them too", ui.editorWidgetsAlive(), true);
toolBoxTop.destroyWidget();
ui.processEvents();
test.eq("destroyWidget of the published tool box leaves it", ui.editorWidgetsAlive(), true);

// ---- Handlers that drop and collect their own widget mid-event. Each widget
// is made and wired in a frame that returns its id only; the event comes from
// native code. The engine keeps a signal's sender alive while its handlers
// run, and whether a dropped wrapper is found by a collection depends on what
// the stack still holds: these rows check that the event completes cleanly
// (the sanitizer build checks the memory); the C++ tests delete wrappers
// mid-event deterministically.
(function () {
    var state = {ran: false};
    var id = (function () {
        var w = new QWidget();
        w.resize(30, 30);
        w.signalMousePress.connect(function () {
            w = null;
            drop();
            state.ran = true;
        });
        return ui.track(w);
    })();
    ui.pressTracked(id, 2, 2);
    drop();
    ui.processEvents();
    test.eq("a press handler that collects its own widget", state.ran, true);
})();
(function () {
    var state = {ran: false};
    var id = (function () {
        var w = new QWidget();
        w.resize(30, 30);
        ui.expose(w);
        ui.processEvents();
        w.signalPaint.connect(function (p) {
            p.fillRect(0, 0, 30, 30, new QColor(255, 0, 0, 255));
            w = null;
            p = null;
            drop();
            state.ran = true;
        });
        return ui.track(w);
    })();
    ui.repaintTracked(id);
    drop();
    ui.processEvents();
    test.eq("a paint handler that collects its widget and painter", state.ran, true);
})();
(function () {
    var state = {ran: false};
    var id = (function () {
        var w = new QWidget();
        // The second wrapper is kept; the owning one is dropped by the handler.
        state.second = ui.wrapAgain(w);
        state.second.signalResize.connect(function () {
            w = null;
            drop();
            state.ran = true;
        });
        return ui.track(w);
    })();
    ui.resizeTracked(id);
    ui.processEvents();
    test.eq("a second wrapper's resize handler collects the owning wrapper mid-event", state.ran, true);
})();
(function () {
    var state = {ran: 0};
    var id = (function () {
        var s = new QSlider();
        s.signalValueChanged.connect(function () {
            s = null;
            drop();
            ++state.ran;
        });
        return ui.track(s);
    })();
    ui.slideTracked(id, 10);
    drop();
    ui.processEvents();
    test.eq("a control's handler that collects its control", state.ran, 1);
})();
(function () {
    var id = (function () {
        var w = new QWidget();
        w.resize(30, 30);
        w.signalClose.connect(function () {
            w.destroyWidget();
        });
        w.show();
        return ui.track(w);
    })();
    ui.closeTracked(id);
    ui.processEvents();
    test.eq("destroyWidget inside the close handler", ui.alive(id), false);
})();
