/*
 * Works out quad corners and texture coordinates in one shared corner order, and draws textured
 * quads through the wrapper in immediate-mode GL. drawSourceLayer combines them: it binds the
 * texture on unit 0, sets the program's uniforms and disables unit 1, then draws a single quad. It
 * disables unit 0 and releases the program whether or not it drew.
 */
#include "picturequad.h"

#include "cvggl.h"
#include "cvgtexture.h"

#include <QGLShaderProgram>

#include <cmath>

void quadCorners(const QRectF &r, double grow, QPointF out[4])
{
    // For r = (0, 0, 10, 5) and grow 1: (-1, 6), (-1, -1), (11, -1), (11, 6).
    out[0] = QPointF(r.left() - grow, r.bottom() + grow);
    out[1] = QPointF(r.left() - grow, r.top() - grow);
    out[2] = QPointF(r.right() + grow, r.top() - grow);
    out[3] = QPointF(r.right() + grow, r.bottom() + grow);
}

void textureCorners(double scaleX, double scaleY, QPointF out[4])
{
    out[0] = QPointF(0, scaleY);
    out[1] = QPointF(0, 0);
    out[2] = QPointF(scaleX, 0);
    out[3] = QPointF(scaleX, scaleY);
}

void contentCorners(double w, double h, const QRectF &c, double rotationDegrees, double scaleX, double scaleY,
                    QPointF out[4])
{
    // Each corner taken relative to the content's middle, turned back by the
    // content's rotation, then moved to the content's top-left corner and
    // divided by its size.
    const double rho = -rotationDegrees * M_PI / 180.0;
    const double cs = std::cos(rho);
    const double sn = std::sin(rho);
    const QPointF centre(w / 2 + c.x() + c.width() / 2, h / 2 + c.y() + c.height() / 2);
    const QPointF corners[4] = {QPointF(0, h), QPointF(0, 0), QPointF(w, 0), QPointF(w, h)};
    for (int i = 0; i < 4; ++i) {
        const QPointF d = corners[i] - centre;
        const QPointF r(d.x() * cs - d.y() * sn, d.x() * sn + d.y() * cs);
        // Check: rotation 0 with c = (-w/2, -h/2, w, h) gives centre (w/2, h/2). Corner (0, h)
        // maps to (0, scaleY), the same as textureCorners.
        out[i] = QPointF((r.x() + c.width() / 2) * scaleX / c.width(), (r.y() + c.height() / 2) * scaleY / c.height());
    }
}

QPointF mirrorExtent(int mirror, double scaleX, double scaleY)
{
    // Mode 3 gives (scaleX, scaleY), mode 1 gives (scaleX, 0) and mode 0 gives (0, 0).
    return QPointF(mirror == 1 || mirror == 3 ? scaleX : 0.0, mirror == 2 || mirror == 3 ? scaleY : 0.0);
}

void setPictureUniforms(QGLShaderProgram &program, const QPointF quad[4], bool mask)
{
    program.setUniformValue("texture0", 0);
    if (mask)
        program.setUniformValue("texture1", 1);
    // Bottom-right minus top-left is the quad's (width, height) in the caller's units.
    program.setUniformValue("size", quad[3] - quad[1]);
    program.setUniformValue("en_alpha", mask);
    program.setUniformValue("mirr", QPointF(0, 0));
}

void drawQuad(CVGGL &gl, const QPointF quad[4], const QPointF unit0[4], const QPointF unit1[4])
{
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        if (unit0)
            gl.glMultiTexCoordARBPointF(GL_TEXTURE0, unit0[i]);
        if (unit1)
            gl.glMultiTexCoordARBPointF(GL_TEXTURE1, unit1[i]);
        gl.glVertexPointF(quad[i]);
    }
    glEnd();
}

void drawSourceLayer(CVGGL &gl, CVGTexture *texture, const QPointF quad[4], const QPointF coords[4], double alpha)
{
    QGLShaderProgram *program = gl.program.get();
    // bind fails when the texture's mutex is busy or nothing is uploaded; the layer is then
    // skipped for this frame.
    if (texture && texture->loaded && texture->bind(GL_TEXTURE0)) {
        if (program && program->bind())
            setPictureUniforms(*program, quad, false);
        gl.glDisableTexture(GL_TEXTURE1);
        glColor4d(1, 1, 1, alpha);
        drawQuad(gl, quad, coords, nullptr);
    }
    // Unit 0 is disabled and the program released even when nothing was drawn.
    gl.glDisableTexture(GL_TEXTURE0);
    if (program)
        program->release();
}
