// How a curve draws itself: through a QPainter on the canvas and for export,
// and with OpenGL into a display list or a vertex buffer.

#include "geometry/vCurve.h"

#include "geometry/CurveBand.h"
#include "geometry/GlFunctions.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vCurveStepper.h"
#include "geometry/vMinSqr.h"
#include "model/RenderParameters.h"
#include "templates/FormCalculator.h"
#include "view/PaintParams.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QPen curvePen(const QColor& color, double width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Restores what the curve changes on a painter it was handed.
class PainterState
{
public:
    // Only opacity, pen and brush are saved, so a drawing method that changes anything else on the
    // painter must restore it itself. The destructor does the restoring, which also covers the
    // early returns in renderTo.
    explicit PainterState(QPainter* p)
        : _p(p), _opacity(p->opacity()), _pen(p->pen()), _brush(p->brush())
    {
    }
    ~PainterState()
    {
        _p->setOpacity(_opacity);
        _p->setPen(_pen);
        _p->setBrush(_brush);
    }

private:
    QPainter* _p;
    double _opacity;
    QPen _pen;
    QBrush _brush;
};

QOpenGLFunctions_2_1* currentFunctions()
{
    return glFunctionsOf(QOpenGLContext::currentContext());
}

// Turns one sampled side of a band into a curve: a least-squares fit, or a spline built from the
// points and then balanced. The caller must check for an empty result.
vCurve bandEdge(const QVector<QPointF>& points, bool leastSquares)
{
    if (leastSquares) {
        vMinSqr fit(points, false);
        return fit.simplify(0.02, 0);
    }
    vCurve c = vCurve::splineAt(points);
    c->balanceSpline();
    return c;
}

// Steps per piece of the form-mapped drawing.
int formSteps(double length, int pieces, double scale)
{
    // The step count follows the scaled length per piece, held between 15 and 50: length 12 over 4
    // pieces at scale 10 gives 30. Without pieces it is 15.
    const double n = pieces > 0 ? scale * length / pieces : 15.0;
    // Written as a negation so that NaN also ends up at 15; the upper limit is tested before the
    // conversion, so a huge value never reaches int.
    if (!(n >= 15.0))
        return 15;
    return n > 50.0 ? 50 : int(n);
}

} // namespace

void CurveData::paintGl(PaintParams* params)
{
    if (!params || !params->painter)
        return;
    QPainter* p = params->painter;
    PainterState keep(p);
    p->setOpacity(opacity());
    p->setPen(curvePen(penColor(), thickness()));
    // QPainter fills an open path as if it were closed, so an open curve must be drawn without a
    // brush.
    p->setBrush(isClosed() ? QBrush(brushColor()) : QBrush(Qt::NoBrush));
    p->drawPath(getPath());
}

void CurveData::paint(QPainter* painter)
{
    if (painter)
        painter->drawPath(getPath());
}

// Draws a curve with a width function as one filled outline, and any other curve as a stroked
// path. Of params only its presence counts: it selects the least-squares fit for the band's edges.
void CurveData::renderTo(QPainter* painter, RenderParameters* params)
{
    if (!painter)
        return;
    PainterState keep(painter);
    if (bandFunction(this)) {
        CurveBand band;
        if (!sampleCurveBand(this, false, band))
            return;
        vCurve left = bandEdge(band.left, params != nullptr);
        vCurve right = bandEdge(band.right, params != nullptr);
        if (left->nodesCount() == 0 || right->nodesCount() == 0)
            return;
        // Both end nodes are copied before either edge changes. The left edge then runs on to the
        // right edge's end, and the right edge starts from the left edge's start, which closes the
        // band at both ends.
        const vNode rightEnd = right->nodes().last();
        const vNode leftStart = left->nodes().first();
        left->nodesRef().append(rightEnd);
        right->nodesRef().prepend(leftStart);
        left->updateCurve();
        right->updateCurve();
        QPainterPath outline = left->getPath();
        // Both edges run the same way, so the right one is reversed to lead back from the far end
        // to the start.
        outline.connectPath(right->getPath().toReversed());
        painter->setPen(QPen(penColor()));
        painter->setBrush(QBrush(brushColor()));
        painter->drawPath(outline);
        return;
    }
    QPainterPath path = getPath();
    if (penColor().alpha() == 0) {
        painter->setPen(Qt::NoPen);
    } else {
        QPen pen = curvePen(penColor(), thickness());
        // A cosmetic pen keeps its width in device pixels whatever transform the painter has.
        pen.setCosmetic(true);
        painter->setPen(pen);
    }
    if (isClosed()) {
        // Closing the subpath makes the stroke join at the seam instead of ending in two caps.
        path.closeSubpath();
        painter->setBrush(QBrush(brushColor()));
    } else {
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawPath(path);
}

void CurveData::paintSolidGL(PaintParams*) {}

// Records the curve into its display list; GL_COMPILE only stores the commands, so nothing appears
// until the list is called. bind comes first because it may let go of a list from another context
// and set the name to 0, which makes a new one be generated below.
void CurveData::_update_gl_list(PaintParams* params)
{
    QOpenGLFunctions_2_1* f = currentFunctions();
    if (!f || !_gl_cache.bind())
        return;
    if (!_gl_cache.list || !f->glIsList(_gl_cache.list))
        _gl_cache.list = f->glGenLists(1);
    if (!_gl_cache.list)
        return;
    setDisplayList(_gl_cache.list);
    f->glNewList(_gl_cache.list, GL_COMPILE);
    const QColor pen = penColor();
    f->glColor4d(pen.redF(), pen.greenF(), pen.blueF(), pen.alphaF());
    if (bandFunction(this)) {
        // Runs while the list is open, so its vertices are recorded into it.
        _paintGL_width_func(params);
    } else {
        f->glEnable(GL_MAP1_VERTEX_3);
        f->glColor4d(pen.redF(), pen.greenF(), pen.blueF(), pen.alphaF());
        for (const vSegment& s : getSegments()) {
            // Converts the piece from a*t^3 + b*t^2 + c*t + d to Bezier control points. With a=2,
            // b=3, c=3, d=1 in one coordinate they are 1, 2, 4 and 9, and 9 is also the sum of all
            // four coefficients.
            const QPointF b[4] = {s.d, s.d + s.c / 3.0, s.d + 2.0 * s.c / 3.0 + s.b / 3.0,
                                  s.a + s.b + s.c + s.d};
            GLfloat points[12];
            for (int i = 0; i < 4; ++i) {
                points[3 * i] = GLfloat(b[i].x());
                points[3 * i + 1] = GLfloat(b[i].y());
                points[3 * i + 2] = 0.0f;
            }
            f->glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, 4, points);
            f->glBegin(GL_LINE_STRIP);
            // Takes 101 points so that both t=0 and t=1 are included and neighbouring pieces meet.
            for (int i = 0; i <= 100; ++i)
                f->glEvalCoord1f(GLfloat(i) / 100.0f);
            f->glEnd();
        }
        f->glDisable(GL_MAP1_VERTEX_3);
    }
    f->glEndList();
    setGlStale(false);
}

