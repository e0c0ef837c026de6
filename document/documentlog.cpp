/*
 * Defines the lcDocument logging category, named "editor.document".
 */
#include "documentlog.h"

Q_LOGGING_CATEGORY(lcDocument, "editor.document")
