// The quads that page items and preview nodes draw: their corners, texture
// coordinates and the content's mapping (pure geometry), and the drawing of a
// quad with the wrapper's picture program.
//
// Corner order everywhere: bottom-left, top-left, top-right, bottom-right on
// the picture (y grows downward). Units are the caller's (scene units or
// preview pixels); texture coordinates run over the used part of a texture,
// (0, 0) to (scaleX, scaleY).
//
// Threads: the geometry on any thread; the drawing on the thread whose GL
// context the wrapper holds, with that context current.
#ifndef PICTUREQUAD_H
#define PICTUREQUAD_H

#include <QPointF>
#include <QRectF>

class CVGGL;
class CVGTexture;
class QGLShaderProgram;

// The corners of r, each side moved out by `grow` units (a region's quad is
// one unit larger on every side: the picture program softens the outermost
// two).
void quadCorners(const QRectF &r, double grow, QPointF out[4]);

// The texture coordinates of the quad's corners over a texture's used part.
void textureCorners(double scaleX, double scaleY, QPointF out[4]);

// The content texture's coordinates at the corners of a w x h quad for a
// content rect c relative to the quad's centre, turned by `rotationDegrees`
// (clockwise on the picture) about its own middle. The caller refuses empty
// or non-finite sizes first: the coordinates divide by c's size.
void contentCorners(double w, double h, const QRectF &c, double rotationDegrees, double scaleX, double scaleY,
                    QPointF out[4]);

// The picture program's "mirr" for a mirror mode (0 none, 1 left to right,
// 2 top to bottom, 3 both) of a texture whose used part ends at (scaleX,
// scaleY): the picture is mirrored inside that part, never into the
// power-of-two padding beyond it.
QPointF mirrorExtent(int mirror, double scaleX, double scaleY);

// Sets the bound picture program's uniforms for `quad`: the picture on unit
// 0, the mask on unit 1 when `mask`, the quad's size, no mirroring. The fade
// of the mask ("op_alpha") is left to the caller.
void setPictureUniforms(QGLShaderProgram &program, const QPointF quad[4], bool mask);

// One GL_QUADS of `quad` with texture coordinates on unit 0 and on unit 1
// where given (null: none sent for that unit).
void drawQuad(CVGGL &gl, const QPointF quad[4], const QPointF unit0[4], const QPointF unit1[4]);

// A source layer: `texture` (when loaded and bound) over `quad` in white of
// `alpha`, without a mask; leaves unit 0 disabled and the program released.
void drawSourceLayer(CVGGL &gl, CVGTexture *texture, const QPointF quad[4], const QPointF coords[4], double alpha);

#endif // PICTUREQUAD_H
