// A strokes group on the canvas: fixed-function OpenGL 2.1, one display list
// per template, replayed on every paint and compiled again only when the
// template is stale.

#include "rendering/TStrokesGroup.h"

#include "geometry/GlFunctions.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveGlCache.h"
#include "geometry/vShape.h"
#include "rendering/StrokeSampler.h"
#include "templates/TStrokesTemplate.h"
#include "view/PaintParams.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <algorithm>

namespace {

// Draws a strokes group by replaying one compiled display list for each visible template. paintGl
// sets the matrix, has _update_gl_list compile whatever is missing or stale, then calls the lists
// with each template's transform on top. displayLists maps a template's object id to its list
// name, and staleDisplayLists holds the ids to compile again. While a list is being recorded, the
// file-wide stencil mode tells the stroke and fill routines how to treat holes, so it must be set
// before they run. paintSteps works the same way: _paintGL_transformed sets it for the two
// routines it hands the stroke to.
const unsigned int CurveType = 0x1002400u;
const unsigned int ShapeType = 0x1002407u;

bool isCurve(const TGraphicsBase& item)
{
    return !item.isNull() && item->objectType() == CurveType;
}

bool isShape(const TGraphicsBase& item)
{
    return !item.isNull() && item->objectType() == ShapeType;
}

// Stencil bits a list uses: the inside of one outline, found even-odd, and
// the holes that the negative strokes of a solid template cut.
const GLuint InsideBit = 1;
// The two bits are separate so that one outline's inside can be found and cleared again while the
// holes already marked stay in place.
const GLuint HoleBit = 2;
const GLuint AllBits = ~GLuint(0);

// What the stroke routines do with the stencil while a list is compiled.
enum class StencilUse { None, Plain, MarkHoles, AroundHoles };

// Lists are compiled on the GUI thread, one at a time.
StencilUse stencilUse = StencilUse::None;

// Sets the stencil mode for one block and puts the former one back on leaving it. Scopes nest: the
// solid routine switches from MarkHoles to AroundHoles for its second pass, and its caller's mode
// returns afterwards.
class StencilScope
{
public:
    explicit StencilScope(StencilUse use) : _saved(stencilUse) { stencilUse = use; }
    ~StencilScope() { stencilUse = _saved; }

private:
    StencilUse _saved;
};

// The three-component call sets alpha to 1, so the colour's own alpha has no effect on the
// strokes.
void loadColour(QOpenGLFunctions_2_1* f, const QColor& colour)
{
    f->glColor3f(GLfloat(colour.redF()), GLfloat(colour.greenF()), GLfloat(colour.blueF()));
}

void clearStencil(QOpenGLFunctions_2_1* f)
{
    // glClear obeys the stencil write mask, so the mask is opened first; a narrower one left by
    // earlier drawing would keep old bits alive.
    f->glStencilMask(AllBits);
    f->glClearStencil(0);
    f->glClear(GL_STENCIL_BUFFER_BIT);
}

// State set inside a display list persists after glCallList. Each list that touched the stencil
// therefore ends with this, or the next list would inherit its test and its colour mask.
void resetStencil(QOpenGLFunctions_2_1* f)
{
    f->glStencilFunc(GL_ALWAYS, 0, AllBits);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f->glStencilMask(AllBits);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f->glDisable(GL_STENCIL_TEST);
}

// Strips and lines: holes are marked, or kept free, through the stencil.
void prepareStrokeStencil(QOpenGLFunctions_2_1* f)
{
    switch (stencilUse) {
    case StencilUse::MarkHoles:
        f->glEnable(GL_STENCIL_TEST);
        f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        f->glStencilMask(HoleBit);
        // The reference value is also what GL_REPLACE writes, and the write mask lets only the
        // hole bit of it through.
        f->glStencilFunc(GL_ALWAYS, HoleBit, HoleBit);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        break;
    case StencilUse::AroundHoles:
        f->glEnable(GL_STENCIL_TEST);
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        f->glStencilMask(0);
        // Passes where the hole bit is clear, whatever the inside bit holds. The zero write mask
        // keeps strips and lines from altering the marks.
        f->glStencilFunc(GL_EQUAL, 0, HoleBit);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    // Nothing to set for None or Plain: in Plain mode fillOutlines switches the test off when it
    // finishes, so strips and lines are drawn without it.
    default:
        break;
    }
}

void drawQuad(QOpenGLFunctions_2_1* f, const QRectF& r)
{
    f->glBegin(GL_QUADS);
    f->glVertex2d(r.left(), r.top());
    f->glVertex2d(r.right(), r.top());
    f->glVertex2d(r.right(), r.bottom());
    f->glVertex2d(r.left(), r.bottom());
    f->glEnd();
}

// Fills closed outlines even-odd, as a QPainterPath fills them: each fan
// flips the inside bit under it, then the bounding quad colours where the
// bit ended up set and clears it again. Without a stencil the fans are drawn
// as they are, which is right for convex outlines.
void fillOutlines(QOpenGLFunctions_2_1* f, const QVector<QVector<QPointF>>& outlines, const QColor& colour)
{
    QRectF box;
    for (const QVector<QPointF>& points : outlines) {
        if (points.size() >= 3)
            box = box.united(QPolygonF(points).boundingRect());
    }
    // The box stays null when no outline has three points, and there is then nothing to fill.
    if (box.isNull())
        return;
    // A fan from the first point covers a pixel once for each of its triangles that overlaps it.
    // With the inverting operation, two covers give 0, 1, 0 (outside) and three end at 1 (inside),
    // which is the even-odd rule.
    auto fans = [&]() {
        for (const QVector<QPointF>& points : outlines) {
            if (points.size() < 3)
                continue;
            f->glBegin(GL_TRIANGLE_FAN);
            for (const QPointF& p : points)
                f->glVertex2d(p.x(), p.y());
            f->glEnd();
        }
    };
    if (stencilUse == StencilUse::None) {
        loadColour(f, colour);
        fans();
        return;
    }
    f->glEnable(GL_STENCIL_TEST);
    f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Only the inside bit may flip here, so the fans leave hole marks untouched.
    f->glStencilMask(InsideBit);
    f->glStencilFunc(GL_ALWAYS, 0, AllBits);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    fans();
    if (stencilUse == StencilUse::MarkHoles) {
        f->glStencilMask(HoleBit);
        // The comparison looks at the inside bit alone, while the reference 3 supplies the hole
        // bit to be written. An inside pixel goes from 1 to 3; a pixel outside keeps its value.
        f->glStencilFunc(GL_EQUAL, HoleBit | InsideBit, InsideBit);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        drawQuad(f, box);
        // A second quad is needed because one operation cannot set one bit and clear the other. It
        // takes 3 back to 2, so the next outline starts with a clear inside bit.
        f->glStencilMask(InsideBit);
        f->glStencilFunc(GL_ALWAYS, 0, AllBits);
        f->glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        drawQuad(f, box);
        return;
    }
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    loadColour(f, colour);
    // Around holes both bits are compared with 1: a pixel at 1 is coloured, and a pixel at 3,
    // inside but in a hole, is rejected.
    const GLuint tested = stencilUse == StencilUse::AroundHoles ? InsideBit | HoleBit : InsideBit;
    f->glStencilFunc(GL_EQUAL, InsideBit, tested);
    // Zero is given for failing pixels too, so the inside bit is cleared even where a hole kept
    // the colour away. The write mask is still the inside bit, so 3 becomes 2 and the hole
    // survives.
    f->glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    drawQuad(f, box);
    f->glStencilMask(AllBits);
    // Around holes the test stays on for the strokes that follow; resetStencil ends it.
    if (stencilUse == StencilUse::Plain)
        f->glDisable(GL_STENCIL_TEST);
}

// Samples the full parameter range from 0 to the piece count, not the separate parts that the
// stroke routines walk through.
QVector<QPointF> outlineOf(const vCurve& curve, int steps)
{
    QVector<QPointF> points;
    StrokeSampler sampler(curve);
    sampler.centre(vInterval(0.0, sampler.pieceCount()), steps, points);
    return points;
}

int meanSteps(const vCurve& stroke)
{
    CurveData* curve = stroke.data();
    // A curve without segments is updated first, since the segment count goes into the number of
    // steps.
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    return StrokeSampler::stepsFor(stroke.getLength(5), curve->segmentsCount());
}

void fillShape(QOpenGLFunctions_2_1* f, const vShape& shape)
{
    // All curves of the shape go into one even-odd fill, so an outline nested in another leaves a
    // hole. Filling them one by one would paint over it.
    QVector<QVector<QPointF>> outlines;
    for (const TGraphicsBase& item : shape.curves()) {
        if (!isCurve(item))
            continue;
        const vCurve curve(item);
        // A curve with fewer than two nodes gets 0 steps and is left out of the fill.
        const int steps = curve->nodesCount() >= 2 ? meanSteps(curve) : 0;
        if (steps > 0)
            outlines.append(outlineOf(curve, steps));
    }
    fillOutlines(f, outlines, shape.brush().color());
}

// Fills need the stencil, and a list that uses it starts from a clear one.
bool needsStencil(const QList<TGraphicsBase>& strokes)
{
    for (const TGraphicsBase& item : strokes) {
        if (isShape(item))
            return true;
        if (isCurve(item)) {
            const vCurve curve(item);
            // Asks only whether the loop is closed, not whether it is seen whole. A loop shown in
            // pieces is drawn as lines after all, and then the list merely clears a stencil it
            // does not use.
            if (curve->isClosed() && !curve->hasThicknessFunc())
                return true;
        }
    }
    return false;
}

GLint stencilBits(QOpenGLFunctions_2_1* f)
{
    GLint bits = 0;
    f->glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits;
}

} // namespace

