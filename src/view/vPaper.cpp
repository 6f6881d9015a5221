/*
 * Holds a rectangle with a fill and an outline colour and draws it with direct OpenGL calls in the
 * middle of a QPainter pass. The painter's transform is loaded as the GL matrix, so the sheet
 * lands where the painter itself would have put it. The handle class at the end creates the data
 * object that does the work.
 */
#include "view/vPaper.h"

#include "geometry/GlFunctions.h"
#include "view/PaintParams.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

PaperData::PaperData() : rect(0, 0, 200, 300) {}

PaperData::PaperData(const QRectF& rect) : rect(rect) {}

PaperData::~PaperData() = default;

unsigned int PaperData::objectType() const
{
    return 0x1000002u;
}

GraphicsData* PaperData::createData() const
{
    // A new sheet of the default 200 by 300, not a copy of this one's rect or colours.
    return new PaperData;
}

QRectF PaperData::boundingRect()
{
    return rect;
}

void PaperData::updateGeometry() {}

void PaperData::paintGl(PaintParams* params)
{
    // GL calls act on the current context, so painting for another one is skipped.
    if (!params || !params->painter || !params->context || params->context != QOpenGLContext::currentContext())
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(params->context);
    if (!gl)
        return;
    QPainter* painter = params->painter;
    painter->beginNativePainting();
    gl->glPushMatrix();
    const QTransform m = painter->transform();
    GLfloat matrix[16];
    glColumnMatrix(m, matrix);
    gl->glLoadMatrixf(matrix);

    gl->glColor4f(GLfloat(fillColor.redF()), GLfloat(fillColor.greenF()), GLfloat(fillColor.blueF()),
                  GLfloat(fillColor.alphaF()));
    gl->glBegin(GL_QUADS);
    gl->glVertex2d(rect.left(), rect.top());
    gl->glVertex2d(rect.right(), rect.top());
    gl->glVertex2d(rect.right(), rect.bottom());
    gl->glVertex2d(rect.left(), rect.bottom());
    gl->glEnd();

    gl->glColor4f(GLfloat(outlineColor.redF()), GLfloat(outlineColor.greenF()), GLfloat(outlineColor.blueF()),
                  GLfloat(outlineColor.alphaF()));
    // A strip does not close itself, hence the first corner again as the fifth vertex.
    gl->glBegin(GL_LINE_STRIP);
    gl->glVertex2d(rect.left(), rect.top());
    gl->glVertex2d(rect.right(), rect.top());
    gl->glVertex2d(rect.right(), rect.bottom());
    gl->glVertex2d(rect.left(), rect.bottom());
    gl->glVertex2d(rect.left(), rect.top());
    gl->glEnd();

    gl->glPopMatrix();
    painter->endNativePainting();
}

vPaper::vPaper(const QRectF& rect) : TGraphicsBase(new PaperData(rect)) {}
