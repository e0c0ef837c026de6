// The input controls: construction forms, their own signals when driven, the
// events they share with every script widget, the combo box's item forms and
// the text edit's style sheet and plain texts.

var panel = new QWidget();
panel.resize(320, 240);
panel.setObjectName("panel");
var column = new QBoxLayout("TopToBottom", panel);

// ---- Construction forms
test.eq("QSlider with a script widget: a horizontal child",
        ui.parentName(new QSlider(panel)) + " " + ui.isVertical(new QSlider(panel)), "panel false");
var vertical = new QSlider("Vertical", new QColor(1, 2, 3, 4));
test.eq("QSlider with Vertical and a colour: vertical, no parent",
        ui.isVertical(vertical) + " " + vertical.isWindow(), "true true");
var numbered = new QSlider("Vertical", 5);
test.eq("with Vertical and a number: horizontal, no parent", ui.isVertical(numbered) + " " + numbered.isWindow(),
        "false true");
test.eq("QSlider with Vertical and a script widget", ui.isVertical(new QSlider("Vertical", panel)), true);
test.eq("QDoubleSpinBox with a script widget", ui.parentName(new QDoubleSpinBox(panel)), "panel");
test.eq("QDoubleSpinBox with anything else", new QDoubleSpinBox("x").isWindow(), true);
test.eq("QComboBox with a script widget", ui.parentName(new QComboBox(panel)), "panel");
test.eq("QComboBox with two arguments", new QComboBox(panel, panel).isWindow(), true);
var withText = new QSimpleTextEdit("first <b>line</b>", panel);
test.eq("QSimpleTextEdit with a text and a script widget", withText.text() + " " + ui.parentName(withText),
        "first <b>line</b> panel");
test.eq("the initial text stays plain text", ui.plainOnly(withText), true);
var lone = new QSimpleTextEdit("text alone");
test.eq("a text alone makes an empty text edit without parent", lone.text() + "|" + lone.isWindow(), "|true");
test.eq("QSimpleTextEdit with a text and a number", new QSimpleTextEdit("t", 5).isWindow(), true);
test.eq("the controls offer the script widget's methods and QObject's members",
        typeof vertical.mapToGlobal + " " + typeof vertical.destroyed + " " + typeof vertical.deleteLater,
        "function function undefined");

// ---- The slider when driven: its own signals, no mouse signals of ours
var slider = new QSlider(panel);
column.addWidget(slider);
slider.setRange(0, 100);
slider.setSliderPosition(0);
ui.expose(panel);
ui.processEvents();
var log = [];
slider.signalSliderPressed.connect(function () { log.push("pressed"); });
slider.signalSliderMoved.connect(function (v) { log.push("moved " + (v > 0)); });
slider.signalSliderReleased.connect(function () { log.push("released"); });
slider.signalValueChanged.connect(function (v) { log.push("value " + (v > 0)); });
slider.signalMousePress.connect(function () { log.push("mouse press"); });
slider.signalEnter.connect(function () { log.push("enter"); });
slider.signalResize.connect(function (w, h) { log.push("resize " + w + "x" + h); });
var handleX = 3, handleY = Math.floor(slider.height() / 2);
ui.mousePress(slider, handleX, handleY, 1);
ui.mouseMove(slider, Math.floor(slider.width() / 2), handleY, 1);
ui.mouseRelease(slider, Math.floor(slider.width() / 2), handleY, 1);
test.eq("press, move and release on the handle", log.join(", "), "pressed, moved true, value true, released");
test.ok("the slider moved", slider.value() > 0 && slider.sliderPosition() === slider.value());
log = [];
ui.send(slider, "Enter");
ui.send(slider, "Resize", 77, 20);
test.eq("the shared events still give their signals", log.join(", "), "enter, resize 77x20");
slider.setTickPosition("TicksBothSides");
test.eq("tickPosition by name", slider.tickPosition(), "TicksBothSides");
slider.setTickPosition("Nowhere");
test.eq("an unknown tick position", slider.tickPosition(), "NoTicks");
slider.setInvertedAppearance(true);
slider.setPageStep(7);
slider.setSingleStep(3);
slider.setTickInterval(9);
test.eq("settings", [slider.invertedAppearance(), slider.pageStep(), slider.singleStep(), slider.tickInterval(),
                     slider.minimum(), slider.maximum(), slider.hasTracking(), slider.isSliderDown()].join(),
        "true,7,3,9,0,100,true,false");

// ---- The spin box
var spin = new QDoubleSpinBox(panel);
column.addWidget(spin);
var values = [];
spin.signalValueChanged.connect(function (v) { values.push(v); });
spin.setRange(-5, 5);
spin.setSingleStep(0.5);
spin.setDecimals(1);
spin.setValue(1.25);
test.eq("setValue rounds to the decimals and emits the value", values.join(), "1.3");
ui.keyPress(spin, 0x01000013); // Key_Up
test.eq("a key step emits the new value", values.join(), "1.3,1.8");
spin.setValue(99);
test.eq("the range holds", spin.value(), 5);
spin.setPrefix("x ");
spin.setSuffix(" mm");
test.eq("prefix, suffix and clean text", spin.prefix() + "|" + spin.suffix() + "|" + spin.cleanText(), "x | mm|5.0");
test.eq("textFromValue and valueFromText", spin.textFromValue(2.34) + " " + spin.valueFromText("3.5"), "2.3 3.5");

