#include <QtGlobal>

// The folder's images live in a static library: its resources must be
// registered explicitly before the first ":/Resources/..." is read.
void vgInitRenderResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(render);
        return true;
    }();
    Q_UNUSED(done);
}
