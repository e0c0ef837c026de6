// The book document library's logging category ("editor.document"); private to the library.
#ifndef DOCUMENTLOG_H
#define DOCUMENTLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDocument)

#endif // DOCUMENTLOG_H
