// CVGText: wrapping the glyph runs into lines that fit a rectangle.
#include "cvgtext.h"
#include "vglock_p.h"

bool CVGText::update(const QRectF &rect)
{
    QList<CVGTextLine> runs;
    CVGFont font;
    quint64 generation = 0;
    {
        VGMutexLocker lock(&m_lock);
        // Only a build or a size change in render asks for a wrap; otherwise there is nothing to
        // do, which still counts as success.
        if (!m_relayout)
            return true;
        m_relayout = false;
        // m_layoutFont records the font these runs were wrapped with, so render draws lines with
        // the metrics they were laid out by.
        m_layoutFont = m_font;
        font = m_font;
        runs = m_runs;
        generation = m_generation;
    }
    const QList<CVGTextLine> lines = wrap(runs, font, rect.width(), rect.height());
    VGMutexLocker lock(&m_lock);
    // A release or rebuild meanwhile makes this wrap stale.
    if (generation == m_generation)
        m_lines = lines;
    return true;
}

// Lays the runs out left to right and holds spaces back until a word follows, so trailing spaces
// never reach a line. A run that does not fit sets breakPending, which ends the line, and the run
// is then taken again at the start of the next line. A word wider than the whole width is split
// between its glyphs. Lines stop once the next one would not fit into h.
QList<CVGTextLine> CVGText::wrap(const QList<CVGTextLine> &runs, const CVGFont &font, double w, double h) const
{
    QList<CVGTextLine> lines;
    const double a = font.ascent;
    const double d = font.descent;
    CVGTextLine line;
    CVGTextLine spaces;
    double x = 0.0;
    double y = 0.0;
    bool breakPending = false;

    // False when the line would start below the rectangle: the layout ends.
    auto finishLine = [&]() {
        // y becomes the line's bottom and y − d its baseline. With a = 10, d = 3, h = 25 and
        // ascent 10, the tops are 0 and 13, and the third line (top 26) ends the layout.
        y += a + d;
        if (y - d - line.ascent > h)
            return false;
        // The width includes the last overhang. With w = 100, width 60 and overhang 2,
        // centreOffset is 19 and rightOffset is 38.
        line.centreOffset = w / 2 - (line.width + line.overhang) / 2;
        line.rightOffset = w - (line.width + line.overhang);
        lines.append(line);
        line.clear();
        return true;
    };

    int i = 0;
    while (i < runs.size()) {
        const CVGTextLine &run = runs.at(i);
        if (run.kind == CVGTextLine::Newline || breakPending) {
            if (!finishLine())
                return lines;
            spaces.clear();
            x = 0.0;
            breakPending = false;
            // A Space or Newline run at a break is dropped, so no line begins with spaces; a word
            // is placed on the new line in the same pass.
            if (run.kind == CVGTextLine::Space || run.kind == CVGTextLine::Newline) {
                ++i;
                continue;
            }
        }
        // The fit test counts the run's overhang, but x advances by its width only; held-back
        // spaces still count toward x.
        if (x + run.width + run.overhang <= w) {
            if (run.kind == CVGTextLine::Space) {
                spaces << run;
            } else {
                line << spaces;
                spaces.clear();
                line << run;
            }
            x += run.width;
            ++i;
            continue;
        }
        if (!line.records.isEmpty() || !spaces.records.isEmpty()) {
            breakPending = true;  // the run starts the next line: taken again
            continue;
        }
        // A space run too wide for an empty line is skipped, and the break it sets still ends the
        // line.
        if (run.kind == CVGTextLine::Space) {
            breakPending = true;
            ++i;
            continue;
        }
        // A word wider than a whole line breaks between glyphs.
        x = 0.0;
        for (const CVGTextChar &g : run.records) {
            // o is this glyph's overhang. A glyph that does not fit ends the non-empty line and
            // starts the next one at x = its advance, so a glyph wider than w still gets a line of
            // its own.
            const double o = g.bearingX + g.width - g.advanceX;
            if (x + g.advanceX + o > w) {
                if (!line.records.isEmpty() && !finishLine())
                    return lines;
                x = g.advanceX;
            } else {
                x += g.advanceX;
            }
            line << g;
        }
        ++i;
    }
    // This last line's result is not needed, because nothing follows it.
    if (!line.records.isEmpty())
        finishLine();
    return lines;
}
