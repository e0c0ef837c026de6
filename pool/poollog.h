// The pool library's logging category ("editor.pool"); private to the library.
#ifndef POOLLOG_H
#define POOLLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPool)

#endif // POOLLOG_H
