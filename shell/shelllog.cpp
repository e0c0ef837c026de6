/*
 * Gives the category declared in shelllog.h its one definition.
 */
#include "shelllog.h"

Q_LOGGING_CATEGORY(lcShell, "editor.shell")
