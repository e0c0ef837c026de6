// The script's 2D painter ("QPainter"), on a script image or on a script
// widget's paint event.
#ifndef QSCRIPTPAINTER_H
#define QSCRIPTPAINTER_H

#include "qobjectpainter.h"

#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QString>

#include <memory>

class QScriptContext;
class QScriptEngine;
class QScriptImage;
class QWidget;

// GUI thread, inside script calls and paint events.
//
// The draw operations and boundingRect declare no parameters: they read the
// script call's arguments and take the first argument form whose count and
// kinds fit (see the .cpp files); a call that fits no form, or whose objects
// do not convert, does nothing. Real numbers that are not finite or larger
// than 1e9 make a form not fit: they never reach the raster engine.
//
// Every operation needs the QPainter; those marked W in the comments below
// also need, on a widget's painter, the widget wrapper still alive. Setters
// and draws on an inactive painter do nothing; getters then answer what Qt
// answers for an inactive painter, without its warnings.
//
// Painting starts with a cosmetic width-0 black pen and Qt's Qt 4 compatible
// rasterization, the pixel grid the scripts were drawn for.
class QScriptPainter : public QObject
{
    Q_OBJECT

public:
    // An empty painter: inactive until begin().
    explicit QScriptPainter(QScriptEngine *engine);
    // Painting on the image at once (when it can be painted).
    QScriptPainter(QScriptEngine *engine, QScriptImage *image);
    // The painter a script widget hands to its paint signal: painting on
    // widget at once; wrapper is the script widget, and once it is gone the W
    // operations are refused. A null widget gives no QPainter at all.
    QScriptPainter(QScriptEngine *engine, QObject *wrapper, QWidget *widget);
    ~QScriptPainter() override;

    QObjectPainter *painter() const { return m_painter.get(); }
    // Called by a script image that goes while this painter paints on it:
    // the painting ends first.
    void releaseImage(QScriptImage *image);

    Q_INVOKABLE QString renderHints() const;
    Q_INVOKABLE QString compositionMode() const;
    Q_INVOKABLE QScriptValue pen() const;
    Q_INVOKABLE QScriptValue brush() const;
    Q_INVOKABLE QScriptValue background() const;
    Q_INVOKABLE QScriptValue brushOrigin() const;
    Q_INVOKABLE qreal opacity() const;
    Q_INVOKABLE bool isActive() const;
    Q_INVOKABLE bool viewTransformEnabled() const;
    Q_INVOKABLE bool worldMatrixEnabled() const;
    Q_INVOKABLE bool hasClipping() const;
    Q_INVOKABLE QScriptValue clipBoundingRect() const;
    Q_INVOKABLE QScriptValue boundingRect();
    Q_INVOKABLE QScriptValue viewport() const;
    Q_INVOKABLE QScriptValue window() const;

    // W
    Q_INVOKABLE void setRenderHint(const QString &hint, bool on = true);
    Q_INVOKABLE void setRenderHints(const QString &hints, bool on = true);
    Q_INVOKABLE void setCompositionMode(const QString &value);
    Q_INVOKABLE void setFont(const QScriptValue &value);
    Q_INVOKABLE void setPen(const QScriptValue &value);
    Q_INVOKABLE void setBrush(const QScriptValue &value);
    Q_INVOKABLE void setBrushOrigin(const QScriptValue &value);

    Q_INVOKABLE void setBrushOrigin(int x, int y);
    Q_INVOKABLE void setClipping(bool value);
    // W
    Q_INVOKABLE void setClipRect(const QScriptValue &rect, const QString &oper);
    Q_INVOKABLE void setClipRect(int x, int y, int w, int h, const QString &oper);

    Q_INVOKABLE void setOpacity(qreal value);
    // W
    Q_INVOKABLE bool begin(const QScriptValue &value);
    Q_INVOKABLE bool end();
    Q_INVOKABLE void save();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void rotate(qreal value);
    Q_INVOKABLE void translate(qreal dx, qreal dy);
    // W
    Q_INVOKABLE void translate(const QScriptValue &value);
    Q_INVOKABLE void scale(qreal sx, qreal sy);
    Q_INVOKABLE void shear(qreal sh, qreal sv);

    // W, all
    Q_INVOKABLE void drawArc();
    Q_INVOKABLE void drawChord();
    Q_INVOKABLE void drawEllipse();
    Q_INVOKABLE void drawPie();
    Q_INVOKABLE void drawPoint();
    Q_INVOKABLE void drawLine();
    Q_INVOKABLE void drawRect();
    Q_INVOKABLE void drawRoundedRect();
    Q_INVOKABLE void drawText();
    Q_INVOKABLE void fillRect();
    Q_INVOKABLE void drawImage();

private:
    enum class ArcKind { Arc, Chord, Pie };

    // The QPainter exists (and, for W operations, the widget wrapper lives).
    bool usable(bool needsWidget) const;
    // Usable and painting.
    bool painting(bool needsWidget = true) const;
    void startPainting();
    void unlinkImage();
    void drawArcForm(ArcKind kind);

    QScriptEngine *m_engine;
    std::unique_ptr<QObjectPainter> m_painter;
    QPointer<QObject> m_widget;
    bool m_onWidget = false;
    // The script image this painter has begun on, while it paints.
    QPointer<QScriptImage> m_image;
    // Open save()s, so that restore() never unbalances Qt's stack.
    int m_saved = 0;
};

// "QPainter": one script image paints on it at once; anything else makes an
// empty painter.
QScriptValue newScriptPainter(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTPAINTER_H
