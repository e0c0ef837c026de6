// Construction, state, getters and setters of the script painter; the draw
// operations are in qscriptpainter_draw.cpp.
#include "qscriptpainter.h"

#include "enumnames.h"
#include "qscriptbrush.h"
#include "qscriptcolor.h"
#include "qscriptfont.h"
#include "qscriptimage.h"
#include "qscriptpen.h"
#include "qscriptpoint.h"
#include "qscriptrect.h"
#include "qscriptrectf.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

#include <QScriptContext>
#include <QWidget>

#include <cmath>

using scriptargs::isDrawable;
using scriptargs::objectOf;

// The QObjectPainter exists from the start but stays inactive until begin() or the image
// constructor starts it.
QScriptPainter::QScriptPainter(QScriptEngine *engine)
    : m_engine(engine)
    , m_painter(std::make_unique<QObjectPainter>())
{
}

QScriptPainter::QScriptPainter(QScriptEngine *engine, QScriptImage *image)
    : QScriptPainter(engine)
{
    // Each condition is checked before begin so that Qt's refusal warnings are not triggered; if
    // any condition fails, the painter stays empty and inactive and the image stays unlinked.
    if (image && !image->QImage::isNull() && !image->paintingActive() && m_painter->begin(image)) {
        // The image is linked only after begin succeeds, so releaseImage and unlinkImage act only
        // on an image this painter actually began on.
        m_image = image;
        image->setActivePainter(this);
        startPainting();
    }
}

QScriptPainter::QScriptPainter(QScriptEngine *engine, QObject *wrapper, QWidget *widget)
    : m_engine(engine)
    , m_widget(wrapper)
    , m_onWidget(true)
{
    // With a null widget m_painter stays null, so usable() is false and every operation does
    // nothing.
    if (widget) {
        m_painter = std::make_unique<QObjectPainter>(widget);
        // The painter may fail to begin on the widget; the starting pen and hint are then not
        // applied.
        if (m_painter->isActive())
            startPainting();
    }
}

QScriptPainter::~QScriptPainter()
{
    // The painter unlinks before its QPainter is destroyed, so the image no longer names this
    // painter.
    unlinkImage();
    // Destroying the QPainter ends a painting still in progress.
}

void QScriptPainter::startPainting()
{
    // Resetting the count on each begin means restore() can only undo saves made since this begin.
    m_saved = 0;
    m_painter->setPen(QScriptPen::cosmeticPen());
    // Qt resets pen and hints when painting begins, so this runs after each begin rather than once
    // in the constructor.
    m_painter->setRenderHint(QPainter::Qt4CompatiblePainting);
}

void QScriptPainter::unlinkImage()
{
    // The image's link is cleared only if it still names this painter, so a link held by another
    // painter is left alone.
    if (m_image && m_image->activePainter() == this)
        m_image->setActivePainter(nullptr);
    m_image = nullptr;
}

void QScriptPainter::releaseImage(QScriptImage *image)
{
    // An image may call this on any painter; a painter that is not linked to that image ignores
    // the call.
    if (m_image != image)
        return;
    // Painting ends before the unlink, so the QPainter has stopped writing to the image before the
    // image goes.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    unlinkImage();
}

bool QScriptPainter::usable(bool needsWidget) const
{
    // needsWidget matters only on a widget painter, where the QPointer m_widget becomes null once
    // the wrapper is deleted; after that usable(true) is false while usable(false) stays true, so
    // getters still answer.
    return m_painter && (!needsWidget || !m_onWidget || m_widget);
}

bool QScriptPainter::painting(bool needsWidget) const
{
    return usable(needsWidget) && m_painter->isActive();
}

// ---- Getters

QString QScriptPainter::renderHints() const
{
    // An inactive painter answers an empty string.
    if (!painting(false))
        return QString();
    return QPainterRenderHintsToStr(m_painter->renderHints());
}

QString QScriptPainter::compositionMode() const
{
    if (!usable(false))
        return QString();
    // When inactive, this answers SourceOver, Qt's default mode, without asking the QPainter.
    if (!m_painter->isActive())
        return QPainterCompositionModeToStr(QPainter::CompositionMode_SourceOver);
    return QPainterCompositionModeToStr(m_painter->compositionMode());
}

QScriptValue QScriptPainter::pen() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    // When inactive, this answers the same cosmetic pen that painting starts with.
    const QPen pen = m_painter->isActive() ? m_painter->pen() : QScriptPen::cosmeticPen();
    return scriptargs::wrap(m_engine, new QScriptPen(m_engine, pen));
}

