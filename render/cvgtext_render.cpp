// CVGText: drawing on the drawing thread, and release.
#include "cvgtext.h"

#include "cvgcachedchar.h"
#include "vglock_p.h"

#include <qopengl.h>

#include <cmath>

namespace {

// 72 points per inch over 25.4 mm per inch gives about 2.835 points per millimetre.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// Equal when the difference is at most 1e-12 of the smaller magnitude.
bool fuzzyEqual(double a, double b)
{
    // Against zero the tolerance is zero, so the first render, with an empty m_lastRect, always
    // sees a change.
    return std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a), std::fabs(b));
}

} // namespace

void CVGText::render(const QRectF &rect, double scale, double r, double g, double b, double alpha)
{
    QList<CVGTextLine> lines;
    CVGFont font;
    QColor textColor;
    int textAlign = Qt::AlignLeft;
    bool relayout = false;
    {
        VGMutexLocker lock(&m_lock);
        if (m_empty)
            return;
        // Only the size is compared, not the position, because the text is laid out centred on the
        // origin.
        if (!fuzzyEqual(rect.width(), m_lastRect.width()) || !fuzzyEqual(rect.height(), m_lastRect.height()))
            m_relayout = true;
        relayout = m_relayout;
        if (relayout) {
            m_lastRect = rect;
            // A 100 × 50 mm rectangle becomes 283.46 × 141.73 points, with its origin at (−141.73,
            // −70.87) so that the centre of the point rectangle lands on the owner's origin.
            m_pointRect = QRectF(0, 0, rect.width() * kPointsPerMillimetre, rect.height() * kPointsPerMillimetre);
            m_layoutRect = m_pointRect.adjusted(0, 0, 0, 0);
            m_origin = QPointF(-m_pointRect.width() / 2, -m_pointRect.height() / 2);
        }
        if (!fuzzyEqual(scale, m_ownerScale)) {
            m_ownerScale = scale;
            // With scale 1 (one unit per millimetre), one point is about 0.353 units.
            m_pointsToUnits = scale / kPointsPerMillimetre;
        }
    }
    if (relayout)
        update(m_layoutRect);
    double layoutHeight = 0.0;
    double pointsToUnits = 1.0;
    QPointF origin;
    {
        VGMutexLocker lock(&m_lock);
        // A copy: a release on the loading thread may empty the lines meanwhile;
        // the font copy keeps the glyphs' face alive while they are drawn.
        lines = m_lines;
        font = m_layoutFont;
        textColor = color;
        textAlign = align;
        layoutHeight = m_layoutRect.height();
        pointsToUnits = m_pointsToUnits;
        origin = m_origin;
    }

    glPushMatrix();
    // The scale is set before the translation, so the origin is given in points; a glyph at point
    // (0, 0) lands at origin × pointsToUnits.
    glScalef(GLfloat(pointsToUnits), GLfloat(pointsToUnits), 1.0f);
    glTranslatef(GLfloat(origin.x()), GLfloat(origin.y()), 0.0f);
    // The caller's r, g and b tint the text colour, and the caller's alpha replaces the colour's
    // own alpha.
    glColor4f(GLfloat(textColor.redF() * r), GLfloat(textColor.greenF() * g), GLfloat(textColor.blueF() * b),
              GLfloat(alpha));
    const double lineHeight = font.ascent + font.descent;
    double lineOffset = 0.0;
    for (const CVGTextLine &line : qAsConst(lines)) {
        // Quads sit at their unwrapped pen positions, and subtracting startX moves each line's
        // first glyph to x = 0. Right alignment then adds rightOffset: with rightOffset 40, that
        // glyph lands at 40.
        double shift = line.startX;
        if (textAlign == Qt::AlignRight)
            shift -= line.rightOffset;
        else if (textAlign == Qt::AlignCenter)
            shift -= line.centreOffset;
        for (const CVGTextChar &rec : line.records) {
            const double boxHeight = rec.box.height();
            if (boxHeight <= 0.0 || !rec.glyph)
                continue;
            // How far the glyph reaches below the rectangle; the part below is cut.
            double c = rec.box.y() + lineOffset + boxHeight - layoutHeight;
            double f = 1.0;
            // With layoutHeight 100, a glyph box at y 90 that is 20 high gives c = 10 and f = 0.5.
            // The bottom vertices move up by 10, and the texture's bottom coordinate shrinks by
            // the same half.
            if (c < 0.0)
                c = 0.0;
            else
                f = 1.0 - c / boxHeight;
            if (f <= 0.0)
                continue;  // wholly below the rectangle
            // A glyph whose texture fails to bind is skipped alone, and the rest of the line is
            // still drawn.
            if (!rec.glyph->bind(GL_TEXTURE0))
                continue;
            const QPointF *q = rec.quad;
            const QPointF *t = rec.texCoord;
            glBegin(GL_QUADS);
            glTexCoord2f(GLfloat(t[0].x()), GLfloat(t[0].y() * f));
            glVertex2f(GLfloat(q[0].x() - shift), GLfloat(q[0].y() - c));
            glTexCoord2f(GLfloat(t[1].x()), GLfloat(t[1].y()));
            glVertex2f(GLfloat(q[1].x() - shift), GLfloat(q[1].y()));
            glTexCoord2f(GLfloat(t[2].x()), GLfloat(t[2].y()));
            glVertex2f(GLfloat(q[2].x() - shift), GLfloat(q[2].y()));
            glTexCoord2f(GLfloat(t[3].x()), GLfloat(t[3].y() * f));
            glVertex2f(GLfloat(q[3].x() - shift), GLfloat(q[3].y() - c));
            glEnd();
        }
        // Each line is drawn one line height lower, and lineOffset keeps the same sum for the clip
        // test.
        glTranslatef(0.0f, GLfloat(lineHeight), 0.0f);
        lineOffset += lineHeight;
    }
    glPopMatrix();
}

void CVGText::release()
{
    VGMutexLocker lock(&m_lock);
    if (!m_built)
        return;
    m_font = CVGFont();
    m_layoutFont = CVGFont();
    m_runs.clear();
    m_lines.clear();
    // A non-empty text is marked dirty so that the next create rebuilds it; the inputs and m_ready
    // are kept.
    m_dirty = !m_empty;
    m_built = false;
    ++m_generation;
}
