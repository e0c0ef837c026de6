/*
 * Exposes QBoxLayout to scripts. Most invokable methods forward to QBoxLayout, turning direction,
 * constraint and alignment names into enums through the enumnames helpers, and returning rects and
 * margins as new script objects. Every widget or layout addition goes through placeWidget or
 * placeLayout. These refuse an item that would make a widget or layout hold its own ancestor, and
 * placeWidget also ties the widget's destroyed signal to dropWidgetItems so the item leaves with
 * it. The parameterless methods read the current script call's arguments with callArguments and
 * pick the first form whose count and kinds fit.
 */
#include "qscriptboxlayout.h"

#include "enumnames.h"
#include "qscriptmargins.h"
#include "qscriptrect.h"
#include "qscriptwidget.h"
#include "scriptargs_p.h"

#include <QScriptContext>
#include <QWidget>

using scriptargs::objectOf;
using scriptargs::toInt;

QScriptBoxLayout::QScriptBoxLayout(QScriptEngine *engine, QBoxLayout::Direction direction, QWidget *parent)
    : QBoxLayout(direction, parent)
    , m_engine(engine)
{
}

QScriptBoxLayout::QScriptBoxLayout(QScriptEngine *engine)
    : QScriptBoxLayout(engine, QBoxLayout::LeftToRight, nullptr)
{
}

// parent() is a QLayout only while this layout is nested through insertLayout; once installed on a
// widget the cast gives null and nothing is removed.
QScriptBoxLayout::~QScriptBoxLayout()
{
    // A nested layout the engine collects leaves its outer layout, which
    // would otherwise keep a dangling item.
    if (auto *outer = qobject_cast<QLayout *>(parent()))
        outer->removeItem(this);
}

bool QScriptBoxLayout::canInstallOn(const QWidget *widget) const
{
    // Nested QScriptBoxLayouts are searched recursively, while spacers, stretches and items of
    // other layout kinds are passed over. Example: holding widget A, installing on A's child B
    // fails because A->isAncestorOf(B) is true.
    for (int i = 0; i < QBoxLayout::count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (const QWidget *held = item->widget()) {
            if (held == widget || held->isAncestorOf(widget))
                return false;
        } else if (const auto *inner = qobject_cast<const QScriptBoxLayout *>(item->layout())) {
            if (!inner->canInstallOn(widget))
                return false;
        }
    }
    return true;
}

bool QScriptBoxLayout::acceptsWidget(const QWidget *widget) const
{
    const QWidget *owner = parentWidget();
    // With no parent widget any widget is accepted. Installed on W, adding W itself or W's parent
    // P fails, since P->isAncestorOf(W) holds.
    return !owner || (widget != owner && !widget->isAncestorOf(owner));
}

bool QScriptBoxLayout::acceptsLayout(const QLayout *layout) const
{
    // Walks up from this layout through every outer layout and on through widgets, which never
    // equal a layout. Example: outer O holds this L, so L.addLayout(O) finds O and is refused, as
    // is L.addLayout(L).
    for (const QObject *o = this; o; o = o->parent()) {
        if (o == layout)
            return false;
    }
    return true;
}

void QScriptBoxLayout::dropWidgetItems(QObject *widget)
{
    // Walks backwards because takeAt shifts later items down, so going forwards would skip the
    // item after each removal. delete frees only the layout item, not the widget, which is already
    // being destroyed.
    for (int i = QBoxLayout::count() - 1; i >= 0; --i) {
        if (itemAt(i)->widget() == widget)
            delete takeAt(i);
    }
}

void QScriptBoxLayout::placeWidget(int index, QWidget *widget, int stretch, Qt::Alignment alignment)
{
    if (!acceptsWidget(widget))
        return;
    // An index of -1 appends.
    QBoxLayout::insertWidget(index, widget, stretch, alignment);
    // A layout on no widget is not told when a widget it holds goes.
    connect(widget, &QObject::destroyed, this, [this](QObject *gone) { dropWidgetItems(gone); });
}

void QScriptBoxLayout::placeLayout(int index, QScriptBoxLayout *layout, int stretch)
{
    // Its widgets join this layout's widget: none may be an ancestor of it.
    const QWidget *owner = parentWidget();
    // With no parent widget, only the cycle through outer layouts is checked.
    if (acceptsLayout(layout) && (!owner || layout->canInstallOn(owner)))
        QBoxLayout::insertLayout(index, layout, stretch);
}

