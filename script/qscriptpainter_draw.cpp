// The script painter's draw operations and boundingRect: each reads the
// script call's arguments and takes the first form, in the order below, whose
// count and argument kinds fit ('n' a number, 's' a string, 'o' any object).
// All kind tests come before any conversion; a form whose objects do not
// convert draws nothing. Integer forms take ToInt32 of their numbers; every
// coordinate, size, radius and source rectangle that reaches Qt is finite and
// within 1e9.
#include "qscriptpainter.h"

#include "enumnames.h"
#include "qscriptbrush.h"
#include "qscriptimage.h"
#include "qscriptrectf.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

#include <QLineF>
#include <QTextOption>

#include <cstring>

using scriptargs::isDrawable;

namespace {

// Holds the current script call's arguments and provides the kind tests and conversions that every
// draw form uses.
class Call
{
public:
    explicit Call(QScriptEngine *engine)
        : m_args(scriptargs::callArguments(engine))
    {
    }

    bool fits(const char *kinds) const
    {
        // The count must match exactly; for example "nn" against three numbers fails even though
        // the first two fit, so extra arguments never select a shorter form.
        if (m_args.size() != int(std::strlen(kinds)))
            return false;
        for (int i = 0; i < m_args.size(); ++i) {
            const QScriptValue &a = m_args.at(i);
            // 'o' accepts any object, so rectangles and points both pass here; rect() and point()
            // tell them apart later.
            const bool ok = kinds[i] == 'n' ? a.isNumber() : kinds[i] == 's' ? a.isString() : a.isObject();
            if (!ok)
                return false;
        }
        return true;
    }

    int toInt(int i) const { return scriptargs::toInt(m_args.at(i)); }
    QString text(int i) const { return m_args.at(i).toString(); }
    const QScriptValue &at(int i) const { return m_args.at(i); }

    bool real(int i, qreal *out) const { return scriptargs::drawableNumber(m_args.at(i), out); }
    bool rect(int i, QRectF *out) const { return QScriptValueToRectF(m_args.at(i), *out) && isDrawable(*out); }
    bool point(int i, QPointF *out) const { return QScriptValueToPointF(m_args.at(i), *out) && isDrawable(*out); }
    QScriptImage *image(int i) const { return scriptargs::objectOf<QScriptImage>(m_args.at(i)); }

    // QRect(x, y, w, h) of the integer arguments from first on.
    bool intRect(int first, QRect *out) const
    {
        // The integers must first pass scriptargs::intRect; the resulting rectangle is then
        // checked against the 1e9 bound as reals.
        return scriptargs::intRect(toInt(first), toInt(first + 1), toInt(first + 2), toInt(first + 3), out)
            && isDrawable(QRectF(*out));
    }
    // QRectF(x, y, w, h) of the integer arguments from first on.
    bool realOfInts(int first, QRectF *out) const
    {
        *out = QRectF(toInt(first), toInt(first + 1), toInt(first + 2), toInt(first + 3));
        // Unlike intRect, this only checks the drawable bound; for example (10, 20, -5, 30) gives
        // a QRectF of width -5.
        return isDrawable(*out);
    }

private:
    QScriptValueList m_args;
};

int alignment(const QString &flags)
{
    // Converts the flag text to the int that the flag-taking drawText and boundingRect overloads
    // expect.
    return int(strToAlignment(flags));
}

} // namespace

void QScriptPainter::drawArcForm(ArcKind kind)
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF r;
    int start = 0;
    int span = 0;
    // Start and span are ToInt32 and are not checked; Qt reads them in sixteenths of a degree, so
    // a quarter turn is 90 * 16 = 1440.
    if (c.fits("onn")) {
        if (!c.rect(0, &r))
            return;
        start = c.toInt(1);
        span = c.toInt(2);
    } else if (c.fits("nnnnnn")) {
        // In the six-number form, the first four integers make a real rectangle and the last two
        // give start and span.
        if (!c.realOfInts(0, &r))
            return;
        start = c.toInt(4);
        span = c.toInt(5);
    } else {
        return;
    }
    switch (kind) {
    case ArcKind::Arc:
        m_painter->drawArc(r, start, span);
        break;
    case ArcKind::Chord:
        m_painter->drawChord(r, start, span);
        break;
    case ArcKind::Pie:
        m_painter->drawPie(r, start, span);
        break;
    }
}

void QScriptPainter::drawArc()
{
    drawArcForm(ArcKind::Arc);
}

