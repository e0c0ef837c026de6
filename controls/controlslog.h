// The controls folder's diagnostics category, "editor.controls"; private to the library.
#ifndef CONTROLSLOG_H
#define CONTROLSLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcControls)

#endif // CONTROLSLOG_H
