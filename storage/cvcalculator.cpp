#include "cvcalculator.h"

namespace {
// How often (ms of engine time) a running formula lets events through, so the
// watchdog can fire.
const int kProcessEventsIntervalMs = 20;

QString formatLength(double value)
{
    // printf's %g: shortest of fixed and exponent notation, 6 significant digits.
    return QString::number(value, 'g', 6);
}
} // namespace

CVCalculator::CVCalculator(QObject *parent)
    : QScriptEngine(parent)
    , m_watchdog(this, kTimeLimitMs)
{
    setProcessEventsInterval(kProcessEventsIntervalMs);
    m_abortError = globalObject().property(QStringLiteral("Error")).construct(
        QScriptValueList() << QScriptValue(QStringLiteral("Formula evaluation aborted")));
    m_watchdog.setAbortValue(m_abortError);
}

void CVCalculator::setPageWidth(double width)
{
    if (width != m_pageWidth) {
        m_pageWidth = width;
        createHeader();
    }
}

void CVCalculator::setPageHeight(double height)
{
    if (height != m_pageHeight) {
        m_pageHeight = height;
        createHeader();
    }
}

void CVCalculator::setNumPages(int pages)
{
    if (pages != m_numPages) {
        m_numPages = pages;
        createHeader();
    }
}

void CVCalculator::createHeader()
{
    m_header = QLatin1String("pageWidth  = ") + formatLength(m_pageWidth) + QLatin1Char(';')
        + QLatin1String("pageHeight = ") + formatLength(m_pageHeight) + QLatin1Char(';')
        + QLatin1String("numPages   = ") + QString::number(m_numPages) + QLatin1Char(';');
}

QVariant CVCalculator::calculate(const QString &formula)
{
    // Events processed while a slow formula runs may reach code that asks for
    // another formula; the engine is busy with the first, so that one fails.
    if (isEvaluating())
        return m_abortError.toVariant();

    m_watchdog.arm();
    const QScriptValue result = evaluate(m_header + formula, QString(), 1);
    m_watchdog.disarm();

    const QVariant value = result.toVariant();
    clearExceptions();
    return value;
}
