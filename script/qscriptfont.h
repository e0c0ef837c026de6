// The script's font ("QFont"): a QObject that is its QFont.
#ifndef QSCRIPTFONT_H
#define QSCRIPTFONT_H

#include <QFont>
#include <QObject>
#include <QScriptValue>
#include <QString>

class QScriptContext;
class QScriptEngine;

// GUI thread. Enumerations cross as names. Real sizes and spacings that are
// not finite change nothing, nor do point sizes larger than 1e9; finite
// spacings are held to limits that the text layout's fixed point can add up
// over a line (16384 pixels, or 10000 percent).
class QScriptFont : public QObject, public QFont
{
    Q_OBJECT

public:
    explicit QScriptFont(QScriptEngine *engine);
    QScriptFont(QScriptEngine *engine, const QFont &font);
    QScriptFont(QScriptEngine *engine, const QString &family, int pointSize = -1, int weight = -1,
                bool italic = false);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE bool bold() const { return QFont::bold(); }
    Q_INVOKABLE bool italic() const { return QFont::italic(); }
    Q_INVOKABLE bool exactMatch() const { return QFont::exactMatch(); }
    Q_INVOKABLE bool fixedPitch() const { return QFont::fixedPitch(); }
    Q_INVOKABLE bool kerning() const { return QFont::kerning(); }
    Q_INVOKABLE bool overline() const { return QFont::overline(); }
    // Qt 5 has no raw mode: always false.
    Q_INVOKABLE bool rawMode() const;
    Q_INVOKABLE bool underline() const { return QFont::underline(); }
    Q_INVOKABLE bool strikeOut() const { return QFont::strikeOut(); }
    Q_INVOKABLE bool fromString(const QString &value) { return QFont::fromString(value); }
    Q_INVOKABLE int pixelSize() const { return QFont::pixelSize(); }
    Q_INVOKABLE int pointSize() const { return QFont::pointSize(); }
    Q_INVOKABLE int stretch() const { return QFont::stretch(); }
    Q_INVOKABLE int weight() const { return QFont::weight(); }
    Q_INVOKABLE qreal letterSpacing() const { return QFont::letterSpacing(); }
    Q_INVOKABLE qreal pointSizeF() const { return QFont::pointSizeF(); }
    Q_INVOKABLE qreal wordSpacing() const { return QFont::wordSpacing(); }
    Q_INVOKABLE QString family() const { return QFont::family(); }
    Q_INVOKABLE QString styleName() const { return QFont::styleName(); }
    Q_INVOKABLE QString rawName() const;
    Q_INVOKABLE QString toString() const { return QFont::toString(); }
    Q_INVOKABLE QString defaultFamily() const { return QFont::defaultFamily(); }
    Q_INVOKABLE QString key() const { return QFont::key(); }
    Q_INVOKABLE QString lastResortFamily() const;
    Q_INVOKABLE QString lastResortFont() const;
    Q_INVOKABLE QString style() const;
    Q_INVOKABLE QString styleStrategy() const;
    Q_INVOKABLE QString styleHint() const;
    Q_INVOKABLE QString hintingPreference() const;
    Q_INVOKABLE QString capitalization() const;
    Q_INVOKABLE QString letterSpacingType() const;

    Q_INVOKABLE void setBold(bool value) { QFont::setBold(value); }
    Q_INVOKABLE void setFixedPitch(bool value) { QFont::setFixedPitch(value); }
    Q_INVOKABLE void setItalic(bool value) { QFont::setItalic(value); }
    Q_INVOKABLE void setKerning(bool value) { QFont::setKerning(value); }
    Q_INVOKABLE void setOverline(bool value) { QFont::setOverline(value); }
    Q_INVOKABLE void setRawMode(bool value);
    Q_INVOKABLE void setStrikeOut(bool value) { QFont::setStrikeOut(value); }
    Q_INVOKABLE void setUnderline(bool value) { QFont::setUnderline(value); }
    Q_INVOKABLE void setPixelSize(int value);
    Q_INVOKABLE void setPointSize(int value);
    Q_INVOKABLE void setStretch(int value) { QFont::setStretch(value); }
    Q_INVOKABLE void setWeight(int value);
    Q_INVOKABLE void setPointSizeF(qreal value);
    Q_INVOKABLE void setWordSpacing(qreal value);
    Q_INVOKABLE void setFamily(const QString &value) { QFont::setFamily(value); }
    Q_INVOKABLE void setRawName(const QString &value);
    Q_INVOKABLE void setStyleName(const QString &value) { QFont::setStyleName(value); }
    Q_INVOKABLE void setStyle(const QString &value);
    Q_INVOKABLE void setStyleStrategy(const QString &value);
    // Resets the style strategy to PreferDefault, as QFont::setStyleHint does.
    Q_INVOKABLE void setStyleHint(const QString &value);
    Q_INVOKABLE void setHintingPreference(const QString &value);
    Q_INVOKABLE void setCapitalization(const QString &value);
    Q_INVOKABLE void setLetterSpacing(const QString &type, qreal spacing);
    // Registers the font file with the application's font database (taken
    // literally, no virtual-path tags) and takes its first family; a file that
    // does not register, or names no family, leaves the font as it was.
    Q_INVOKABLE void fromFile(const QString &value);

private:
    QScriptEngine *m_engine;
};

// "QFont": a font (a copy); family; family and point size; family, point size
// and weight; those and an italic flag; else the default font. Numbers ToInt32.
QScriptValue newScriptFont(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTFONT_H