void CurveData::_paintGL_width_func(PaintParams*)
{
    QOpenGLFunctions_2_1* f = currentFunctions();
    if (!f)
        return;
    if (segmentsCount() <= 0)
        updateCurve();
    if (segmentsCount() <= 0)
        return;
    CurveBand band;
    if (!sampleCurveBand(this, true, band))
        return;
    const QColor pen = penColor();
    f->glColor3d(pen.redF(), pen.greenF(), pen.blueF());
    f->glBegin(GL_TRIANGLE_STRIP);
    // Left and right points alternate to form the strip; the loop counts the left side only, so
    // both sides must hold equally many points.
    for (int i = 0; i < band.left.size(); ++i) {
        f->glVertex2d(band.left.at(i).x(), band.left.at(i).y());
        f->glVertex2d(band.right.at(i).x(), band.right.at(i).y());
    }
    f->glEnd();
}

// Draws the curve mapped through the form from a vertex buffer, which is refilled only when it is
// stale or missing; other calls just draw it again.
void CurveData::paintGl(PaintParams* params, FormCalculator* form)
{
    if (!form || nodesCount() < 2)
        return;
    QOpenGLFunctions_2_1* f = currentFunctions();
    if (!f || !_gl_cache.bind())
        return;
    if (isGlStale() || !_gl_cache.buffer) {
        if (segmentsCount() <= 0)
            updateCurve();
        const int n = formSteps(form->getDraftLength(vCurve(this)), segmentsCount(),
                                params ? params->scale : 1.0);
        QVector<GLfloat> floats;
        vCurveStepper stepper(vCurve(this), n);
        // The stepper already stands on the start point when built, so the point is read before
        // stepping. Two pieces of 15 steps give 31 vertices, or 93 floats.
        do {
            const QPointF q = form->getNewXY(stepper.point().x(), stepper.point().y());
            floats << GLfloat(q.x()) << GLfloat(q.y()) << 0.0f;
        } while (stepper.next());
        if (!_gl_cache.buffer)
            f->glGenBuffers(1, &_gl_cache.buffer);
        f->glBindBuffer(GL_ARRAY_BUFFER, _gl_cache.buffer);
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats.size() * sizeof(GLfloat)),
                        floats.constData(), GL_STATIC_DRAW);
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        setVertexBuffer(_gl_cache.buffer, floats.size() / 3);
        setGlStale(false);
    }
    const QColor pen = penColor();
    f->glColor3d(pen.redF(), pen.greenF(), pen.blueF());
    f->glLineWidth(GLfloat(thickness()));
    f->glEnableClientState(GL_VERTEX_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, _gl_cache.buffer);
    // While a buffer is bound the pointer is an offset into it, so null means its first byte.
    f->glVertexPointer(3, GL_FLOAT, 0, nullptr);
    f->glDrawArrays(GL_LINE_STRIP, 0, vertexCount());
    // Left bound, the buffer would make later client-side vertex pointers be read as offsets.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glDisableClientState(GL_VERTEX_ARRAY);
}

QPainterPath CurveData::getPath(FormCalculator* form)
{
    QPainterPath path;
    if (!form || nodesCount() < 2)
        return path;
    if (segmentsCount() <= 0)
        updateCurve();
    const vCurve self(this);
    const double length = form->getDraftLength(self);
    // The scale is fixed here, so the path does not depend on the view's zoom.
    const int n = formSteps(length, segmentsCount(), 10.0);
    vCurveStepper stepper(self, n);
    path.moveTo(form->getNewXY(stepper.point().x(), stepper.point().y()));
    while (stepper.next())
        path.lineTo(form->getNewXY(stepper.point().x(), stepper.point().y()));
    return path;
}
