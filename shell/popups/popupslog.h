// The popups library's logging category ("editor.popups"); private to the library.
#ifndef POPUPSLOG_H
#define POPUPSLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPopups)

#endif // POPUPSLOG_H
