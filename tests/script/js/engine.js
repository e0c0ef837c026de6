// The engine and its global functions: debug output, the modal alert and
// colour dialog, the popups' constructors, include, garbage collection, and
// the reports of uncaught exceptions and runs over the time limit.

function reports(messages, part) {
    return test.count(messages, part);
}

// ---- qDebug: Qt 4's form, the text between quotes and nothing escaped
test.takeMessages();
test.eq("qDebug answers 0", qDebug("plain"), 0);
qDebug('say "hi"\tand\\go');
qDebug();
qDebug("first", "second");
var debugLines = test.takeMessages().map(function (m) { return m.text; });
test.eq("qDebug writes the text between quotes", debugLines[0], '"plain"');
test.eq("qDebug escapes nothing", debugLines[1], '"say "hi"\tand\\go"');
test.eq("qDebug without arguments writes undefined", debugLines[2], '"undefined"');
test.eq("qDebug ignores further arguments", debugLines[3], '"first"');

// ---- alert: modal, returns once closed
test.closeModalAfter(50, true);
test.eq("alert returns 0 once its box is closed", alert("Close me"), 0);
test.eq("alert shows a message box", test.lastModalClass(), "QMessageBox");

// ---- getColorFromDialog: modal; cancel gives an invalid colour
test.chooseColorAfter(50, 10, 20, 30);
var chosen = getColorFromDialog(new QColor(1, 2, 3, 255), 0, "Pick");
test.eq("getColorFromDialog returns the chosen colour", chosen.red() + "," + chosen.green() + "," + chosen.blue(),
        "10,20,30");
test.eq("the chosen colour keeps its superclass members", typeof chosen.objectName, "string");
test.eq("the chosen colour hides deleteLater", typeof chosen.deleteLater, "undefined");
test.eq("three arguments with a text set the title", test.lastModalTitle(), "Pick");

test.closeModalAfter(50, true);
var kept = getColorFromDialog(new QColor(1, 2, 3, 255));
test.eq("accepting keeps the initial colour", kept.red() + "," + kept.green() + "," + kept.blue(), "1,2,3");

test.closeModalAfter(50, false);
test.eq("cancel gives an invalid colour", getColorFromDialog(new QColor(1, 2, 3, 255)).isValid(), false);

test.closeModalAfter(50, false);
getColorFromDialog(new QColor(1, 2, 3, 255), 0, "Ignored", 4);
test.ok("four arguments ignore the title", test.lastModalTitle() != "Ignored", test.lastModalTitle());

test.closeModalAfter(50, true);
var fromNumber = getColorFromDialog(5);
test.ok("a first argument that is no colour starts from an invalid one",
        fromNumber.red() + "," + fromNumber.green() + "," + fromNumber.blue() != "1,2,3");

// ---- the popups: registered constructors, Qt ownership, every member visible
var box = CDXMessageBox(new QColor(), '{"text":"box"}', new QPoint());
test.eq("CDXMessageBox takes its JSON from the second argument", box.objectName, '{"text":"box"}');
test.eq("CDXMessageBox with two arguments takes the second", CDXMessageBox("ignored", "two").objectName, "two");
test.eq("CDXMessageBox shows all members", typeof box.deleteLater, "function");
var menu = CDXContextMenu('{"items":[]}', "no widget");
test.eq("CDXContextMenu takes its JSON from the first argument", menu.objectName, '{"items":[]}');
var made = test.popups();
test.eq("the constructors were called in order", made.map(function (p) { return p.kind; }).join(),
        "CDXMessageBox,CDXMessageBox,CDXContextMenu");
test.eq("a parent that is no script widget gives none", made[0].hasParent || made[2].hasParent, false);

// ---- include: path as given, caller's scope, errors reported and cleared
var here = test.currentDir();
test.setCurrentDir(test.dataPath(""));
// The function reads its scope with eval: a plain name that the function
// does not declare is compiled as a global one.
function includeInside() {
    var value = include("include_declares.js");
    return [value, eval("typeof includedValue"), eval("includedFunction()")];
}
var inside = includeInside();
test.setCurrentDir(here);
test.eq("include answers the file's value", inside[0], "the last value");
test.eq("what the file declares lands in the caller's scope", inside[1] + "," + inside[2], "number,43");
test.eq("and not in the global scope", typeof includedValue, "undefined");
test.setCurrentDir(test.dataPath(""));
include("include_declares.js");
test.setCurrentDir(here);
test.eq("an include at the top level declares globals", includedFunction(), 43);
test.eq("a relative path resolves against the working folder, not the script's",
        include("include_declares.js"), false);
