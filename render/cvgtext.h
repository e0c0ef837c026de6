// The text of one page item or preview record: a string, a font file, a size
// in points, an alignment and a colour, built into glyph runs on the loading
// thread (create), wrapped into lines for a rectangle and drawn as textured
// quads on the drawing thread (render), and given back by release.
//
// Threads: setters run on the GUI thread; create and release on the loading
// thread; render on the drawing thread. The lock guards the inputs, the font,
// the runs, the lines and the flags between them; FreeType work and GL calls
// run outside it.
#ifndef CVGTEXT_H
#define CVGTEXT_H

#include "cvgfont.h"
#include "cvgtextline.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QString>

class CVGGL;
class CVGStorage;

class CVGText
{
public:
    explicit CVGText(CVGGL *gl);
    virtual ~CVGText();
    CVGText(const CVGText &) = delete;
    CVGText &operator=(const CVGText &) = delete;

    void setText(const QString &text);
    // `path` is virtual or plain; without a storage it is used as given (and
    // the text has no web-cache copy).
    void setFontFile(const QString &path, CVGStorage *storage);
    void setFontSize(int size);
    void setAlign(int align);
    void setColor(const QColor &color);
    void setVector(bool vector);

    // Builds the glyph runs; false when the font file or size is missing or
    // the font cannot be opened.
    bool create();
    // Wraps the runs into `rect`'s width and height (points) when due.
    bool update(const QRectF &rect);
    // Draws the text into `rect` (millimetres, centred on the origin) with the
    // modelview in the owner's units (`scale` per millimetre, y down), blending
    // on, no program bound, a context sharing the glyphs' current.
    void render(const QRectF &rect, double scale, double r, double g, double b, double alpha);
    void release();

    // Snapshots for tests and callers, taken under the lock.
    QList<CVGTextLine> lines();
    QList<CVGTextLine> runs();
    CVGFont layoutFont();
    bool isDirty();
    bool isReady();
    bool isBuilt();

    QString fontFile;
    QString fontFileEncoded;
    QString fontCacheFile;
    bool fromCache = false;   // written by the owner before create
    int fontSize = 0;         // points
    QString sourceText;
    int align = Qt::AlignLeft;
    QColor color = Qt::black;
    bool vector = false;

private:
    QList<CVGTextLine> wrap(const QList<CVGTextLine> &runs, const CVGFont &font, double w, double h) const;

    QMutex m_lock;
    CVGGL *m_gl;
    CVGFont m_font;
    CVGFont m_layoutFont;
    QList<CVGTextLine> m_runs;
    QList<CVGTextLine> m_lines;
    // Drawing state: millimetres in, points laid out, owner units drawn.
    QRectF m_lastRect;
    QRectF m_pointRect;
    QRectF m_layoutRect;
    double m_ownerScale = 1.0;
    double m_pointsToUnits = 25.4 / 72.0;
    QPointF m_origin;
    bool m_empty = true;
    bool m_ready = false;
    bool m_dirty = false;
    bool m_relayout = false;
    bool m_built = false;
    quint64 m_generation = 0;  // bumped by create and release: a late wrap is dropped
};

#endif // CVGTEXT_H
