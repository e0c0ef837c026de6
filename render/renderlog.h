// The render folder's diagnostics category, "editor.render".
#ifndef RENDERLOG_H
#define RENDERLOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRender)

#endif // RENDERLOG_H