// ---- The combo box
var combo = new QComboBox(panel);
column.addWidget(combo);
combo.addItem(5);
test.eq("addItem with a number adds nothing", combo.count(), 0);
combo.addItem("ABC");
combo.addItem("shown", "hidden");
combo.addItem(new QImage(4, 4, "Format_ARGB32"), "pictured", "data3");
combo.addItem(new QColor(1, 1, 1, 1), "not", "added");
combo.addItem("a", "b", "c");
test.eq("addItem forms", combo.count(), 3);
test.eq("data are found by findData, not by findText", combo.findData("hidden") + " " + combo.findText("hidden"),
        "1 -1");
test.eq("findText is exact and case-sensitive", combo.findText("abc") + " " + combo.findText("ABC"), "-1 0");
test.eq("itemData of the image item", combo.itemData(2), "data3");
combo.insertItem(1.7, "inserted");
test.eq("insertItem with the index 1.7 inserts at 1", combo.itemText(1), "inserted");
combo.insertItem(0, "t", "d");
combo.insertItem(0, new QImage(4, 4, "Format_ARGB32"), "it", "id");
combo.insertItem("0", "text index");
combo.insertItem(0);
test.eq("insertItem forms", [combo.count(), combo.itemText(0), combo.itemData(0), combo.itemData(1)].join(),
        "6,it,id,d");
var combos = [];
combo.signalActivated.connect(function (i) { combos.push("activated " + i); });
combo.signalCurrentIndexChanged.connect(function (i) { combos.push("current " + i); });
combo.setCurrentIndex(0);
combos = [];
ui.keyPress(combo, 0x01000015); // Key_Down: the user picks the next item
test.eq("a user's choice activates", combos.join(", "), "current 1, activated 1");
combo.setEditable(true);
var edits = [];
combo.signalEditTextChanged.connect(function (t) { edits.push(t); });
combo.setEditText("typed");
test.eq("edit text changes", edits.join() + " " + combo.currentText(), "typed typed");
combo.removeItem(0);
combo.setItemText(0, "renamed");
test.eq("removeItem and setItemText", combo.count() + " " + combo.itemText(0), "5 renamed");
combo.clear();
test.eq("clear", combo.count(), 0);

// ---- The text edit
var edit = new QSimpleTextEdit(panel);
column.addWidget(edit);
var SHEET = "QTextEdit {color: rgb(0,0,0);background-color: rgb(255,255,255);border: 1px solid rgb(0,0,0);}";
test.eq("a new text edit's style sheet", ui.styleSheet(edit), SHEET);
edit.setBorderColor(new QColor(10, 20, 30, 0));
test.eq("a border colour of alpha 0 still writes only red, green and blue", ui.styleSheet(edit),
        "QTextEdit {color: rgb(0,0,0);background-color: rgb(255,255,255);border: 1px solid rgb(10,20,30);}");
edit.setTextColor(new QColor(1, 2, 3, 255));
edit.setBackgroundColor(new QColor(4, 5, 6, 128));
edit.setTextColor("red");
edit.setBackgroundColor(5);
test.eq("text and background colours; other values are ignored", ui.styleSheet(edit),
        "QTextEdit {color: rgb(1,2,3);background-color: rgb(4,5,6);border: 1px solid rgb(10,20,30);}");
edit.setStyleSheet("QTextEdit {color: rgb(9,9,9);}");
test.eq("textColor is the stored colour after another style sheet",
        [edit.textColor().red(), edit.textColor().blue(), edit.backgroundColor().alpha()].join(), "1,3,128");
var changes = 0;
edit.signalTextChanged.connect(function () { ++changes; });
edit.setText("one <b>two</b>");
test.eq("setText takes plain text", edit.text() + " " + ui.plainOnly(edit), "one <b>two</b> true");
edit.append("<img src='x.png'> three");
test.eq("append takes plain text as a new paragraph", edit.text() + " " + ui.plainOnly(edit),
        "one <b>two</b>\n<img src='x.png'> three true");
edit.insertText("<i>four</i>");
test.eq("insertText takes plain text", ui.plainOnly(edit) && edit.text().indexOf("<i>four</i>") >= 0, true);
test.ok("each change emits signalTextChanged", changes >= 3, "changes " + changes);
edit.setFontPointSize(31);
test.eq("setFontPointSize sizes the existing text too", [ui.textPointSize(edit, 1), ui.textPointSize(edit, 12)].join(),
        "31,31");
test.eq("and the current format", edit.font().pointSize(), 31);
var font = new QFont();
font.setPixelSize(17);
edit.setFont(font);
test.eq("setFont with a script font", ui.textPixelSize(edit, 1) + " " + edit.font().pixelSize(), "17 17");
edit.setFont("Serif");
test.eq("setFont ignores other values", edit.font().pixelSize(), 17);
edit.setFontPixelSize(12);
test.eq("setFontPixelSize", ui.textPixelSize(edit, 3), 12);
edit.setAlignment("AlignRight");
test.eq("setAlignment reaches every paragraph", ui.blockAlignments(edit), "2,2");
test.eq("alignment of the current paragraph", edit.alignment(), "AlignRight");
edit.clear();
test.eq("clear", edit.text(), "");
