/*
 * Holds the GL steps that render a preview off screen. bindPreviewFramebuffer makes the
 * framebuffer lazily and binds it, and beginPreviewPage clears it and sets a centred projection
 * with y pointing down. drawPreviewChildren and placePreviewChild walk nested children by pushing
 * and popping both matrices, and takePreviewFramebuffer reads the pixels back and destroys the
 * object. The calls share only the current context's GL state, so they must run in that order.
 */
#include "previewframebuffer.h"

#include <QGLFramebufferObject>

bool bindPreviewFramebuffer(std::unique_ptr<QGLFramebufferObject> &fbo, const QSize &size)
{
    // An existing fbo is reused as it is, even when `size` differs from the size it was made with.
    if (!fbo)
        fbo = std::make_unique<QGLFramebufferObject>(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                     GL_RGB);
    if (!fbo->isValid() || !fbo->bind() || !fbo->isBound()) {
        fbo.reset();
        return false;
    }
    return true;
}

QImage takePreviewFramebuffer(std::unique_ptr<QGLFramebufferObject> &fbo)
{
    if (!fbo)
        return QImage();
    QImage image = fbo->toImage();
    fbo->release();
    fbo.reset();
    return image;
}

void beginPreviewPage(const QColor &background, double w, double h, int viewportW, int viewportH)
{
    glClearColor(GLfloat(background.redF()), GLfloat(background.greenF()), GLfloat(background.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top and bottom are swapped so that y grows downward: for a 200 x 100 page, x runs from -100
    // to 100 and y from -50 at the top to 50 at the bottom. The huge near and far range keeps any
    // z from being clipped.
    glOrtho(-w / 2, w / 2, h / 2, -h / 2, -999999, 999999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, GLsizei(viewportW), GLsizei(viewportH));
}

void placePreviewChild(double w, double h, double x, double y, double rotation)
{
    glMatrixMode(GL_PROJECTION);
    // Shifting the projection by half this child's size, on top of the parent's shift by minus
    // half its own, lets the child draw about its centre while the model-view moves it to (x, y)
    // and turns it about z.
    glTranslated(w / 2, h / 2, 0);
    glMatrixMode(GL_MODELVIEW);
    glTranslated(x, y, 0);
    glRotated(rotation, 0, 0, 1);
}

void drawPreviewChildren(double w, double h, int count, const std::function<void(int)> &drawChild)
{
    if (count <= 0)
        return;
    glMatrixMode(GL_PROJECTION);
    // This outer push undoes the minus-half-size shift once all children are drawn; each child's
    // own push and pop keep its placement from leaking into the next child.
    glPushMatrix();
    glTranslated(-w / 2, -h / 2, 0);
    for (int i = 0; i < count; ++i) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        drawChild(i);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
