// The editor program: the Qt application, Qt's own translation, the root
// widget, the event loop.
#include "cvgeditor.h"
#include "shellpopups.h"
#include "common/sanitizerhints.h"
#include "common/startuplog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
