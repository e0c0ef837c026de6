// The script's text edit ("QSimpleTextEdit"): a script widget that owns a
// QTextEdit whose text, background and border colours are set by a style
// sheet.
#ifndef QSCRIPTSIMPLETEXTEDIT_H
#define QSCRIPTSIMPLETEXTEDIT_H

#include "qscriptwidget.h"

#include <QColor>
#include <QPointer>
#include <QTextEdit>

class QTextCharFormat;

// GUI thread. Texts from the script are plain text: markup is never rendered
// (setText, append, insertText and the constructor's initial text alike).
// The text edit keeps its own input and painting; only the events common to
// all script widgets become signals. Every method does nothing, or answers
// "", false, 0 or null, once the text edit is gone.
class QScriptSimpleTextEdit : public QScriptWidget
{
    Q_OBJECT

public:
    QScriptSimpleTextEdit(QScriptEngine *engine, QTextEdit *textEdit);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // "QTextEdit {color: rgb(r,g,b);background-color: rgb(r,g,b);border: 1px
    // solid rgb(r,g,b);}", without alpha.
    static QString styleSheetFor(const QColor &text, const QColor &background, const QColor &border);

signals:
    void signalTextChanged();

public:
    Q_INVOKABLE QString text() const;
    Q_INVOKABLE void setText(const QString &text);
    // The font of the current character format.
    Q_INVOKABLE QScriptValue font() const;
    // The stored colours, whatever the style sheet says now.
    Q_INVOKABLE QScriptValue textColor() const;
    Q_INVOKABLE QScriptValue backgroundColor() const;
    Q_INVOKABLE QString alignment() const;
    // Only a script font; applied to the whole text and to new typing.
    Q_INVOKABLE void setFont(const QScriptValue &value);
    Q_INVOKABLE void setFontPixelSize(int size);
    Q_INVOKABLE void setFontPointSize(int size);
    // Only a script colour: stored, and the style sheet set again.
    Q_INVOKABLE void setTextColor(const QScriptValue &value);
    Q_INVOKABLE void setBackgroundColor(const QScriptValue &value);
    Q_INVOKABLE void setBorderColor(const QScriptValue &value);
    // Every paragraph.
    Q_INVOKABLE void setAlignment(const QString &value);
    Q_INVOKABLE void setUndoRedoEnabled(bool value);
    // A new paragraph at the end.
    Q_INVOKABLE void append(const QString &text);
    Q_INVOKABLE void insertText(const QString &text);
    Q_INVOKABLE void setAcceptRichText(bool value);
    Q_INVOKABLE void setReadOnly(bool value);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void selectAll();

private:
    void applyColors();
    void applyFormat(const QTextCharFormat &format);
    // Lays the text out again without changing the zoom.
    void relayout();
    bool storeColor(const QScriptValue &value, QColor *color);

    QPointer<QTextEdit> m_textEdit;
    QColor m_textColor{0, 0, 0, 255};
    QColor m_backgroundColor{255, 255, 255, 255};
    QColor m_borderColor{0, 0, 0, 255};
};

// "QSimpleTextEdit": (script widget) an empty child of it; (text, object) with
// that text, a child of the object when it is a script widget; anything else
// an empty text edit without parent.
QScriptValue newScriptSimpleTextEdit(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTSIMPLETEXTEDIT_H
