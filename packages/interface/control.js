// Control script of the sample interface. It runs once at start-up in the
// editor's script engine and stays connected: it answers the context-menu
// queries of "editor" and "pool", shows the message boxes the page asks for,
// and decides whether the window may close.
//
// Page -> script: app.sendToScript(JSON text) arrives as app.signalFromWeb.
// Script -> page: app.sendToWeb(text) calls the page's signalFromScript with
// the text between double quotes and nothing escaped, so the text sent is
// URI-encoded JSON (no quote, backslash or line break can reach the call).

var sample = {
    bookPath: "",          // the open book's file, as the page opened it
    savedXML: null,        // getProjectXML() at the last open or save; null: no book
    menu: null             // the context menu on screen
};

function sampleToPage(message) {
    app.sendToWeb(encodeURIComponent(JSON.stringify(message)));
}

// A message box that does not wait. Its window title repeats the message, so
// that the window list (and a window manager's task bar) names it.
function sampleMessage(title, message, explanation) {
    var box = CDXMessageBox("", JSON.stringify({
        windowTitle: title,
        message: message,
        explanation: explanation || "",
        btnOk: { caption: "OK" }
    }), null);
    box.windowTitle = title + ": " + message;
    box.show();
    box.raise();
}

// A message box that waits for its answer; returns the closing button's
// object name ("btnOk", "btnCancel", "btnHelp", "btnClose" or "").
// The box itself never blocks, so a hidden one-pixel window runs the modal
// loop (QWidget.showModal) until the box has closed.
function sampleAsk(description, title) {
    var holder = new QWidget("Tool:FramelessWindowHint");
    holder.setGeometry(0, 0, 1, 1);
    holder.setWindowOpacity(0);
    var answer = "";
    var box = CDXMessageBox("", JSON.stringify(description), holder);
    box.windowTitle = title;
    box.signalClose.connect(function (result) {
        answer = JSON.parse(result).actionSrc;
        holder.close();
    });
    box.show();
    box.raise();
    holder.showModal();
    holder.destroyWidget();
    return answer;
}

// The open book as XML; empty from an editor without a page view.
function sampleProjectXML() {
    return typeof editor.getProjectXML === "function" ? editor.getProjectXML() : "";
}

function sampleHasChanges() {
    return sample.savedXML !== null && sampleProjectXML() !== sample.savedXML;
}

function sampleNoteSaved() {
    sample.savedXML = sampleProjectXML();
}

function sampleSave() {
    if (app.saveProjectToFile(sample.bookPath)) {
        sampleNoteSaved();
        return true;
    }
    sampleMessage("Save", "The book could not be saved.",
                  "The folder is read-only or the disk is full. The file on disk was not changed.");
    return false;
}

// Asked by the editor before its window closes, and by the page before it
// opens another book: true lets it go on.
function appCloseQueryEvent() {
    if (!sampleHasChanges())
        return true;
    var answer = sampleAsk({
        windowTitle: "Close book",
        message: "The book has changes that are not saved.",
        explanation: "Save them before the book is closed?",
        btnOk: { caption: "Save" },
        btnHelp: { caption: "Don't save" },
        btnCancel: { caption: "Cancel" }
    }, "Close book: save the changes?");
    if (answer === "btnOk")
        return sampleSave();
    return answer === "btnHelp";
}

// --- context menus --------------------------------------------------------

function sampleEntry(caption, eventId, enabled) {
    return { caption: caption, eventId: eventId, enabled: enabled !== false };
}

// The menu context lives only while its signal is delivered: copy what the
// answer needs before the menu is shown.
function sampleReadContext(ctx) {
    var pos = ctx.pos();
    return {
        x: pos.x(), y: pos.y(),
        context: ctx.context(), mode: ctx.mode(),
        selectedType: ctx.selectedType(), contentType: ctx.selectedContentType(),
        selectedCount: ctx.selectedCount(), text: ctx.text(), guid: ctx.guid(),
        hasImage: ctx.hasImage(), hasMask: ctx.hasMask(),
        undoDepth: ctx.undoDepth(), redoDepth: ctx.redoDepth(),
        allowDelete: ctx.allowDelete(), allowEditContent: ctx.allowEditContent()
    };
}

