// The editor program: the Qt application, Qt's own translation, the root
// widget, the event loop.
#include "cvgeditor.h"
#include "shellpopups.h"
#include "common/startuplog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

// Sanitizer builds only: Mesa unloads its software driver when the last GL
// display closes, and LeakSanitizer, which reports at exit, then cannot name
// the module of the driver's own leaks, so their suppression
// (scripts/lsan-suppressions.txt) would never match. Keep it loaded.
static void keepGlDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
#else
static void keepGlDriverLoaded() {}
#endif

int main(int argc, char *argv[])
{
    startupMilestone("start");
    keepGlDriverLoaded();
    int code = 0;
    {
        QApplication app(argc, argv);
        auto *translator = new QTranslator(&app);
        // Skipped when missing: the editor then runs untranslated.
        if (translator->load(QLatin1String("qt_") + QLocale::system().name(),
                             QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(translator);
        registerShellPopups();
        {
            CVGEditor root(nullptr);
            root.show();
            code = QApplication::exec();
        }
    }
    return code;
}