void StrokesGroupData::paintGl(PaintParams* params)
{
    // Display list names and GL calls belong to the current context, so nothing is drawn unless
    // that is the one named in the parameters.
    if (!params || !params->context || QOpenGLContext::currentContext() != params->context)
        return;
    QOpenGLContext* context = params->context;
    QOpenGLFunctions_2_1* f = glFunctionsOf(context);
    if (!f)
        return;
    QPainter* painter = params->painter;
    if (painter)
        painter->beginNativePainting();

    vCurveGlCache::track(context);
    if (displayListContext != context) {
        // Lists of another context mean nothing here: they are freed there
        // and every template is compiled again in this one.
        deleteDisplayLists();
        displayListContext = context;
        // Marked here so that the check further down compiles the lists within this same paint.
        setDisplayListDirty(true);
    }

    f->glMatrixMode(GL_MODELVIEW);
    f->glPushMatrix();
    // The painter's transform replaces the model-view matrix. Without a painter the matrix already
    // in force is used; either way the push and pop give the caller its own back.
    if (painter) {
        GLfloat m[16];
        glColumnMatrix(painter->combinedTransform(), m);
        f->glLoadMatrixf(m);
    }

    // The selection backdrop is drawn before the lists, so it lies under the strokes. The value
    // 80/255, about 0.31, serves both as grey level and as opacity.
    if (params->selectedOwner || isSelected() || hasSelected()) {
        const QRectF r = boundingRect();
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const GLfloat grey = 80.0f / 255.0f;
        f->glColor4f(grey, grey, grey, grey);
        drawQuad(f, r);
        f->glDisable(GL_BLEND);
    }

    if (isDisplayListDirty()) {
        // Cleared before compiling, so a request raised during the update is kept for the next
        // paint.
        setDisplayListDirty(false);
        _update_gl_list(f);
    }

    for (StrokesTemplateData* t : templates()) {
        if (!t->isVisible())
            continue;
        // 0 is never a valid list name, so it stands for a template that has no list.
        const quint32 name = displayLists.value(t->objectId(), 0);
        if (name == 0)
            continue;
        f->glPushMatrix();
        if (!t->transform().isIdentity()) {
            GLfloat m[16];
            glColumnMatrix(t->transform(), m);
            // Multiplied onto the group's matrix, so a point passes through the template's
            // transform first and the group's second. Since this happens at replay, a changed
            // transform needs no new compilation.
            f->glMultMatrixf(m);
        }
        f->glCallList(name);
        f->glPopMatrix();
    }

    f->glPopMatrix();
    if (painter)
        painter->endNativePainting();
    if (preview().isNull())
        updatePreviewIcon();
}