void QScriptPainter::drawChord()
{
    drawArcForm(ArcKind::Chord);
}

void QScriptPainter::drawPie()
{
    drawArcForm(ArcKind::Pie);
}

void QScriptPainter::drawEllipse()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF r;
    QPointF centre;
    qreal rx = 0;
    qreal ry = 0;
    QRect ir;
    if (c.fits("o")) {
        if (c.rect(0, &r))
            m_painter->drawEllipse(r);
    } else if (c.fits("onn")) {
        // The centre and radii become the bounding box: centre (50, 40) with rx 10 and ry 5 gives
        // QRectF(40, 35, 20, 10). The box is checked again because 2 * rx can exceed 1e9.
        if (c.point(0, &centre) && c.real(1, &rx) && c.real(2, &ry)) {
            r = QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
            if (isDrawable(r))
                m_painter->drawEllipse(r);
        }
    } else if (c.fits("nnnn")) {
        if (c.intRect(0, &ir))
            m_painter->drawEllipse(ir);
    }
}

void QScriptPainter::drawPoint()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QPointF p;
    if (c.fits("o")) {
        if (c.point(0, &p))
            m_painter->drawPoint(p);
    } else if (c.fits("nn")) {
        // The integer point is still checked, because a ToInt32 result can exceed 1e9.
        const QPoint ip(c.toInt(0), c.toInt(1));
        if (isDrawable(QPointF(ip)))
            m_painter->drawPoint(ip);
    }
}

void QScriptPainter::drawLine()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QPointF p1;
    QPointF p2;
    if (c.fits("oo")) {
        if (c.point(0, &p1) && c.point(1, &p2))
            m_painter->drawLine(QLineF(p1, p2));
    } else if (c.fits("nnnn")) {
        const QLine line(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3));
        // Each endpoint is checked on its own.
        if (isDrawable(QPointF(line.p1())) && isDrawable(QPointF(line.p2())))
            m_painter->drawLine(line);
    }
}

void QScriptPainter::drawRect()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF r;
    QRect ir;
    if (c.fits("o")) {
        if (c.rect(0, &r))
            m_painter->drawRect(r);
    } else if (c.fits("nnnn")) {
        if (c.intRect(0, &ir))
            m_painter->drawRect(ir);
    }
}

void QScriptPainter::drawRoundedRect()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF r;
    qreal xr = 0;
    qreal yr = 0;
    if (c.fits("onn")) {
        // Qt::AbsoluteSize makes the radii pixel lengths rather than percentages of the rectangle.
        if (c.rect(0, &r) && c.real(1, &xr) && c.real(2, &yr))
            m_painter->drawRoundedRect(r, xr, yr, Qt::AbsoluteSize);
    } else if (c.fits("nnnnnn")) {
        if (c.realOfInts(0, &r) && c.real(4, &xr) && c.real(5, &yr))
            m_painter->drawRoundedRect(r, xr, yr, Qt::AbsoluteSize);
    }
}

void QScriptPainter::drawText()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF r;
    QPointF p;
    QRect ir;
    if (c.fits("os")) {
        // An object that converts as a rectangle has its text laid out inside it; otherwise, one
        // that converts as a point starts the text's baseline there; an object that converts as
        // neither draws nothing.
        if (c.rect(0, &r))
            m_painter->drawText(r, c.text(1), QTextOption());
        else if (c.point(0, &p))
            m_painter->drawText(p, c.text(1));
    } else if (c.fits("oss")) {
        if (c.rect(0, &r))
            m_painter->drawText(r, alignment(c.text(1)), c.text(2));
    } else if (c.fits("nns")) {
        // (x, y, text) places the text's baseline at integer coordinates.
        p = QPointF(c.toInt(0), c.toInt(1));
        if (isDrawable(p))
            m_painter->drawText(p, c.text(2));
    } else if (c.fits("nnnnss")) {
        if (c.intRect(0, &ir))
            m_painter->drawText(ir, alignment(c.text(4)), c.text(5));
    }
}

