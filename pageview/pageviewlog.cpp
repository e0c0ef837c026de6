/*
 * Defines the page view logging category declared in pageviewlog.h.
 */
#include "pageviewlog.h"

Q_LOGGING_CATEGORY(lcPageView, "editor.pageview")
