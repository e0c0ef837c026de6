// The editor program: the Qt application, Qt's own translation, the root
// widget, the event loop.
#include "cvgeditor.h"
#include "shellpopups.h"
#include "common/sanitizerhints.h"
#include "common/startuplog.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Ends the event loop when the root window has closed (its close accepted,
// the window hidden). The editor's other windows (the photo preview, the
// drag picture, boxes and menus the scripts left open) never keep it
// running, whether or not Qt counts them as windows of their own.
class QuitWithRoot : public QObject
{
public:
    explicit QuitWithRoot(QWidget *root) : m_root(root) { root->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window system's hide (the window minimised) is no close.
        if (watched == m_root && event->type() == QEvent::Hide && !event->spontaneous() && !m_root->isVisible())
            QCoreApplication::quit();
        return false;
    }

private:
    QWidget *m_root;
};

} // namespace

int main(int argc, char *argv[])
{
    startupMilestone("start");
    keepGlDriverLoaded();
    int code = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        auto *translator = new QTranslator(&app);
        // Skipped when missing: the editor then runs untranslated.
        if (translator->load(QLatin1String("qt_") + QLocale::system().name(),
                             QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(translator);
        registerShellPopups();
        {
            CVGEditor root(nullptr);
            QuitWithRoot quit(&root);
            root.show();
            code = QApplication::exec();
        }
    }
    return code;
}