QScriptValue QScriptBoxLayout::contentsRect() const
{
    // Each call makes a new script rect object from the current contents rect.
    return scriptargs::wrap(m_engine, new QScriptRect(m_engine, QBoxLayout::contentsRect()));
}

QScriptValue QScriptBoxLayout::contentsMargins() const
{
    const QMargins m = QBoxLayout::contentsMargins();
    return scriptargs::wrap(m_engine, new QScriptMargins(m_engine, m.left(), m.top(), m.right(), m.bottom()));
}

int QScriptBoxLayout::spacing() const
{
    return QBoxLayout::spacing();
}

int QScriptBoxLayout::stretch(int index) const
{
    return QBoxLayout::stretch(index);
}

int QScriptBoxLayout::count() const
{
    return QBoxLayout::count();
}

bool QScriptBoxLayout::activate()
{
    return QBoxLayout::activate();
}

bool QScriptBoxLayout::isEnabled() const
{
    return QBoxLayout::isEnabled();
}

QString QScriptBoxLayout::sizeConstraint() const
{
    return QLayoutSizeConstraintToStr(QBoxLayout::sizeConstraint());
}

QString QScriptBoxLayout::direction() const
{
    return QBoxLayoutDirectionToStr(QBoxLayout::direction());
}

void QScriptBoxLayout::setEnabled(bool value)
{
    QBoxLayout::setEnabled(value);
}

void QScriptBoxLayout::setSpacing(int spacing)
{
    QBoxLayout::setSpacing(spacing);
}

void QScriptBoxLayout::setStretch(int index, int stretch)
{
    QBoxLayout::setStretch(index, stretch);
}

void QScriptBoxLayout::setSizeConstraint(const QString &value)
{
    QBoxLayout::setSizeConstraint(strToQLayoutSizeConstraint(value));
}

void QScriptBoxLayout::setDirection(const QString &value)
{
    QBoxLayout::setDirection(strToQBoxLayoutDirection(value));
}

bool QScriptBoxLayout::setAlignment(const QScriptValue &value, const QString &alignment)
{
    // A widget is tried first, then a script box layout, so a value that is neither returns false
    // without touching the layout.
    if (QWidget *widget = QScriptWidget::widgetOf(value))
        return QBoxLayout::setAlignment(widget, strToAlignment(alignment));
    if (QScriptBoxLayout *layout = objectOf<QScriptBoxLayout>(value))
        return QBoxLayout::setAlignment(layout, strToAlignment(alignment));
    return false;
}

void QScriptBoxLayout::setAlignment(const QString &alignment)
{
    QLayoutItem::setAlignment(strToAlignment(alignment));
}

void QScriptBoxLayout::setContentsMargins(int left, int top, int right, int bottom)
{
    QBoxLayout::setContentsMargins(left, top, right, bottom);
}

void QScriptBoxLayout::setContentsMargins(const QScriptValue &value)
{
    // Anything but a script margins object is ignored, leaving the margins as they were.
    if (const QScriptMargins *margins = objectOf<QScriptMargins>(value))
        QBoxLayout::setContentsMargins(*margins);
}

// (widget, stretch): widget or layout, stretch.
bool QScriptBoxLayout::setStretchFactor()
{
    const QScriptValueList args = scriptargs::callArguments(m_engine);
    if (args.size() < 2)
        return false;
    // The stretch is read before the target is known, and toInt is applied whatever the second
    // argument's kind.
    const int stretch = toInt(args.at(1));
    if (QWidget *widget = QScriptWidget::widgetOf(args.at(0)))
        return QBoxLayout::setStretchFactor(widget, stretch);
    if (QScriptBoxLayout *layout = objectOf<QScriptBoxLayout>(args.at(0)))
        return QBoxLayout::setStretchFactor(layout, stretch);
    return false;
}

// (widget), (widget, stretch), (widget, stretch, alignment).
void QScriptBoxLayout::addWidget()
{
    const QScriptValueList args = scriptargs::callArguments(m_engine);
    if (args.isEmpty())
        return;
    QWidget *widget = QScriptWidget::widgetOf(args.at(0));
    if (!widget)
        return;
    int stretch = 0;
    Qt::Alignment alignment;
    // Arguments that fit no form fall back to stretch 0 and no alignment rather than failing. For
    // example, addWidget(w, "2") and addWidget(w, 1, 2, 3) both add w plainly.
    if (args.size() == 2 && args.at(1).isNumber()) {
        stretch = toInt(args.at(1));
    } else if (args.size() == 3 && args.at(1).isNumber() && args.at(2).isString()) {
        stretch = toInt(args.at(1));
        alignment = strToAlignment(args.at(2).toString());
    }
    placeWidget(-1, widget, stretch, alignment);
}