// Compiles a list for each template that lacks one or is marked stale, hidden templates included,
// then frees the lists whose templates have gone. It needs a current context and must run outside
// any other list being recorded.
void StrokesGroupData::_update_gl_list(QOpenGLFunctions_2_1* f)
{
    if (!f)
        return;
    // The inside and hole bits need two stencil planes. With fewer, all lists are compiled without
    // the stencil and fills fall back to plain fans.
    const bool stencil = stencilBits(f) >= 2;
    QSet<quint32> present;
    for (StrokesTemplateData* t : templates()) {
        // The template's own transform is applied when the list is replayed
        // and pushed into its strokes by the next build: painting leaves it be.
        const quint32 id = t->objectId();
        present.insert(id);
        quint32 name = displayLists.value(id, 0);
        if (name != 0 && !staleDisplayLists.contains(id))
            continue;
        if (name == 0) {
            name = f->glGenLists(1);
            // When no name can be had, the template keeps its stale mark, and paintGl passes over
            // it.
            if (name == 0)
                continue;
            displayLists.insert(id, name);
        }
        staleDisplayLists.remove(id);
        const TStrokesTemplate handle(t);
        // GL_COMPILE only records; nothing reaches the screen until glCallList. Compiling under an
        // existing name replaces the old contents, so a stale template keeps its name.
        f->glNewList(name, GL_COMPILE);
        if (t->style == 1) {
            // The stencil is cleared only for lists that fill something, which spares a template
            // of plain strips the clearing on every replay.
            const bool fills = stencil && needsStencil(t->children());
            const StencilScope scope(fills ? StencilUse::Plain : StencilUse::None);
            if (fills)
                clearStencil(f);
            _paintGL_strokes(f, handle);
            if (fills)
                resetStencil(f);
        } else if (t->style == 2) {
            // The solid routine clears and resets the stencil itself, going by the mode set here.
            // A template of any other style gets an empty list.
            const StencilScope scope(stencil ? StencilUse::MarkHoles : StencilUse::None);
            _paintGL_solid(f, handle);
        }
        f->glEndList();
    }
    _drop_absent_lists(f, present);
}