test.takeMessages();
test.eq("include of an unreadable file answers false", include(test.dataPath("no_such_file.js")), false);
test.eq("and names it", reports(test.takeMessages(), "no_such_file.js"), 1);

var syntax = include(test.dataPath("include_syntax_error_line3.js"));
var syntaxReports = test.takeMessages();
test.eq("a syntax error in an included file answers the error", syntax instanceof SyntaxError, true);
test.eq("and is reported once with its file and line", reports(syntaxReports, "include_syntax_error_line3.js:3:"), 1);
test.eq("the run goes on after it", 1 + 1, 2);

// ---- globals: garbage collection, and every global may be replaced
test.eq("collectGarbage answers null", collectGarbage(), null);
var savedPoint = QPoint;
QPoint = 5;
test.eq("a script may replace a global", typeof QPoint, "number");
QPoint = savedPoint;
test.eq("and put it back", new QPoint(1, 2).x(), 1);

// ---- a throw at line 7 of a run file: one report with file, line and backtrace
test.takeMessages();
test.runFile(test.dataPath("throw_at_line7.js"));
var thrown = test.takeMessages();
test.eq("an uncaught throw of a run is reported once", reports(thrown, "thrown at line 7"), 1);
test.eq("with its file and line", reports(thrown, "throw_at_line7.js:7: Error: thrown at line 7"), 1);
test.eq("and its backtrace", reports(thrown, "outer() at"), 1);
test.eq("the next evaluation works", eval("2 + 3"), 5);

// ---- a throw in a handler of a published object's signal, fired from the event loop
function throwingHandler(value) {
    throw new Error("handler threw " + value); // handler-throw-line
}
app.signalTest.connect(throwingHandler);
app.fire(4);
test.eq("a handler's throw inside a run is reported once", reports(test.takeMessages(), "handler threw 4"), 1);
test.eq("and the run goes on", 2 * 2, 4);
app.fireLater(0, 3);
test.later(30, function () {
    app.signalTest.disconnect(throwingHandler);
    var messages = test.takeMessages();
    test.eq("a handler's throw is reported once", reports(messages, "handler threw 3"), 1);
    test.eq("with its file and line",
            reports(messages, "engine.js:" + test.lineOf("handler-throw-line") + ": Error: handler threw 3"), 1);
});

// ---- the time limit (shortened): runs and handlers over it are aborted and reported
// A new limit holds from the next run on.
test.later(60, function () {
    test.setTimeLimit(300);
});
test.later(70, function () {
    test.takeMessages();
    test.runFile(test.dataPath("spin_forever.js"));
});
test.later(80, function () {
    var messages = test.takeMessages();
    test.eq("a run over the limit is reported once", reports(messages, "aborted"), 1);
    test.eq("with the file and line where it was",
            reports(messages, "spin_forever.js:3: the script ran longer than 0.3 s and was aborted"), 1);
    test.eq("the next evaluation works", eval("6 * 7"), 42);
});

function spinningHandler(value) {
    var turns = 0;
    while (value > 0) { ++turns; } // handler-spin-line
}
test.later(100, function () {
    app.signalTest.connect(spinningHandler);
    app.fireLater(0, 1);
});
var afterSpin = [];
test.later(120, function () {
    app.signalTest.disconnect(spinningHandler);
    var messages = test.takeMessages();
    test.eq("a handler over the limit is reported once", reports(messages, "aborted"), 1);
    test.eq("with its file and line", reports(messages, "engine.js:" + test.lineOf("handler-spin-line") + ":"), 1);
    app.signalTest.connect(function (value) { afterSpin.push(value); });
    app.fireLater(0, 9);
});
test.later(140, function () {
    test.eq("the next handler runs whole", afterSpin.join(), "9");
});

// Waits in alert do not count: the alert stays open longer than the limit;
// a handler that spins meanwhile is aborted on its own; the waiting run goes on.
test.later(160, function () {
    test.takeMessages();
    app.signalTest.connect(spinningHandler);
    app.fireLater(20, 2);
    test.closeModalAfter(900, true);
    var answer = alert("waiting longer than the limit");
    app.signalTest.disconnect(spinningHandler);
    var messages = test.takeMessages();
    test.eq("the run that waited in alert goes on", answer, 0);
    test.eq("the handler that spun during the wait was aborted once", reports(messages, "aborted"), 1);
    test.setTimeLimit(10000);
});
