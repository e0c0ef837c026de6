// Flag sets: alignment, window states, render hints ("+" sets), window flags
// (type ":" hints) and the font style strategy (strategy "+" one flag).
#include "enumnames.h"

#include "enumnames_tables_p.h"

#include <QStringList>

using namespace enumnames;

namespace {

QString withoutBlanks(const QString &text)
{
    // Only the space character goes; a tab or a newline stays inside a piece, which then matches
    // no row.
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    return compact;
}

QStringList piecesOf(const QString &text, QChar separator)
{
    // Empty parts are skipped, so "a++b" and "a+b+" split like "a+b".
    return text.split(separator, Qt::SkipEmptyParts);
}

template <typename E, std::size_t N>
QFlags<E> readSet(const Row<E> (&rows)[N], const QString &text, E (*single)(const QString &))
{
    const QString compact = withoutBlanks(text);
    const QStringList pieces = piecesOf(compact, QLatin1Char('+'));
    // Example: "" or "+" leaves no pieces, and compact ("" or "+") goes to the single converter
    // whole, giving its default, AlignLeft for alignments.
    if (pieces.isEmpty())
        return single(compact);
    // A single name also goes through the single converter, so an unknown one gives that
    // converter's default and not an empty set.
    if (pieces.size() == 1)
        return single(pieces.first());
    QFlags<E> result;
    for (const QString &piece : pieces) {
        // The first row with the piece's name decides; a Removed row matches but adds nothing, and
        // a piece without a row adds nothing.
        for (const Row<E> &row : rows) {
            if (piece == QLatin1String(row.name)) {
                if (row.kind != Removed)
                    result |= row.value;
                break;
            }
        }
    }
    return result;
}

// Names whose flags are all set, in table order; rows of no flag (the empty
// window state) are never written.
template <typename E, std::size_t N>
QStringList setNames(const Row<E> (&rows)[N], QFlags<E> value)
{
    QStringList names;
    for (const Row<E> &row : rows) {
        const QFlags<E> flags(row.value);
        // A row of value 0 is never written, and a row of several bits is written only when all of
        // its bits are set; rows of any kind other than Written are skipped.
        if (row.kind == Written && flags != QFlags<E>() && (value & flags) == flags)
            names << QLatin1String(row.name);
    }
    return names;
}

} // namespace

Qt::Alignment strToAlignment(const QString &value)
{
    return readSet(kAlignmentFlags, value, strToAlignmentFlag);
}

QString alignmentToStr(Qt::Alignment value)
{
    return setNames(kAlignmentFlags, value).join(QLatin1Char('+'));
}

Qt::WindowStates strToWindowStates(const QString &value)
{
    return readSet(kWindowStates, value, strToWindowState);
}

QString windowStatesToStr(Qt::WindowStates value)
{
    return setNames(kWindowStates, value).join(QLatin1Char('+'));
}

QPainter::RenderHints strToQPainterRenderHints(const QString &value)
{
    return readSet(kRenderHints, value, strToQPainterRenderHint);
}

QString QPainterRenderHintsToStr(QPainter::RenderHints value)
{
    return setNames(kRenderHints, value).join(QLatin1Char('+'));
}

Qt::WindowFlags strToWindowFlags(const QString &value)
{
    const QString compact = withoutBlanks(value);
    const QStringList parts = piecesOf(compact, QLatin1Char(':'));
    QString typeText;
    QStringList hintTexts;
    if (parts.isEmpty()) {
        // compact has no spaces, so here it is "" or made only of ':', and it goes whole to
        // strToWindowType.
        typeText = compact.trimmed();
    } else if (parts.size() == 1) {
        // One piece is both the type and the only hint.
        typeText = parts.first();
        // Example: "Dialog" gives type Dialog, and looking up "Dialog" among the hints falls back
        // to Widget, which adds nothing; "FramelessWindowHint" gives type Widget plus that hint.
        hintTexts << parts.first();
    } else {
        typeText = parts.at(0);
        // Any part after a second ':' is ignored.
        hintTexts = piecesOf(parts.at(1), QLatin1Char('+'));
    }
    Qt::WindowFlags flags(strToWindowType(typeText));
    for (const QString &hint : hintTexts)
        flags |= valueOf(kWindowHints, hint, Qt::Widget);
    return flags;
}

QString windowFlagsToStr(Qt::WindowFlags value)
{
    // The type is taken from the masked bits only, while hints are matched against the whole
    // value, each needing all of its bits.
    const auto type = static_cast<Qt::WindowType>(int(value & Qt::WindowType_Mask));
    const QString typeName = nameOf(kWindowTypes, type, "Widget");
    const QStringList hints = setNames(kWindowHints, value);
    if (hints.isEmpty())
        return typeName;
    return typeName + QLatin1Char(':') + hints.join(QLatin1Char('+'));
}

QFont::StyleStrategy strToQFontStyleStrategy(const QString &value)
{
    const QString compact = withoutBlanks(value);
    const QStringList pieces = piecesOf(compact, QLatin1Char('+'));
    // With no pieces the whole compact text ("" or only '+') is read as the strategy.
    QString strategyText = compact;
    int flag = 0;
    if (pieces.size() == 1) {
        strategyText = pieces.first();
    } else if (pieces.size() >= 2) {
        // The flag may be the first or the second piece; pieces after the second are ignored, and
        // when neither of the first two is a flag the whole text gives PreferDefault.
        if (const int first = strToQFontStyleStrategyFlag(pieces.at(0))) {
            flag = first;
            strategyText = pieces.at(1);
        } else if (const int second = strToQFontStyleStrategyFlag(pieces.at(1))) {
            flag = second;
            strategyText = pieces.at(0);
        } else {
            return QFont::PreferDefault;
        }
    }
    const int strategy = valueOf(kFontStyleStrategies, strategyText, QFont::PreferDefault);
    return static_cast<QFont::StyleStrategy>(strategy | flag);
}

QString QFontStyleStrategyToStr(QFont::StyleStrategy value)
{
    QString text = QStringLiteral("PreferDefault");
    for (const Row<QFont::StyleStrategy> &row : kFontStyleStrategies) {
        // Any shared bit is enough here, unlike setNames: the first strategy row sharing a bit
        // names the strategy, and at most one flag name is added, from the first flag row sharing
        // a bit.
        if (value & row.value) {
            text = QLatin1String(row.name);
            break;
        }
    }
    for (const Row<QFont::StyleStrategy> &row : kFontStyleStrategyFlags) {
        if (value & row.value)
            return text + QLatin1Char('+') + QLatin1String(row.name);
    }
    return text;
}
