// The shell's logging category ("editor.shell"); private to the library.
#ifndef SHELLLOG_H
#define SHELLLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

#endif // SHELLLOG_H
