// The page view library's logging category ("editor.pageview"); private to the library.
#ifndef PAGEVIEWLOG_H
#define PAGEVIEWLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPageView)

#endif // PAGEVIEWLOG_H
