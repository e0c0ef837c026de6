// A run of the download manager that dies: it asks for each (address, local
// file) pair on its command line and, once every local file exists (fetched,
// or marked as failed), kills its own process as a crash would, so the
// manager's orderly end never runs. Exit code 3: the files did not appear.
#include "storage/cvgnetwork.h"
#include "../common/testtime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0)
        return 2;

    CVGNetwork::Timing timing;
    timing.probeIntervalMs = 600000;  // no probe: the state stays online
    timing.retryDelayMs = 20;
    // Never deleted: the process ends by a signal.
    auto *network = new CVGNetwork(timing);
    QStringList names;
    for (int i = 0; i < args.size(); i += 2) {
        network->addTask(args[i], args[i + 1]);
        names << args[i + 1];
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&names] {
        for (const QString &name : qAsConst(names)) {
            if (!QFileInfo::exists(name))
                return;
        }
        ::kill(::getpid(), SIGKILL);
    });
    poll.start(5);
    QTimer::singleShot(scaledMs(20000), [] { std::_Exit(3); });
    return app.exec();
}
