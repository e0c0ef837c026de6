/*
 * Hands the script engine two factory functions, each building the matching JSON popup from the
 * script's JSON text and parent widget and returning it as a plain QObject.
 */
#include "shellpopups.h"

#include "popups/cdxcontextmenu.h"
#include "popups/cdxmessagebox.h"
#include "script/cvgscriptengine.h"

namespace {

QObject *makeMessageBox(const QString &json, QWidget *parent)
{
    return new CDXMessageBox(json, parent);
}

QObject *makeContextMenu(const QString &json, QWidget *parent)
{
    return new CDXContextMenu(json, parent, nullptr);
}

} // namespace

void registerShellPopups()
{
    CVGScriptEngine::setMessageBoxConstructor(makeMessageBox);
    CVGScriptEngine::setContextMenuConstructor(makeContextMenu);
}
