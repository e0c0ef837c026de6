// The process-wide font engine: FreeType faces opened once per font file and
// shared by every text, each character rendered once at 128 px into an alpha
// texture, and a one-second purge of the faces no text uses once the glyph
// images reach 1 MiB.
//
// Threads: faces and glyphs are made by the threads that build texts (page
// loader, preview engine); glyphs are bound by the thread whose context is
// current; the purge runs on the thread that made the engine (GUI). The cache
// lock covers a lookup together with the use-count raise, so a face is never
// purged between the two.
#ifndef CVGFONTENGINE_H
#define CVGFONTENGINE_H

#include "cvgfetimer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <map>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

class CVGCachedFont;
class CVGGL;

class CVGFontEngine
{
public:
    CVGFontEngine();
    virtual ~CVGFontEngine();
    CVGFontEngine(const CVGFontEngine &) = delete;
    CVGFontEngine &operator=(const CVGFontEngine &) = delete;

    // The face of a font file, opened on first request; null when it cannot
    // be read or is not a font. `gl` gives the face its texture flags; later
    // requests share the face whatever wrapper they name.
    CVGCachedFont *getCachedFont(CVGGL *gl, const QString &path);
    // As getCachedFont, with the face's use count raised under the cache lock.
    CVGCachedFont *acquireCachedFont(CVGGL *gl, const QString &path);

    // The purge: with the glyph images at 1 MiB or more, deletes every face
    // no handle uses. Glyph textures are deleted with a context of this thread
    // current; a face holding textures stays while there is none.
    void timerEvent();

    static QByteArray cacheKey(const QString &path);
    bool isReady() const { return m_ready; }
    quint32 glyphBytes() const { return m_glyphBytes.load(); }
    int cachedFaces();

    // Glyph images are counted as they are made and taken off as they go.
    void addGlyphBytes(quint32 bytes) { m_glyphBytes += bytes; }
    void removeGlyphBytes(quint32 bytes) { m_glyphBytes -= bytes; }

    static constexpr quint32 kPurgeThreshold = 0x100000;

private:
    CVGCachedFont *lookup(CVGGL *gl, const QString &path);

    QMutex m_cacheLock;
    CVGFETimer m_timer;
    FT_Library m_library = nullptr;
    std::map<QByteArray, std::unique_ptr<CVGCachedFont>> m_cache;
    bool m_ready = false;
    std::atomic<quint32> m_glyphBytes{0};
};

// The one engine: null before createFontEngine and after releaseFontEngine.
// Made and released on the GUI thread while no text is being built.
extern CVGFontEngine *fontEngine;
void createFontEngine();
void releaseFontEngine();

#endif // CVGFONTENGINE_H