void StrokesGroupData::_drop_absent_lists(QOpenGLFunctions_2_1* f, const QSet<quint32>& present)
{
    // Erasing returns the next entry, so the iterator advances by itself only when an entry is
    // kept.
    for (auto it = displayLists.begin(); it != displayLists.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value() != 0)
            f->glDeleteLists(it.value(), 1);
        staleDisplayLists.remove(it.key());
        it = displayLists.erase(it);
    }
}

// Children are drawn in list order, so later ones cover earlier ones; items that are neither
// curves nor shapes are skipped.
void StrokesGroupData::_paintGL_strokes(QOpenGLFunctions_2_1* f, const TStrokesTemplate& strokesTemplate)
{
    const QList<TGraphicsBase> strokes = strokesTemplate->children();
    for (const TGraphicsBase& item : strokes) {
        if (isCurve(item))
            _paintGL_transformed(f, vCurve(item));
        else if (isShape(item))
            fillShape(f, vShape(item));
    }
}

// Works in two passes, since the holes must be known before any colour is laid: strokes of
// negative area mark them, then shapes and strokes of positive area are painted around them. A
// stroke of zero area is drawn in neither pass.
void StrokesGroupData::_paintGL_solid(QOpenGLFunctions_2_1* f, const TStrokesTemplate& strokesTemplate)
{
    const QList<TGraphicsBase> strokes = strokesTemplate->children();
    const bool stencil = stencilUse != StencilUse::None;
    if (stencil) {
        clearStencil(f);
        // Strokes of negative area reach no colour: they mark the holes.
        for (const TGraphicsBase& item : strokes) {
            if (isCurve(item) && vCurve(item)->nodesCount() >= 2 && vCurve(item)->getSquare() < 0.0)
                _paintGL_transformed(f, vCurve(item));
        }
    }
    {
        const StencilScope scope(stencil ? StencilUse::AroundHoles : StencilUse::None);
        for (const TGraphicsBase& item : strokes) {
            if (isShape(item))
                fillShape(f, vShape(item));
            else if (isCurve(item) && vCurve(item)->nodesCount() >= 2 && vCurve(item)->getSquare() > 0.0)
                _paintGL_transformed(f, vCurve(item));
        }
    }
    if (stencil)
        resetStencil(f);
}

