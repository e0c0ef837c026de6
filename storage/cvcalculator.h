// Evaluates page formulas (margins, guide lines) written in the script language,
// with pageWidth, pageHeight and numPages bound to the current page.
#ifndef CVCALCULATOR_H
#define CVCALCULATOR_H

#include "cvgscriptwatchdog.h"

#include <QScriptEngine>
#include <QScriptValue>
#include <QString>
#include <QVariant>

// GUI thread only. A separate engine from the control script's, with nothing
// published in it. Its global object persists between evaluations, so the
// variables (and whatever a formula assigns) stay defined for the next one.
//
// Formulas come from project and layout files: one that runs longer than
// kTimeLimitMs is aborted and gives the failure value (see CVGScriptWatchdog:
// it needs the calling thread's event dispatcher, the GUI thread's).
class CVCalculator : public QScriptEngine
{
    Q_OBJECT
    Q_DISABLE_COPY(CVCalculator)

public:
    static const int kTimeLimitMs = 200;

    explicit CVCalculator(QObject *parent = nullptr);

    // Millimetres, as the page items give them. Each rebuilds the header only
    // when the value changes (a NaN always counts as a change).
    void setPageWidth(double width);
    void setPageHeight(double height);
    void setNumPages(int pages);

    // The completion value of the formula. A formula that fails (syntax error,
    // undefined name, too slow) gives an error object, which converts to a map
    // and, asked for a number, to 0.
    QVariant calculate(const QString &formula);

    void createHeader();
    QString header() const { return m_header; }

private:
    QString m_header;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    int m_numPages = 0;

    QScriptValue m_abortError;
    CVGScriptWatchdog m_watchdog;
};

#endif // CVCALCULATOR_H
