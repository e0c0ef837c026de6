/*
 * The one definition of lcControls, shared by every file that includes controlslog.h.
 */
#include "controlslog.h"

Q_LOGGING_CATEGORY(lcControls, "editor.controls")
