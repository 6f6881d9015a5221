/*
 * Paints the document page and the area around it with direct OpenGL calls inside a QPainter's
 * native section. paintGl goes ahead only when the given context is current, loads the painter's
 * transform scaled to device pixels, and takes the page bounds from the view's document. It then
 * fills either the whole background rectangle or the page and a frame around it. vBackground is
 * the handle through which the two colours are read and changed.
 */
#include "view/vBackground.h"

#include "geometry/GlFunctions.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <cmath>

namespace {

// Replaces the current matrix rather than multiplying it, so the caller has to push first and pop
// afterwards, as paintGl does.
void loadMatrix(QOpenGLFunctions_2_1* gl, const QTransform& m)
{
    GLfloat matrix[16];
    glColumnMatrix(m, matrix);
    gl->glLoadMatrixf(matrix);
}

void setColor(QOpenGLFunctions_2_1* gl, const QColor& color)
{
    gl->glColor4f(GLfloat(color.redF()), GLfloat(color.greenF()), GLfloat(color.blueF()),
                  GLfloat(color.alphaF()));
}

void vertex(QOpenGLFunctions_2_1* gl, const QPointF& point)
{
    gl->glVertex2d(point.x(), point.y());
}

void quad(QOpenGLFunctions_2_1* gl, const QRectF& r)
{
    // GL_QUADS expects the corners in order round the perimeter; going row by row would cross the
    // shape over itself.
    gl->glBegin(GL_QUADS);
    vertex(gl, r.topLeft());
    vertex(gl, r.topRight());
    vertex(gl, r.bottomRight());
    vertex(gl, r.bottomLeft());
    gl->glEnd();
}

// Only where the given context is current: anywhere else a GL call would
// reach no context or the wrong one.
QOpenGLFunctions_2_1* paintingFunctions(PaintParams* params)
{
    if (!params || !params->painter || !params->context || params->context != QOpenGLContext::currentContext())
        return nullptr;
    return glFunctionsOf(params->context);
}

} // namespace

BackgroundData::BackgroundData() : rect(-10000, -10000, 20000, 20000) {}

BackgroundData::BackgroundData(const QRectF& rect, const QColor& color) : rect(rect), color(color) {}

BackgroundData::~BackgroundData() = default;

unsigned int BackgroundData::objectType() const
{
    return 0x1000001u;
}

GraphicsData* BackgroundData::createData() const
{
    return new BackgroundData;
}

QRectF BackgroundData::boundingRect()
{
    return rect;
}

// Nothing to derive: the bounds are the stored rectangle itself.
void BackgroundData::updateGeometry() {}

void BackgroundData::paintGl(PaintParams* params)
{
    QOpenGLFunctions_2_1* gl = paintingFunctions(params);
    if (!gl)
        return;
    QPainter* painter = params->painter;
    painter->beginNativePainting();
    gl->glPushMatrix();
    // A ratio of zero or less counts as 1, since scaling by it would collapse or mirror the
    // drawing.
    const qreal ratio = params->devicePixelRatio > 0 ? params->devicePixelRatio : 1;
    // The scale is applied after the painter's transform, so with ratio 2 a point the painter puts
    // at (10, 10) lands on device pixel (20, 20).
    loadMatrix(gl, painter->transform() * QTransform::fromScale(ratio, ratio));

    QRectF page;
    if (vGLWidget* view = vEnvironment::glWidget()) {
        const vDocument& document = view->document();
        if (!document.isNull()) {
            // Known also of a blank page still to be made, which stays unmade.
            page = document->boundingRect();
            // A page without a usable size (a document at 0 dpi) is no page.
            if (!std::isfinite(page.width()) || !std::isfinite(page.height()) || !std::isfinite(page.x())
                || !std::isfinite(page.y()))
                page = QRectF();
        }
    }
    // Also taken when there is no view or document, or when the bounds were not finite.
    if (page.isNull()) {
        setColor(gl, color);
        quad(gl, rect);
    } else {
        setColor(gl, pageColor);
        quad(gl, page);
        // The frame between the page and the edge of the background.
        setColor(gl, color);
        // Page and background corners alternate, and the first pair is repeated to close the ring:
        // ten vertices make eight triangles, two for each side.
        gl->glBegin(GL_TRIANGLE_STRIP);
        for (const QPointF& point : {page.topLeft(), rect.topLeft(), page.topRight(), rect.topRight(),
                                     page.bottomRight(), rect.bottomRight(), page.bottomLeft(),
                                     rect.bottomLeft(), page.topLeft(), rect.topLeft()})
            vertex(gl, point);
        gl->glEnd();
    }

    gl->glPopMatrix();
    painter->endNativePainting();
}

vBackground::vBackground(const QRectF& rect, const QColor& color) : TGraphicsBase(new BackgroundData(rect, color)) {}

QColor vBackground::color() const
{
    // A null handle answers with an invalid QColor.
    return isNull() ? QColor() : data()->color;
}

void vBackground::setColor(const QColor& color) const
{
    if (isNull())
        return;
    data()->color = color;
    data()->doChanged_s();
}

QColor vBackground::pageColor() const
{
    return isNull() ? QColor() : data()->pageColor;
}

void vBackground::setPageColor(const QColor& color) const
{
    if (isNull())
        return;
    data()->pageColor = color;
    data()->doChanged_s();
}
