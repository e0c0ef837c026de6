// The engine's global functions: "qDebug", "alert", "CDXMessageBox",
// "CDXContextMenu", "include", "collectGarbage" and "getColorFromDialog".
#include "cvgscriptengine.h"
#include "cvgscriptengine_p.h"

#include "qscriptcolor.h"
#include "scriptargs_p.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScriptContext>

namespace {

QScriptValue popup(CVGScriptEngine::PopupConstructor constructor, QScriptEngine *engine, const QString &json,
                   const QScriptValue &parentArgument)
{
    if (!constructor)
        return engine->nullValue();
    QObject *object = constructor(json, CVGScriptEngine::parentWidget(parentArgument));
    if (!object)
        return engine->nullValue();
    return engine->newQObject(object, QScriptEngine::QtOwnership, QScriptEngine::QObjectWrapOptions());
}

} // namespace

// Qt 4's form: the text between double quotes, nothing escaped.
QScriptValue scriptDebug(QScriptContext *context, QScriptEngine *)
{
    qCDebug(lcScript).noquote() << QLatin1Char('"') + context->argument(0).toString() + QLatin1Char('"');
    return QScriptValue(0);
}

QScriptValue scriptAlert(QScriptContext *context, QScriptEngine *engine)
{
    QMessageBox box;
    box.setText(context->argument(0).toString());
    const CVGScriptEngine::WaitScope wait(engine);
    box.exec();
    return QScriptValue(0);
}

// (ignored, JSON text, parent)
QScriptValue scriptMessageBox(QScriptContext *context, QScriptEngine *engine)
{
    return popup(CVGScriptEngine::messageBoxConstructor(), engine, context->argument(1).toString(),
                 context->argument(2));
}

// (JSON text, parent)
QScriptValue scriptContextMenu(QScriptContext *context, QScriptEngine *engine)
{
    return popup(CVGScriptEngine::contextMenuConstructor(), engine, context->argument(0).toString(),
                 context->argument(1));
}

// Evaluates a file, its path taken literally, in the caller's scope: what it
// declares is the caller's afterwards. An uncaught exception of the file is
// reported with its file and line and cleared; the call answers the error
// value, and false when the file cannot be read.
QScriptValue scriptInclude(QScriptContext *context, QScriptEngine *engine)
{
    if (!engine)
        return QScriptValue(false);
    const QString path = context->argument(0).toString();
    QString text;
    if (!CVGScriptEngine::readScriptFile(path, &text)) {
        qCWarning(lcScript).noquote() << QStringLiteral("include: cannot read \"%1\"").arg(path);
        return QScriptValue(false);
    }
    if (QScriptContext *caller = context->parentContext())
        context->setActivationObject(caller->activationObject());
    const QScriptValue result = engine->evaluate(text, path, 1);
    if (auto *cvg = qobject_cast<CVGScriptEngine *>(engine))
        cvg->reportUncaughtException(path);
    return result;
}

QScriptValue scriptCollectGarbage(QScriptContext *, QScriptEngine *engine)
{
    engine->collectGarbage();
    return engine->nullValue();
}

// (initial colour, parent, title): the chosen colour, invalid on cancel.
QScriptValue getColorFromDialog(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    QColor initial;
    if (count >= 1) {
        if (const QScriptColor *color = scriptargs::objectOf<QScriptColor>(context->argument(0)))
            initial = *color;
    }
    QWidget *parent = count >= 2 && context->argument(1).isQObject()
        ? CVGScriptEngine::parentWidget(context->argument(1))
        : nullptr;
    const QString title = count == 3 && context->argument(2).isString() ? context->argument(2).toString() : QString();
    // On the heap under a guard: a parent destroyed while the dialog waits
    // takes the dialog with it, which ends the wait as a cancel.
    const QPointer<QColorDialog> dialog = new QColorDialog(initial, parent);
    dialog->setWindowTitle(title.isEmpty() ? QColorDialog::tr("Select Color") : title);
    QColor chosen;
    {
        const CVGScriptEngine::WaitScope wait(engine);
        if (dialog->exec() == QDialog::Accepted && dialog)
            chosen = dialog->selectedColor();
    }
    delete dialog.data();
    // Unlike the other script values, the superclass's members stay visible.
    return scriptargs::wrap(engine, new QScriptColor(engine, chosen), QScriptEngine::ExcludeDeleteLater);
}