QScriptValue QScriptPainter::brush() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    const QBrush brush = m_painter->isActive() ? m_painter->brush() : QBrush();
    return QScriptBrush::wrapNew(m_engine, new QScriptBrush(m_engine, brush));
}

QScriptValue QScriptPainter::background() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    // When inactive, this answers a white brush.
    const QBrush brush = m_painter->isActive() ? m_painter->background() : QBrush(Qt::white);
    return QScriptBrush::wrapNew(m_engine, new QScriptBrush(m_engine, brush));
}

QScriptValue QScriptPainter::brushOrigin() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    const QPoint origin = m_painter->isActive() ? m_painter->brushOrigin() : QPoint();
    return scriptargs::wrap(m_engine, new QScriptPoint(m_engine, origin));
}

qreal QScriptPainter::opacity() const
{
    // The result is 0 only when there is no QPainter; an inactive painter answers full opacity, 1.
    if (!usable(false))
        return 0;
    return m_painter->isActive() ? m_painter->opacity() : 1.0;
}

bool QScriptPainter::isActive() const
{
    return usable(false) && m_painter->isActive();
}

bool QScriptPainter::viewTransformEnabled() const
{
    return painting(false) && m_painter->viewTransformEnabled();
}

bool QScriptPainter::worldMatrixEnabled() const
{
    return painting(false) && m_painter->worldMatrixEnabled();
}

bool QScriptPainter::hasClipping() const
{
    return painting(false) && m_painter->hasClipping();
}

QScriptValue QScriptPainter::clipBoundingRect() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    const QRectF rect = m_painter->isActive() ? m_painter->clipBoundingRect() : QRectF();
    return scriptargs::wrap(m_engine, new QScriptRectF(m_engine, rect));
}

QScriptValue QScriptPainter::viewport() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    const QRect rect = m_painter->isActive() ? m_painter->viewport() : QRect();
    return scriptargs::wrap(m_engine, new QScriptRect(m_engine, rect));
}

QScriptValue QScriptPainter::window() const
{
    if (!usable(false))
        return QScriptValue::NullValue;
    const QRect rect = m_painter->isActive() ? m_painter->window() : QRect();
    return scriptargs::wrap(m_engine, new QScriptRect(m_engine, rect));
}

// ---- State

void QScriptPainter::setRenderHint(const QString &hint, bool on)
{
    // painting() needs the widget by default, so these W setters stop working once the widget
    // wrapper is gone.
    if (painting())
        m_painter->setRenderHint(strToQPainterRenderHint(hint), on);
}

void QScriptPainter::setRenderHints(const QString &hints, bool on)
{
    if (painting())
        m_painter->setRenderHints(strToQPainterRenderHints(hints), on);
}

void QScriptPainter::setCompositionMode(const QString &value)
{
    if (painting())
        m_painter->setCompositionMode(strToQPainterCompositionMode(value));
}

void QScriptPainter::setFont(const QScriptValue &value)
{
    const QScriptFont *font = objectOf<QScriptFont>(value);
    if (font && painting())
        m_painter->setFont(*font);
}

void QScriptPainter::setPen(const QScriptValue &value)
{
    if (!painting())
        return;
    if (const QScriptPen *pen = objectOf<QScriptPen>(value)) {
        m_painter->setPen(*pen);
    } else if (const QScriptColor *color = objectOf<QScriptColor>(value)) {
        // As Qt 4's setPen(QColor): an invalid colour draws black, width 0.
        m_painter->setPen(QScriptPen::cosmeticPen(color->QColor::isValid() ? QColor(*color) : QColor(Qt::black)));
    } else if (value.isString()) {
        // A string sets a cosmetic black pen of the style it names; any other kind of value is
        // ignored.
        m_painter->setPen(QScriptPen::cosmeticPen(Qt::black, strToPenStyle(value.toString())));
    }
}

void QScriptPainter::setBrush(const QScriptValue &value)
{
    if (!painting())
        return;
    // Any value that is neither a script brush nor a string, such as a colour, is ignored.
    if (const QScriptBrush *brush = objectOf<QScriptBrush>(value))
        m_painter->setBrush(*brush);
    else if (value.isString())
        m_painter->setBrush(strToBrushStyle(value.toString()));
}

