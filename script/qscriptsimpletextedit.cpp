/*
 * Exposes a QTextEdit to scripts as a script widget that holds it through a QPointer, so each
 * method first checks that the edit still exists. Text goes in and out as plain text. Colours are
 * kept in three fields, and styleSheetFor and applyColors turn them into one style sheet whenever
 * one of them changes. Fonts and alignment are written into the document through a cursor over the
 * whole text, followed by relayout. The edit's textChanged is passed on as signalTextChanged, and
 * newScriptSimpleTextEdit builds the edit and its wrapper from the script's arguments.
 */
#include "qscriptsimpletextedit.h"

#include "enumnames.h"
#include "qscriptcolor.h"
#include "qscriptfont.h"
#include "scriptargs_p.h"
#include "scriptforward_p.h"

#include <QScrollBar>
#include <QScriptContext>
#include <QTextCursor>
#include <QTextDocument>

using scriptargs::objectOf;

QScriptSimpleTextEdit::QScriptSimpleTextEdit(QScriptEngine *engine, QTextEdit *textEdit)
    : QScriptWidget(engine, textEdit, Owned)
    , m_textEdit(textEdit)
{
    // A null edit gets no connection and no style sheet; the base class has still been given it.
    if (!textEdit)
        return;
    connect(textEdit, &QTextEdit::textChanged, this, &QScriptSimpleTextEdit::signalTextChanged);
    // Sets the first style sheet from the field defaults: black text on white with a black border.
    applyColors();
}

bool QScriptSimpleTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Only the events every script widget shares become signals; mouse and key events return false
    // there and reach the edit itself.
    return controlEventFilter(watched, event);
}

