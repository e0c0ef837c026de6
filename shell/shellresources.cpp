#include "shellresources.h"

#include <QtGlobal>
#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initShellResource()
{
    Q_INIT_RESOURCE(shell);
}

void ensureShellResources()
{
    static const bool done = (initShellResource(), true);
    Q_UNUSED(done)
}
