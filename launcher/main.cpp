// The launcher program: one window showing "Interface/content.htm" beside the program.
#include "csignal.h"
#include "rezuvozadiz.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Kept for the whole run: installer threads may still report through it.
    _signal = new CSignal;
    int result;
    {
        REzuvoZadiz window(nullptr, QString());
        window.show();
        result = app.exec();
    }
    return result;
}
