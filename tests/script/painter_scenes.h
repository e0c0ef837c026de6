// The painter scenes: each draw operation and argument form, with transforms,
// clipping, opacity, a composition mode, each gradient, a texture brush and
// the default pens, written once for the script painter and once for QPainter.
// Used by the painter's tests (on a script image) and by the script widget's
// (in a paint handler).
#ifndef PAINTER_SCENES_H
#define PAINTER_SCENES_H

#include <QPainter>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct Scene
{
    const char *name;
    // Draws with the script painter "p", after kPrelude.
    std::string js;
    std::function<void(QPainter &)> cpp;
};

void PrintTo(const Scene &s, std::ostream *os);

// Script: the colours RED, GREEN and BLUE, quad() a 16 x 16 image, and "p"
// a painter on the 64 x 64 image "img".
extern const char *const kPrelude;

// The script painter's starting state: Qt 4's cosmetic pen and pixel grid.
void startLikeScript(QPainter &p);

std::vector<Scene> scenes();

#endif // PAINTER_SCENES_H
