// The script's font metrics ("QFontMetricsF"): a QObject that is its
// QFontMetricsF.
#ifndef QSCRIPTFONTMETRICSF_H
#define QSCRIPTFONTMETRICSF_H

#include <QFontMetricsF>
#include <QObject>
#include <QScriptValue>
#include <QString>

class QScriptContext;
class QScriptEngine;

// GUI thread. boundingRect() declares no parameters and reads the script
// call's arguments.
class QScriptFontMetricsF : public QObject, public QFontMetricsF
{
    Q_OBJECT

public:
    explicit QScriptFontMetricsF(QScriptEngine *engine);
    QScriptFontMetricsF(QScriptEngine *engine, const QFont &font);
    QScriptFontMetricsF(QScriptEngine *engine, const QScriptFontMetricsF &other);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE qreal ascent() const { return QFontMetricsF::ascent(); }
    Q_INVOKABLE qreal descent() const { return QFontMetricsF::descent(); }
    Q_INVOKABLE qreal height() const { return QFontMetricsF::height(); }
    Q_INVOKABLE qreal leading() const { return QFontMetricsF::leading(); }
    Q_INVOKABLE qreal averageCharWidth() const { return QFontMetricsF::averageCharWidth(); }
    Q_INVOKABLE qreal lineSpacing() const { return QFontMetricsF::lineSpacing(); }
    Q_INVOKABLE qreal lineWidth() const { return QFontMetricsF::lineWidth(); }
    Q_INVOKABLE qreal maxWidth() const { return QFontMetricsF::maxWidth(); }
    Q_INVOKABLE qreal minLeftBearing() const { return QFontMetricsF::minLeftBearing(); }
    Q_INVOKABLE qreal minRightBearing() const { return QFontMetricsF::minRightBearing(); }
    Q_INVOKABLE qreal overlinePos() const { return QFontMetricsF::overlinePos(); }
    Q_INVOKABLE qreal strikeOutPos() const { return QFontMetricsF::strikeOutPos(); }
    Q_INVOKABLE qreal underlinePos() const { return QFontMetricsF::underlinePos(); }
    Q_INVOKABLE qreal xHeight() const { return QFontMetricsF::xHeight(); }
    // Qt 4's width(): Qt 5's horizontal advance.
    Q_INVOKABLE qreal width(const QString &value) const { return QFontMetricsF::horizontalAdvance(value); }
    Q_INVOKABLE qreal leftBearing(QChar value) const { return QFontMetricsF::leftBearing(value); }
    Q_INVOKABLE qreal rightBearing(QChar value) const { return QFontMetricsF::rightBearing(value); }
    // (text), or (rectangle, alignment names, text) with no tab stops; null for
    // anything else or a rectangle that does not convert.
    Q_INVOKABLE QScriptValue boundingRect() const;
    Q_INVOKABLE QScriptValue tightBoundingRect(const QString &value) const;

private:
    QScriptEngine *m_engine;
};

// "QFontMetricsF": metrics of a script font, a copy of metrics, else metrics of
// the default font.
QScriptValue newScriptFontMetricsF(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTFONTMETRICSF_H