// Chooses between a band of varying width and a plain curve, and returns whether anything was
// drawn.
bool StrokesGroupData::_paintGL_transformed(QOpenGLFunctions_2_1* f, const vCurve& stroke)
{
    if (stroke.isNull() || stroke->nodesCount() < 2)
        return false;
    const int steps = meanSteps(stroke);
    if (steps <= 0)
        return false;
    // Handed over through the field; both routines below read it, so it must be set before either
    // is called.
    paintSteps = steps;
    if (stroke->hasThicknessFunc())
        return _paintGL_width_func_transformed(f, stroke);
    return _paintGL_curve_transformed(f, stroke);
}

bool StrokesGroupData::_paintGL_width_func_transformed(QOpenGLFunctions_2_1* f, const vCurve& stroke)
{
    StrokeSampler sampler(stroke);
    if (!sampler.hasWidth())
        return false;
    QVector<QPointF> plus, minus;
    bool drawn = false;
    for (const vInterval& part : sampler.parts()) {
        // The strip below reads both sides with one index, so band has to deliver as many points
        // in minus as in plus.
        sampler.band(part, paintSteps, plus, minus);
        if (plus.size() < 2)
            continue;
        prepareStrokeStencil(f);
        loadColour(f, stroke->brushColor());
        // Alternating the two sides makes a ribbon: 3 points on each side give 6 vertices and 4
        // triangles.
        f->glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < plus.size(); ++i) {
            f->glVertex2d(plus.at(i).x(), plus.at(i).y());
            f->glVertex2d(minus.at(i).x(), minus.at(i).y());
        }
        f->glEnd();
        drawn = true;
    }
    return drawn;
}

bool StrokesGroupData::_paintGL_curve_transformed(QOpenGLFunctions_2_1* f, const vCurve& stroke)
{
    StrokeSampler sampler(stroke);
    // A loop seen whole is filled, as the painter output fills it; the
    // visible pieces of any other stroke are thin lines.
    if (stroke->isClosed() && sampler.isWhole()) {
        // Holds one empty outline, which the sampler fills in place.
        QVector<QVector<QPointF>> outline{QVector<QPointF>()};
        sampler.centre(sampler.parts().first(), paintSteps, outline.first());
        fillOutlines(f, outline, stroke->brushColor());
        // Matches fillOutlines, which ignores an outline of fewer than three points.
        return outline.first().size() >= 3;
    }
    QVector<QPointF> points;
    bool drawn = false;
    for (const vInterval& part : sampler.parts()) {
        sampler.centre(part, paintSteps, points);
        if (points.size() < 2)
            continue;
        // Set again for each piece, because a fill recorded earlier in the list leaves other masks
        // and tests behind.
        prepareStrokeStencil(f);
        loadColour(f, stroke->brushColor());
        f->glBegin(GL_LINE_STRIP);
        for (const QPointF& p : qAsConst(points))
            f->glVertex2d(p.x(), p.y());
        f->glEnd();
        drawn = true;
    }
    return drawn;
}