void QScriptPainter::setBrushOrigin(const QScriptValue &value)
{
    QPointF p;
    // The point must convert and also be drawable; otherwise the brush origin stays where it was.
    if (painting() && QScriptValueToPointF(value, p) && isDrawable(p))
        m_painter->setBrushOrigin(p);
}

void QScriptPainter::setBrushOrigin(int x, int y)
{
    // This form is not a W operation, so it still works on a widget painter whose wrapper is gone.
    if (painting(false))
        m_painter->setBrushOrigin(QPoint(x, y));
}

void QScriptPainter::setClipping(bool value)
{
    if (painting(false))
        m_painter->setClipping(value);
}

void QScriptPainter::setClipRect(const QScriptValue &rect, const QString &oper)
{
    QRectF r;
    // An operation name that isRemovedQtName matches, or a rectangle that does not convert or is
    // not drawable, leaves the clip unchanged.
    if (!painting() || isRemovedQtName(oper) || !QScriptValueToRectF(rect, r) || !isDrawable(r))
        return;
    m_painter->setClipRect(r, strToClipOperation(oper));
}

void QScriptPainter::setClipRect(int x, int y, int w, int h, const QString &oper)
{
    QRect r;
    // scriptargs::intRect can refuse the four integers; the clip is then left as it was.
    if (!painting() || isRemovedQtName(oper) || !scriptargs::intRect(x, y, w, h, &r))
        return;
    m_painter->setClipRect(r, strToClipOperation(oper));
}

void QScriptPainter::setOpacity(qreal value)
{
    // NaN and infinite values are dropped; any finite value is passed on as it is.
    if (painting(false) && std::isfinite(value))
        m_painter->setOpacity(value);
}

bool QScriptPainter::begin(const QScriptValue &value)
{
    QScriptImage *image = objectOf<QScriptImage>(value);
    // Qt refuses (with a warning) an active painter, a null image and an
    // image that another painter paints on.
    if (!image || !usable(true) || m_painter->isActive() || image->QImage::isNull() || image->paintingActive())
        return false;
    // Qt can still refuse here, in which case nothing is linked and the painter stays inactive.
    if (!m_painter->begin(image))
        return false;
    // Any stale link is dropped before the new image is linked, so one painter is linked to at
    // most one image.
    unlinkImage();
    m_image = image;
    image->setActivePainter(this);
    startPainting();
    return true;
}

bool QScriptPainter::end()
{
    if (!painting(false))
        return false;
    // The image is unlinked whether or not Qt reports that ending succeeded, and Qt's result is
    // returned.
    const bool ended = m_painter->end();
    unlinkImage();
    return ended;
}

void QScriptPainter::save()
{
    if (painting(false)) {
        m_painter->save();
        ++m_saved;
    }
}

void QScriptPainter::restore()
{
    // A restore without a matching save does nothing; for example save, restore, restore performs
    // one Qt restore and drops the second call.
    if (painting(false) && m_saved > 0) {
        m_painter->restore();
        --m_saved;
    }
}

void QScriptPainter::rotate(qreal value)
{
    // Angles that are not finite or are beyond 1e9 are dropped, so the transform stays as it was.
    if (painting(false) && isDrawable(value))
        m_painter->rotate(value);
}

void QScriptPainter::translate(qreal dx, qreal dy)
{
    if (painting(false) && isDrawable(QPointF(dx, dy)))
        m_painter->translate(QPointF(dx, dy));
}

void QScriptPainter::translate(const QScriptValue &value)
{
    QPointF p;
    if (painting() && QScriptValueToPointF(value, p) && isDrawable(p))
        m_painter->translate(p);
}

void QScriptPainter::scale(qreal sx, qreal sy)
{
    // Each factor is checked separately; a factor of 0 is finite and passes.
    if (painting(false) && isDrawable(sx) && isDrawable(sy))
        m_painter->scale(sx, sy);
}

void QScriptPainter::shear(qreal sh, qreal sv)
{
    if (painting(false) && isDrawable(sh) && isDrawable(sv))
        m_painter->shear(sh, sv);
}

QScriptValue newScriptPainter(QScriptContext *context, QScriptEngine *engine)
{
    // Only a single script-image argument selects the image constructor; two arguments, even with
    // an image first, give an empty painter.
    QScriptImage *image = context->argumentCount() == 1 ? objectOf<QScriptImage>(context->argument(0)) : nullptr;
    auto *painter = image ? new QScriptPainter(engine, image) : new QScriptPainter(engine);
    return scriptargs::wrap(engine, painter);
}