QString QScriptSimpleTextEdit::styleSheetFor(const QColor &text, const QColor &background, const QColor &border)
{
    const auto rgb = [](const QColor &c) {
        // Only the red, green and blue components are written, so alpha is dropped: a
        // half-transparent red gives "255,0,0".
        return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    return QStringLiteral("QTextEdit {color: rgb(") + rgb(text) + QStringLiteral(");background-color: rgb(")
        + rgb(background) + QStringLiteral(");border: 1px solid rgb(") + rgb(border) + QStringLiteral(");}");
}

void QScriptSimpleTextEdit::applyColors()
{
    if (m_textEdit)
        m_textEdit->setStyleSheet(styleSheetFor(m_textColor, m_backgroundColor, m_borderColor));
}

void QScriptSimpleTextEdit::relayout()
{
    // Zooming in one step and back out leaves the size where it was but makes the edit lay its
    // text out again.
    m_textEdit->zoomIn(1);
    m_textEdit->zoomOut(1);
}

void QScriptSimpleTextEdit::applyFormat(const QTextCharFormat &format)
{
    QTextCursor cursor(m_textEdit->document());
    // Selects the whole document so that every existing character takes the format.
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(format);
    // Also sets the format of each paragraph itself, not only of its characters.
    cursor.setBlockCharFormat(format);
    // Makes text typed afterwards use the same format.
    m_textEdit->setCurrentCharFormat(format);
    relayout();
}

bool QScriptSimpleTextEdit::storeColor(const QScriptValue &value, QColor *color)
{
    const QScriptColor *given = objectOf<QScriptColor>(value);
    // Fails with the colour unchanged when the edit is gone or the value is not a script colour,
    // and the style sheet is then left alone.
    if (!m_textEdit || !given)
        return false;
    *color = *given;
    applyColors();
    return true;
}

QString QScriptSimpleTextEdit::text() const
{
    return m_textEdit ? m_textEdit->toPlainText() : QString();
}

void QScriptSimpleTextEdit::setText(const QString &text)
{
    if (m_textEdit)
        m_textEdit->setPlainText(text);
}

QScriptValue QScriptSimpleTextEdit::font() const
{
    if (!m_textEdit)
        return QScriptValue::NullValue;
    // Reads the current character format, which applyFormat keeps equal to the format of the whole
    // text.
    return scriptargs::wrap(engine(), new QScriptFont(engine(), m_textEdit->currentCharFormat().font()));
}

QScriptValue QScriptSimpleTextEdit::textColor() const
{
    if (!m_textEdit)
        return QScriptValue::NullValue;
    return scriptargs::wrap(engine(), new QScriptColor(engine(), m_textColor));
}

QScriptValue QScriptSimpleTextEdit::backgroundColor() const
{
    if (!m_textEdit)
        return QScriptValue::NullValue;
    return scriptargs::wrap(engine(), new QScriptColor(engine(), m_backgroundColor));
}

QString QScriptSimpleTextEdit::alignment() const
{
    // Gives the alignment of the cursor's paragraph as alignmentToStr names it, or "" once the
    // edit is gone.
    return m_textEdit ? alignmentToStr(m_textEdit->alignment()) : QString();
}

void QScriptSimpleTextEdit::setFont(const QScriptValue &value)
{
    const QScriptFont *font = objectOf<QScriptFont>(value);
    if (!m_textEdit || !font)
        return;
    QTextCharFormat format = m_textEdit->currentCharFormat();
    format.setFont(*font);
    applyFormat(format);
}

void QScriptSimpleTextEdit::setFontPixelSize(int size)
{
    if (!m_textEdit)
        return;
    // Starts from the current format so that only the size changes and the family, weight and
    // other settings stay.
    QTextCharFormat format = m_textEdit->currentCharFormat();
    QFont font = format.font();
    font.setPixelSize(size);
    format.setFont(font);
    applyFormat(format);
}

void QScriptSimpleTextEdit::setFontPointSize(int size)
{
    if (!m_textEdit)
        return;
    QTextCharFormat format = m_textEdit->currentCharFormat();
    QFont font = format.font();
    font.setPointSize(size);
    format.setFont(font);
    applyFormat(format);
}

void QScriptSimpleTextEdit::setTextColor(const QScriptValue &value)
{
    // The result of storeColor is dropped, so an argument that is not a script colour is silently
    // ignored.
    storeColor(value, &m_textColor);
}

void QScriptSimpleTextEdit::setBackgroundColor(const QScriptValue &value)
{
    storeColor(value, &m_backgroundColor);
}

void QScriptSimpleTextEdit::setBorderColor(const QScriptValue &value)
{
    storeColor(value, &m_borderColor);
}

void QScriptSimpleTextEdit::setAlignment(const QString &value)
{
    if (!m_textEdit)
        return;
    // Saves the cursor position, because selectAll replaces the cursor with a selection of
    // everything.
    const int position = m_textEdit->textCursor().position();
    m_textEdit->selectAll();
    // With everything selected, setAlignment reaches every paragraph instead of only the cursor's.
    m_textEdit->setAlignment(strToAlignment(value));
    // A fresh cursor at the saved position puts the caret back with no selection left.
    QTextCursor cursor(m_textEdit->document());
    cursor.setPosition(position);
    m_textEdit->setTextCursor(cursor);
    relayout();
}

// QTextEdit::append renders anything that looks like markup: this is its
// plain-text form, new paragraph and scrolling alike.
void QScriptSimpleTextEdit::append(const QString &text)
{
    if (!m_textEdit)
        return;
    QScrollBar *bar = m_textEdit->verticalScrollBar();
    // Measured before the insert: a read-only edit counts as at the bottom when it is scrolled
    // fully down, an editable one when its cursor sits at the end of the text.
    const bool atBottom = m_textEdit->isReadOnly() ? bar->value() >= bar->maximum()
                                                   : m_textEdit->textCursor().atEnd();
    const QTextCursor current = m_textEdit->textCursor();
    QTextCursor cursor(m_textEdit->document());
    // The edit block makes the whole append a single undo step.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // An empty document already has a paragraph to write into, so only the character format is
    // taken; otherwise a new paragraph carries the block and character formats found at the user's
    // cursor.
    if (!m_textEdit->document()->isEmpty())
        cursor.insertBlock(current.blockFormat(), current.charFormat());
    else
        cursor.setCharFormat(current.charFormat());
    // insertText takes the string as it is, so tags show up as text.
    cursor.insertText(text);
    cursor.endEditBlock();
    // The view follows the new text only when it was at the bottom; otherwise the scroll position
    // stays.
    if (atBottom)
        bar->setValue(bar->maximum());
}

void QScriptSimpleTextEdit::insertText(const QString &text)
{
    if (m_textEdit)
        m_textEdit->insertPlainText(text);
}

// Each PB_FORWARD_CALL line defines the named script method with its parameter list and the
// arguments passed on to the same method of m_textEdit.
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, setUndoRedoEnabled, (bool value), (value))
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, setAcceptRichText, (bool value), (value))
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, setReadOnly, (bool value), (value))
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, clear, (), ())
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, undo, (), ())
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, redo, (), ())
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, copy, (), ())
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, cut, (), ())
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, paste, (), ())
PB_FORWARD_CALL(QScriptSimpleTextEdit, m_textEdit, selectAll, (), ())

QScriptValue newScriptSimpleTextEdit(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    QWidget *parent = nullptr;
    QString text;
    // A single argument that is not a script widget gives a null parent, so the edit becomes a
    // window of its own.
    if (count == 1) {
        parent = QScriptWidget::widgetOf(context->argument(0));
    } else if (count == 2 && context->argument(0).isString() && context->argument(1).isQObject()) {
        text = context->argument(0).toString();
        parent = QScriptWidget::widgetOf(context->argument(1));
    }
    auto *textEdit = new QTextEdit(parent);
    // The initial text is set as plain text, so markup in it shows literally.
    textEdit->setPlainText(text);
    auto *wrapper = new QScriptSimpleTextEdit(engine, textEdit);
    // The script widget's methods and QObject's members stay visible.
    return scriptargs::wrap(engine, wrapper, QScriptEngine::ExcludeDeleteLater);
}