// (index, widget), (index, widget, stretch), (index, widget, stretch, alignment).
void QScriptBoxLayout::insertWidget()
{
    const QScriptValueList args = scriptargs::callArguments(m_engine);
    if (args.size() < 2)
        return;
    // The index is converted with toInt whatever its kind, unlike the stretch, which must be a
    // number.
    const int index = toInt(args.at(0));
    QWidget *widget = QScriptWidget::widgetOf(args.at(1));
    if (!widget)
        return;
    int stretch = 0;
    Qt::Alignment alignment;
    if (args.size() == 3 && args.at(2).isNumber()) {
        stretch = toInt(args.at(2));
    } else if (args.size() == 4 && args.at(2).isNumber() && args.at(3).isString()) {
        stretch = toInt(args.at(2));
        alignment = strToAlignment(args.at(3).toString());
    }
    placeWidget(index, widget, stretch, alignment);
}

void QScriptBoxLayout::removeWidget(const QScriptValue &value)
{
    if (QWidget *widget = QScriptWidget::widgetOf(value))
        QBoxLayout::removeWidget(widget);
}

int QScriptBoxLayout::indexOf(const QScriptValue &value) const
{
    QWidget *widget = QScriptWidget::widgetOf(value);
    // Only widgets are looked up; a layout or any other value gives -1.
    return widget ? QBoxLayout::indexOf(widget) : -1;
}

void QScriptBoxLayout::addLayout(const QScriptValue &value, int stretch)
{
    if (QScriptBoxLayout *layout = objectOf<QScriptBoxLayout>(value))
        placeLayout(-1, layout, stretch);
}

void QScriptBoxLayout::addLayout(const QScriptValue &value)
{
    addLayout(value, 0);
}

// (index, layout), (index, layout, stretch).
void QScriptBoxLayout::insertLayout()
{
    const QScriptValueList args = scriptargs::callArguments(m_engine);
    if (args.size() < 2)
        return;
    const int index = toInt(args.at(0));
    QScriptBoxLayout *layout = objectOf<QScriptBoxLayout>(args.at(1));
    if (!layout)
        return;
    // A stretch counts only when exactly three arguments are given and the third is a number;
    // otherwise it is 0.
    const int stretch = args.size() == 3 && args.at(2).isNumber() ? toInt(args.at(2)) : 0;
    placeLayout(index, layout, stretch);
}

void QScriptBoxLayout::addSpacing(int size)
{
    QBoxLayout::addSpacing(size);
}

void QScriptBoxLayout::addStretch(int stretch)
{
    QBoxLayout::addStretch(stretch);
}

void QScriptBoxLayout::addStretch()
{
    QBoxLayout::addStretch(0);
}

void QScriptBoxLayout::addStrut(int size)
{
    QBoxLayout::addStrut(size);
}

void QScriptBoxLayout::insertSpacing(int index, int size)
{
    QBoxLayout::insertSpacing(index, size);
}

void QScriptBoxLayout::insertStretch(int index, int stretch)
{
    QBoxLayout::insertStretch(index, stretch);
}

void QScriptBoxLayout::insertStretch(int index)
{
    QBoxLayout::insertStretch(index, 0);
}

QScriptValue newScriptBoxLayout(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    const QScriptValue first = context->argument(0);
    QBoxLayout::Direction direction = QBoxLayout::LeftToRight;
    QWidget *parent = nullptr;
    // Example: ("TopToBottom") sets the direction only, ("TopToBottom", w) also installs on w, and
    // ("TopToBottom", w, x) falls back to LeftToRight with no parent.
    if (count == 1 && first.isString()) {
        direction = strToQBoxLayoutDirection(first.toString());
    } else if (count == 2 && first.isString() && QScriptWidget::fromValue(context->argument(1))) {
        direction = strToQBoxLayoutDirection(first.toString());
        // A new layout holds nothing, so no canInstallOn check is needed before installing it on
        // parent.
        parent = QScriptWidget::widgetOf(context->argument(1));
    }
    return scriptargs::wrap(engine, new QScriptBoxLayout(engine, direction, parent));
}
