// The script's box layout ("QBoxLayout"): script widgets and nested layouts in
// rows and columns, directions, constraints and alignments given as names.
#ifndef QSCRIPTBOXLAYOUT_H
#define QSCRIPTBOXLAYOUT_H

#include <QBoxLayout>
#include <QScriptValue>
#include <QString>

class QScriptContext;
class QScriptEngine;
class QWidget;

// GUI thread. Held by the script (script ownership): collected even while
// installed on a widget, which then has no layout; a nested layout that goes
// leaves its outer layout.
//
// addWidget, insertWidget, insertLayout and setStretchFactor declare no
// parameters: they read the script call's arguments and take the first form
// whose count and kinds fit. Numbers lose their fraction. Wrong kinds do
// nothing. Widgets and layouts that would make a cycle of owners are refused,
// and a widget that goes while held leaves the layout.
class QScriptBoxLayout : public QBoxLayout
{
    Q_OBJECT

public:
    // Installed on parent when one is given.
    QScriptBoxLayout(QScriptEngine *engine, QBoxLayout::Direction direction, QWidget *parent);
    explicit QScriptBoxLayout(QScriptEngine *engine);
    ~QScriptBoxLayout() override;

    // Whether the layout can be installed on widget: none of the widgets it
    // holds, at any depth, is widget or an ancestor of it.
    bool canInstallOn(const QWidget *widget) const;

    Q_INVOKABLE QScriptValue contentsRect() const;
    Q_INVOKABLE QScriptValue contentsMargins() const;
    Q_INVOKABLE int spacing() const;
    Q_INVOKABLE int stretch(int index) const;
    Q_INVOKABLE int count() const override;
    Q_INVOKABLE bool activate();
    Q_INVOKABLE bool isEnabled() const;
    Q_INVOKABLE QString sizeConstraint() const;
    Q_INVOKABLE QString direction() const;
    Q_INVOKABLE void setEnabled(bool value);
    Q_INVOKABLE void setSpacing(int spacing);
    Q_INVOKABLE void setStretch(int index, int stretch);
    Q_INVOKABLE void setSizeConstraint(const QString &value);
    Q_INVOKABLE void setDirection(const QString &value);
    // A script widget's widget, else a script box layout, in this layout:
    // Qt's answer whether it was found; false for anything else.
    Q_INVOKABLE bool setAlignment(const QScriptValue &value, const QString &alignment);
    // This layout's own alignment as an item of its parent.
    Q_INVOKABLE void setAlignment(const QString &alignment);
    Q_INVOKABLE void setContentsMargins(int left, int top, int right, int bottom);
    Q_INVOKABLE void setContentsMargins(const QScriptValue &value);
    Q_INVOKABLE bool setStretchFactor();
    Q_INVOKABLE void addWidget();
    Q_INVOKABLE void insertWidget();
    Q_INVOKABLE void removeWidget(const QScriptValue &value);
    Q_INVOKABLE int indexOf(const QScriptValue &value) const;
    Q_INVOKABLE void addLayout(const QScriptValue &value, int stretch);
    Q_INVOKABLE void addLayout(const QScriptValue &value);
    Q_INVOKABLE void insertLayout();
    Q_INVOKABLE void addSpacing(int size);
    Q_INVOKABLE void addStretch(int stretch);
    Q_INVOKABLE void addStretch();
    Q_INVOKABLE void addStrut(int size);
    Q_INVOKABLE void insertSpacing(int index, int size);
    Q_INVOKABLE void insertStretch(int index, int stretch);
    Q_INVOKABLE void insertStretch(int index);

private:
    // The widget may join: not this layout's parent widget or an ancestor.
    bool acceptsWidget(const QWidget *widget) const;
    // The layout may join: not this layout or one of its outer layouts.
    bool acceptsLayout(const QLayout *layout) const;
    void placeWidget(int index, QWidget *widget, int stretch, Qt::Alignment alignment);
    void placeLayout(int index, QScriptBoxLayout *layout, int stretch);
    void dropWidgetItems(QObject *widget);

    QScriptEngine *m_engine;
};

// "QBoxLayout": (text) the named direction, (text, script widget) installed on
// that widget; anything else LeftToRight without a widget.
QScriptValue newScriptBoxLayout(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTBOXLAYOUT_H