function sampleEditorMenu(c) {
    var items = [];
    if (c.selectedType === "item") {
        if (c.contentType === "text")
            items.push(sampleEntry("Edit text", "editText"));
        if (c.contentType === "image") {
            items.push(sampleEntry("Remove photo", "clearPhoto", c.hasImage));
            items.push(sampleEntry("Remove frame", "clearFrame", c.hasMask));
        }
        items.push(sampleEntry("Bring forward", "forward"));
        items.push(sampleEntry("Send backward", "backward"));
        items.push(sampleEntry("Delete", "delete"));
    } else if (c.selectedType === "page" && c.mode === "edit") {
        items.push(sampleEntry("Add photo region", "addPhoto", c.allowEditContent));
        items.push(sampleEntry("Add text", "addText", c.allowEditContent));
    } else if (c.mode === "preview") {
        items.push(sampleEntry("Delete pages", "delete", c.selectedCount > 0 && c.allowDelete));
    }
    items.push(sampleEntry("Undo", "undo", c.undoDepth > 0));
    items.push(sampleEntry("Redo", "redo", c.redoDepth > 0));
    items.push(sampleEntry(c.mode === "edit" ? "All pages" : "Edit spread", "mode"));
    return items;
}

function samplePoolMenu(c) {
    return [
        sampleEntry("Add photos…", "addPhotos"),
        sampleEntry("Sort by name", "sortName"),
        sampleEntry("Sort by date", "sortDate"),
        sampleEntry("Show all", "showAll"),
        sampleEntry("Remove selected", "removeSelected", c.selectedCount > 0)
    ];
}

var sampleEditorActions = {
    editText: function (c) { sampleToPage({ cmd: "editText", text: c.text, guid: c.guid }); },
    clearPhoto: function () { editor.clearItemContent(); },
    clearFrame: function () { editor.clearItemSource(); },
    forward: function () { editor.upItemZLevel(); },
    backward: function () { editor.downItemZLevel(); },
    "delete": function () { editor.delItem(); },
    addPhoto: function (c) { editor.addItemImage(c.x, c.y); },
    addText: function (c) { editor.addItemText(c.x, c.y); },
    undo: function () { editor.undo(); },
    redo: function () { editor.redo(); },
    mode: function () { editor.setMode(""); },
    addPhotos: function () { sampleToPage({ cmd: "addPhotos" }); },
    sortName: function () { pool.sortItemsByName(); },
    sortDate: function () { pool.sortItemsByDate(); },
    showAll: function () { pool.filterDrop(); },
    removeSelected: function () { pool.delSelectedItems(); }
};

// One menu at a time: a menu closes when it loses the focus, which a window
// system without a window manager never takes from it.
function sampleShowMenu(items, c) {
    if (sample.menu)
        sample.menu.close();
    var menu = CDXContextMenu(JSON.stringify({ items: items }), null);
    sample.menu = menu;
    menu.signalClose.connect(function (eventId) {
        if (sample.menu === menu)
            sample.menu = null;
        menu.deleteLater();
        var action = sampleEditorActions[eventId];
        if (action)
            action(c);
    });
    menu.showMenu(c.x, c.y);
}

function sampleConnect(object, signalName, handler) {
    // An object built without the signal (an older editor) keeps the rest working.
    if (object && object[signalName])
        object[signalName].connect(handler);
}

sampleConnect(editor, "signalQueryMenu", function (ctx) {
    var c = sampleReadContext(ctx);
    sampleShowMenu(sampleEditorMenu(c), c);
});

sampleConnect(pool, "signalQueryMenu", function (ctx) {
    var c = sampleReadContext(ctx);
    sampleShowMenu(samplePoolMenu(c), c);
});

// --- messages from the page ----------------------------------------------

var samplePageRequests = {
    message: function (m) { sampleMessage(m.title, m.message, m.explanation); },
    opened: function (m) { sample.bookPath = m.path; sampleNoteSaved(); },
    saved: function () { sampleNoteSaved(); },
    // The page was loaded again and asks which book is open.
    which: function () { sampleToPage({ cmd: "book", path: sample.bookPath }); },
    // The page wants to leave the open book (to open or make another).
    leave: function (m) {
        if (appCloseQueryEvent())
            sampleToPage({ cmd: "proceed", next: m.next });
    }
};

sampleConnect(app, "signalFromWeb", function (text) {
    var m = JSON.parse(text);
    var handler = samplePageRequests[m.cmd];
    if (handler)
        handler(m);
});
