// CVGText: inputs and building the glyph runs on the loading thread.
#include "cvgtext.h"

#include "cvgcachedchar.h"
#include "cvgcachedfont.h"
#include "vglock_p.h"

#include "storage/cvgstorage.h"

CVGText::CVGText(CVGGL *gl)
    : m_gl(gl)
{
}

CVGText::~CVGText() = default;

void CVGText::setText(const QString &text)
{
    VGMutexLocker lock(&m_lock);
    sourceText = text;
    // The text is marked dirty even when unchanged, and m_empty makes create and render return at
    // once.
    m_empty = text.isEmpty();
    m_dirty = true;
}

void CVGText::setFontFile(const QString &path, CVGStorage *storage)
{
    // An empty path is ignored, so the previous font stays.
    if (path.isEmpty())
        return;
    // The storage has locks of its own: ask it before taking ours.
    const QString decoded = storage ? storage->pathDecode(path) : path;
    {
        VGMutexLocker lock(&m_lock);
        // The comparison uses the decoded path, so a virtual spelling and a plain spelling of the
        // same file count as one font.
        if (decoded == fontFile)
            return;
    }
    const QString encoded = storage ? storage->pathEncode(decoded) : decoded;
    const QString cache = storage ? storage->getWebCasheName(encoded) : QString();
    VGMutexLocker lock(&m_lock);
    fontFile = decoded;
    fontFileEncoded = encoded;
    fontCacheFile = cache;
    m_dirty = true;
    if (!m_ready)
        m_ready = fontSize != 0 && !fontFile.isEmpty();
}

void CVGText::setFontSize(int size)
{
    VGMutexLocker lock(&m_lock);
    // Zero, negative and unchanged sizes are ignored.
    if (size <= 0 || size == fontSize)
        return;
    fontSize = size;
    m_dirty = true;
    if (!m_ready)
        m_ready = !fontFile.isEmpty();
}

void CVGText::setAlign(int align_)
{
    VGMutexLocker lock(&m_lock);
    // Alignment and colour do not mark the text dirty, because render reads both on every frame.
    align = align_;
}

void CVGText::setColor(const QColor &color_)
{
    VGMutexLocker lock(&m_lock);
    color = color_;
}

void CVGText::setVector(bool vector_)
{
    VGMutexLocker lock(&m_lock);
    vector = vector_;
}

bool CVGText::create()
{
    QString text;
    QString path;
    int size = 0;
    {
        VGMutexLocker lock(&m_lock);
        // Nothing to build counts as success. A dirty text with no file or size returns false and
        // stays dirty, so a later create tries again.
        if (!m_dirty || m_empty)
            return true;
        if (!m_ready)
            return false;
        // The flag is cleared before the build, so a setter that runs during the build marks the
        // text dirty again for the next create.
        m_dirty = false;
        text = sourceText;
        path = fromCache ? fontCacheFile : fontFile;
        size = fontSize;
    }

    CVGFont font(m_gl, path, size);
    if (font.invalid)
        return false;

    QList<CVGTextLine> runs;
    CVGTextLine current;
    int lastKind = CVGTextLine::Word;
    bool first = true;
    bool afterHyphen = false;
    double penX = 0.0;
    // The pen walks the whole text as one unwrapped line, with the first baseline one ascent below
    // the top.
    double penY = font.ascent;
    for (int i = 0; i < text.size(); ++i) {
        uint c = text.at(i).unicode();
        // A surrogate pair is one character.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        CVGCachedChar *glyph = font.face->getChar(c);
        if (!glyph)
            continue;
        // Characters the font cannot map are dropped. Glyph-less whitespace is kept so that its
        // advance and break class still count.
        if (glyph->noGlyph && !QChar::isSpace(c))
            continue;

        CVGTextChar record(c);
        record.glyph = glyph;
        record.advanceX = glyph->advanceX * font.scale;
        record.advanceY = glyph->advanceY * font.scale;
        record.bearingX = glyph->bearingX * font.scale;
        record.bearingY = glyph->bearingY * font.scale;
        record.width = glyph->width * font.scale;
        record.height = glyph->height * font.scale;
        // place reads the scaled metrics set just above, so it has to come after them.
        record.place(penX, penY, glyph->uExtent, glyph->vExtent);

        bool newRun = false;
        int kind = CVGTextLine::Word;
        // For "ab-cd e" this gives the runs "ab-", "cd", " " and "e". The hyphen joins its word,
        // the letter after it opens a new run, and a second hyphen in a row starts a Hyphen run of
        // its own.
        switch (record.breakClass) {
        case 3:
            newRun = true;
            kind = CVGTextLine::Newline;
            afterHyphen = false;
            break;
        case 1:
            // Consecutive spaces share one Space run, while each newline is always a run of its
            // own.
            newRun = lastKind != CVGTextLine::Space;
            kind = CVGTextLine::Space;
            afterHyphen = false;
            break;
        case 2:
            // A hyphen right after a word ends that word's run.
            if (lastKind != CVGTextLine::Word || afterHyphen) {
                newRun = true;
                kind = CVGTextLine::Hyphen;
            } else {
                newRun = first;
            }
            afterHyphen = true;
            break;
        default:
            newRun = first || afterHyphen || lastKind != CVGTextLine::Word;
            afterHyphen = false;
            break;
        }
        if (newRun) {
            // The empty run that exists before the first character is never stored.
            if (!current.records.isEmpty()) {
                // Spaces before a newline are dropped.
                if (current.kind == CVGTextLine::Newline && !runs.isEmpty()
                    && runs.last().kind == CVGTextLine::Space)
                    runs.removeLast();
                runs.append(current);
            }
            current.clear();
            current.kind = kind;
        }
        lastKind = kind;
        first = false;
        current << record;
        penX += record.advanceX;
        penY += record.advanceY;
    }
    // The last run is appended unconditionally, so after a build runs is never empty; if every
    // character was skipped, it holds one empty Word run.
    runs.append(current);

    // m_relayout makes the next update rewrap the new runs, and the generation bump makes any wrap
    // begun on the old runs discard its result.
    VGMutexLocker lock(&m_lock);
    m_font = font;
    m_runs = runs;
    m_relayout = true;
    m_built = true;
    ++m_generation;
    return true;
}

QList<CVGTextLine> CVGText::lines()
{
    // Each snapshot is a copy taken under the lock, so it stays usable while the other threads
    // change the originals.
    VGMutexLocker lock(&m_lock);
    return m_lines;
}

QList<CVGTextLine> CVGText::runs()
{
    VGMutexLocker lock(&m_lock);
    return m_runs;
}

CVGFont CVGText::layoutFont()
{
    VGMutexLocker lock(&m_lock);
    return m_layoutFont;
}

bool CVGText::isDirty()
{
    VGMutexLocker lock(&m_lock);
    return m_dirty;
}

bool CVGText::isReady()
{
    VGMutexLocker lock(&m_lock);
    return m_ready;
}

bool CVGText::isBuilt()
{
    VGMutexLocker lock(&m_lock);
    return m_built;
}
