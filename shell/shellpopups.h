// Hands the JSON popups to the script engine's "CDXMessageBox" and
// "CDXContextMenu" globals.
#ifndef SHELLPOPUPS_H
#define SHELLPOPUPS_H

// Once, before the first script runs.
void registerShellPopups();

#endif // SHELLPOPUPS_H
