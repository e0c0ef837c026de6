// Starting the programs and documents that the interface names (the packer,
// a PDF, a web address): never through a shell.
#ifndef EXTERNALPROGRAM_H
#define EXTERNALPROGRAM_H

#include <QString>
#include <QStringList>

namespace externalprogram {

// Results besides the program's own exit code.
const int kNotStarted = -1;
const int kCrashed = -2;      // killed by a signal or crashed
const int kStartLimitMs = 30000;

// Starts `program` (used whole: blanks stay part of the path) with `arguments`
// unchanged and waits, with no end limit, until it ends; the caller's thread
// handles no events meanwhile. Standard input reads as empty; the child's
// output goes to the editor's own. Its exit code, kNotStarted when it did not
// start within kStartLimitMs, kCrashed when it crashed or was killed.
int runAndWait(const QString &program, const QStringList &arguments);

// Splits `command` as Qt splits a command line (blanks separate words, double
// quotes group them). When the first word is an executable file (a path, or
// a name found on PATH) it starts detached with the other words as its
// arguments; otherwise every word is a document or an address, opened with
// the desktop's handler. 0 when that started, kNotStarted when nothing did.
int startDetached(const QString &command);

} // namespace externalprogram

#endif // EXTERNALPROGRAM_H