void QScriptPainter::fillRect()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF r;
    QRect ir;
    QBrush fill;
    bool isColor = false;
    if (c.fits("oo")) {
        // QScriptValueToFill reports whether the value was a colour, so a colour uses fillRect's
        // colour overload rather than a brush.
        if (!c.rect(0, &r) || !QScriptValueToFill(c.at(1), &fill, &isColor))
            return;
        if (isColor)
            m_painter->fillRect(r, fill.color());
        else
            m_painter->fillRect(r, fill);
    } else if (c.fits("os")) {
        // A string names a brush style, giving a QBrush of that style in Qt's default black.
        if (c.rect(0, &r))
            m_painter->fillRect(r, QBrush(strToBrushStyle(c.text(1))));
    } else if (c.fits("nnnno")) {
        if (!c.intRect(0, &ir) || !QScriptValueToFill(c.at(4), &fill, &isColor))
            return;
        if (isColor)
            m_painter->fillRect(ir, fill.color());
        else
            m_painter->fillRect(ir, fill);
    } else if (c.fits("nnnns")) {
        // Unlike the integer colour-or-brush form, this one passes a QRectF built by realOfInts.
        if (c.realOfInts(0, &r))
            m_painter->fillRect(r, QBrush(strToBrushStyle(c.text(4))));
    }
}

void QScriptPainter::drawImage()
{
    if (!painting())
        return;
    const Call c(m_engine);
    QRectF target;
    QRectF source;
    QPointF at;
    const QScriptImage *image = nullptr;
    // The image sits second in the object forms and third in the seven-argument form; kinds are
    // tested before the image is looked up.
    if (c.fits("oo") || c.fits("ooo"))
        image = c.image(1);
    else if (c.fits("nnonnnn"))
        image = c.image(2);
    if (!image)
        return;
    // Drawing the image being painted reads the pixels being written.
    const QImage pixels = image == m_image.data() ? image->QImage::copy() : QImage(*image);
    if (c.fits("oo")) {
        // A target rectangle stretches the whole image to fill it; a point draws the image at its
        // own size.
        if (c.rect(0, &target))
            m_painter->drawImage(target, pixels, QRectF(0, 0, pixels.width(), pixels.height()));
        else if (c.point(0, &at))
            m_painter->drawImage(at, pixels);
    } else if (c.fits("ooo")) {
        // The source rectangle is required; if it does not convert, nothing is drawn, whatever the
        // target is.
        if (!c.rect(2, &source))
            return;
        // With a point target, width and height of -1 make Qt take the source's size, so the
        // chosen part is drawn unscaled at the point.
        if (c.rect(0, &target))
            m_painter->drawImage(target, pixels, source);
        else if (c.point(0, &at))
            m_painter->drawImage(QRectF(at.x(), at.y(), -1, -1), pixels, source);
    } else {
        // Only the seven-argument form reaches this branch, because any other call has already
        // returned when no image was found.
        at = QPointF(c.toInt(0), c.toInt(1));
        const int sx = c.toInt(3);
        const int sy = c.toInt(4);
        const int sw = c.toInt(5);
        const int sh = c.toInt(6);
        source = QRectF(sx, sy, sw, sh);
        if (!isDrawable(at) || !isDrawable(source))
            return;
        // A source of (0, 0, -1, -1) means the whole image and goes to the point overload; any
        // other source, such as (4, 4, 8, 8), draws that part unscaled at (x, y).
        if (sx == 0 && sy == 0 && sw == -1 && sh == -1)
            m_painter->drawImage(at, pixels);
        else
            m_painter->drawImage(QRectF(at.x(), at.y(), -1, -1), pixels, source);
    }
}

QScriptValue QScriptPainter::boundingRect()
{
    // Measuring needs only the QPainter, not the widget; with no QPainter the answer is null.
    if (!usable(false))
        return QScriptValue::NullValue;
    const Call c(m_engine);
    QRectF r;
    QRect ir;
    QRectF result;
    if (c.fits("oss")) {
        if (!c.rect(0, &r))
            return QScriptValue::NullValue;
        // Qt measures by a text draw, which an inactive painter refuses.
        if (m_painter->isActive())
            result = m_painter->boundingRect(r, alignment(c.text(1)), c.text(2));
    } else if (c.fits("nnnnss")) {
        if (!c.intRect(0, &ir))
            return QScriptValue::NullValue;
        if (m_painter->isActive())
            result = QRectF(m_painter->boundingRect(ir, alignment(c.text(4)), c.text(5)));
    } else {
        return QScriptValue::NullValue;
    }
    // A fitting form on an inactive painter answers an empty rectangle; null is returned only for
    // calls that fit no form or do not convert.
    return scriptargs::wrap(m_engine, new QScriptRectF(m_engine, result));
}
