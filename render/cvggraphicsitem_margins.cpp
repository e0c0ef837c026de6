// CVGGraphicsItem: page margins (sides), the margin field and the guide
// lines, from formulas evaluated by the storage's page-formula calculator.
// GUI thread (the calculator is a script engine of the GUI thread).
#include "cvggraphicsitem.h"

#include "storage/cvcalculator.h"
#include "storage/cvgstorage.h"

#include <cmath>

bool CVGGraphicsItem::evaluateFormula(const QString &formula, double *value)
{
    *value = 0.0;
    if (!storage || !storage->calculator())
        return false;
    CVCalculator *calculator = storage->calculator();
    calculator->setPageWidth(rect.width());
    calculator->setPageHeight(rect.height());
    bool ok = false;
    const double v = calculator->calculate(formula).toDouble(&ok);
    if (!ok)
        return true;  // not a number: 0
    if (!std::isfinite(v))
        return false;  // "1/0", NaN: no value
    *value = v;
    return true;
}

void CVGGraphicsItem::setSide(int index, const QString &formula)
{
    side[index] = formula;
    double v = 0.0;
    // A result that is no finite number gives a margin of 0.
    if (!evaluateFormula(formula, &v))
        v = 0.0;
    sideValue[index] = v;
}

void CVGGraphicsItem::setSide1(const QString &formula)
{
    setSide(0, formula);
}

void CVGGraphicsItem::setSide2(const QString &formula)
{
    setSide(1, formula);
}

void CVGGraphicsItem::setSide3(const QString &formula)
{
    setSide(2, formula);
}

void CVGGraphicsItem::setSide4(const QString &formula)
{
    setSide(3, formula);
}

void CVGGraphicsItem::updateRedField()
{
    if (type != VGGI_PAGE)
        return;
    redField = QPainterPath();
    CVGGraphicsItem *spread = getParent() ? getParent()->getParent(VGGI_CONTAINER) : nullptr;
    bool first = false;
    if (spread) {
        const QList<QGraphicsItem *> pages = spread->childItems();
        first = !pages.isEmpty() && pages.first() == this;
    }
    const double top = sideValue[0];
    const double bottom = sideValue[2];
    const double left = first ? sideValue[3] : sideValue[1];
    const double right = first ? sideValue[1] : sideValue[3];
    const QRectF outer = rectBounding;
    const QRectF inner(outer.x() + left * scaleView, outer.y() + top * scaleView,
                       outer.width() - (left + right) * scaleView, outer.height() - (top + bottom) * scaleView);
    // Odd-even fill covers the band between the two.
    redField.addRect(outer);
    redField.addRect(inner);
}

void CVGGraphicsItem::setLines(bool vertical, const QString &text)
{
    QList<CVGGILine> &lines = vertical ? vLines : hLines;
    (vertical ? vLinesText : hLinesText) = text;
    lines.clear();
    if (text.isEmpty())
        return;
    const QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList pieces = entry.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            continue;
        double position = 0.0;
        if (!evaluateFormula(pieces.at(0), &position))
            continue;  // an infinite or NaN position draws nowhere
        bool ok = false;
        uint rgb = pieces.at(1).trimmed().toUInt(&ok, 16);
        if (!ok)
            rgb = 0;
        CVGGILine line;
        line.color = QColor(QRgb(rgb & 0xFFFFFFu));
        line.position = position;
        lines.append(line);
    }
}

void CVGGraphicsItem::setVLines(const QString &text)
{
    setLines(true, text);
}

void CVGGraphicsItem::setHLines(const QString &text)
{
    setLines(false, text);
}
