/*
 * Defines lcPool, the category the pool library's log messages go to.
 */
#include "poollog.h"

Q_LOGGING_CATEGORY(lcPool, "editor.pool")
