/*
 * Keeps one CVGCachedFont per font path, keyed by a hash of the path, with one FreeType library
 * for all of them. Handles get faces through acquireCachedFont, which raises the use count under
 * the cache lock. A one-second timer purges unused faces once glyph bitmaps reach the threshold,
 * deleting their textures with a thread context current when any hold one.
 */
#include "cvgfontengine.h"

#include "cvgcachedfont.h"
#include "cvggl_p.h"
#include "renderlog.h"
#include "vglock_p.h"

#include <QCryptographicHash>
#include <QFile>

CVGFontEngine *fontEngine = nullptr;

void createFontEngine()
{
    if (!fontEngine)
        fontEngine = new CVGFontEngine;
}

void releaseFontEngine()
{
    delete fontEngine;
    fontEngine = nullptr;
}

// The override takes the QTimer's own ticks, so the purge runs in place of a timeout signal.
void CVGFETimer::timerEvent(QTimerEvent *)
{
    if (fontEngine)
        fontEngine->timerEvent();
}

CVGFontEngine::CVGFontEngine()
    : m_timer(this)
{
    m_ready = FT_Init_FreeType(&m_library) == 0;
    if (!m_ready)
        qCWarning(lcRender) << "CVGFontEngine: FreeType does not initialise; no text can be built";
    // The timer ticks on the thread that makes the engine, so the purge runs there.
    m_timer.start(1000);
}

CVGFontEngine::~CVGFontEngine()
{
    m_timer.stop();
    // At teardown the GL contexts are gone or going: their textures go with them.
    for (auto &entry : m_cache)
        entry.second->forgetTextures();
    m_cache.clear();
    // The faces are freed first, as FreeType needs faces done before their library.
    if (m_ready)
        FT_Done_FreeType(m_library);
}

QByteArray CVGFontEngine::cacheKey(const QString &path)
{
    // An uppercase hexadecimal MD5 of the path's UTF-8, so two spellings of one file open two
    // faces.
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

int CVGFontEngine::cachedFaces()
{
    VGMutexLocker lock(&m_cacheLock);
    return int(m_cache.size());
}

// Callers hold m_cacheLock. A cached face is returned even when FreeType did not initialise.
CVGCachedFont *CVGFontEngine::lookup(CVGGL *gl, const QString &path)
{
    const QByteArray key = cacheKey(path);
    auto found = m_cache.find(key);
    if (found != m_cache.end())
        return found->second.get();
    if (!m_ready || path.isEmpty())
        return nullptr;
    // Read through Qt: any path, in any locale. FreeType reads the face from
    // this memory for as long as the face lives.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcRender) << "CVGFontEngine: cannot open" << path;
        return nullptr;
    }
    QByteArray data = file.readAll();
    FT_Face face = nullptr;
    if (data.isEmpty()
        || FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte *>(data.constData()), FT_Long(data.size()),
                              0, &face) != 0) {
        qCDebug(lcRender) << "CVGFontEngine: not a font:" << path;
        return nullptr;
    }
    // Every face renders at 128 pixels; the byte array shares its data with the face, which keeps
    // it while FreeType reads from it.
    auto font = std::make_unique<CVGCachedFont>(gl, face, 128, data);
    font->cacheKey = key;
    CVGCachedFont *result = font.get();
    m_cache.emplace(key, std::move(font));
    return result;
}

CVGCachedFont *CVGFontEngine::getCachedFont(CVGGL *gl, const QString &path)
{
    VGMutexLocker lock(&m_cacheLock);
    return lookup(gl, path);
}

CVGCachedFont *CVGFontEngine::acquireCachedFont(CVGGL *gl, const QString &path)
{
    VGMutexLocker lock(&m_cacheLock);
    CVGCachedFont *font = lookup(gl, path);
    if (font)
        font->incRef();
    return font;
}

void CVGFontEngine::timerEvent()
{
    // Read without the lock: below the threshold nothing is purged.
    if (m_glyphBytes.load() < kPurgeThreshold)
        return;
    VGMutexLocker lock(&m_cacheLock);
    bool withTextures = false;
    for (auto &entry : m_cache)
        if (entry.second->getRefCount() == 0 && entry.second->hasTextures())
            withTextures = true;
    // Faces whose glyphs hold textures go only with a context of this thread
    // current; the others need none.
    auto sweep = [this](bool withContext) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            CVGCachedFont *font = it->second.get();
            if (font->getRefCount() == 0 && (withContext || !font->hasTextures()))
                it = m_cache.erase(it);
            else
                ++it;
        }
    };
    // When no unused face holds textures, or no thread context can be made current, the sweep
    // without a context runs and keeps faces that hold textures.
    if (!withTextures || !vgWithThreadContext([&sweep] { sweep(true); }))
        sweep(false);
}
