// Runs test scripts the way the script tests do and prints a line per row:
//   script_runner file.js...
// Exit status 1 when a row failed or a file gave no rows. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "scripttest_runner.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        scripttest::ScriptTestRunner runner;
        const QVector<scripttest::RowResult> results = runner.runFile(QString::fromLocal8Bit(argv[i]));
        int bad = 0;
        for (const scripttest::RowResult &r : results)
            bad += r.passed ? 0 : 1;
        std::printf("%s: %d rows, %d failed\n", argv[i], int(results.size()), bad);
        failed = failed || bad > 0 || results.isEmpty();
    }
    return failed ? 1 : 0;
}
