/*
 * Defines the logging category that the render files' warnings use.
 */
#include "renderlog.h"

Q_LOGGING_CATEGORY(lcRender, "editor.render")
