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
        // An accepted close hides the window once the close question has
        // been answered (its box runs a loop of its own inside the close
        // event); a hide without a close before it (a minimise) is none.
        if (watched != m_root)
            return false;
        if (event->type() == QEvent::Close)
            m_closeAsked = true;
        else if (event->type() == QEvent::Hide && m_closeAsked && !event->spontaneous() && !m_root->isVisible())
            QCoreApplication::quit();
        return false;
    }

private:
    QWidget *m_root;
    bool m_closeAsked = false;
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
