/*
 * Defines the lcPopups category that the library's warnings are logged under.
 */
#include "popupslog.h"

Q_LOGGING_CATEGORY(lcPopups, "editor.popups")
