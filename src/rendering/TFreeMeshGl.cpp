// A free mesh on the canvas: the strips of its templates live in vertex
// buffers, filled once per change from the renderer's vertex store and drawn
// with one call per template on every paint.

#include "rendering/TFreeMesh.h"

#include "geometry/GlFunctions.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveGlCache.h"
#include "geometry/vShape.h"
#include "model/vEnvironment.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/PaintParams.h"

#include <QGLShaderProgram>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPen>
#include <QSet>

#include <memory>

namespace {

// These are compared with objectType(). The first three pick the solid templates drawn from cached
// pictures, the next two tell curves from shapes among strokes, guides and masks, and the last
// picks the templates whose guide curves are shown.
const unsigned int HalftoneType = 0x1001106u;
const unsigned int TracedAreaType = 0x1001109u;
const unsigned int PluginFillType = 0x1001113u;
const unsigned int CurveType = 0x1002400u;
const unsigned int ShapeType = 0x1002407u;
const unsigned int FreeCurvesType = 0x100110au;
// A template curve can follow another curve instead of the grid.
const unsigned int LinkedCurveProperty = 9991;

// Solid templates of these kinds are drawn from an image rasterised when the
// view has come to rest, whatever the number of their shapes.
bool isCachedKind(unsigned int type)
{
    return type == HalftoneType || type == TracedAreaType || type == PluginFillType;
}

// qFuzzyCompare is relative, so a coordinate that is exactly 0 matches nothing but 0 on the other
// side. A mismatch costs no more than another start of the cache timer in _paintGL_template.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
           && qFuzzyCompare(a.height(), b.height());
}

} // namespace

// The level index picks what is painted: a negative one paints all templates, 0 the first, and n
// the one at place n among the children that are templates. Indexes below 1 go on to the grid, the
// guides and the mask, while 1 and above stop after their template, so a mesh painted level by
// level gets those once. QPainter calls and raw GL calls must not mix: every QPainter drawing here
// stands outside a beginNativePainting/endNativePainting pair.
void FreeMeshData::paintGl(PaintParams* params)
{
    if (!params)
        return;
    QList<StrokesTemplateData*> all;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (StrokesTemplateData* t = _template_of(child))
            all.append(t);
    }
    const int index = params->levelIndex;
    // Index 0 is let through even when the mesh has no template, since the grid and mask are still
    // to be drawn in that pass.
    if (index >= 1 && index >= all.size())
        return;
    // Buffer names are valid in the context that made them, so nothing is drawn or uploaded unless
    // the context given is the current one.
    if (!params->context || QOpenGLContext::currentContext() != params->context)
        return;
    QOpenGLContext* context = params->context;
    QOpenGLFunctions_2_1* f = glFunctionsOf(context);
    if (!f)
        return;
    QPainter* painter = params->painter;

    // The overlays are ordinary QPainter images, so they must be drawn before native painting
    // begins. They end up below the strips and are drawn for all templates, whatever the level
    // index.
    if (painter) {
        for (StrokesTemplateData* t : all) {
            if (t->rasterOverlayValid)
                painter->drawImage(boundingRect(), t->rasterOverlay);
        }
        painter->beginNativePainting();
    }

    vCurveGlCache::track(context);
    if (glContext != context) {
        // Buffers of another context mean nothing here; every template is
        // drawn again from its next upload in this one.
        _release_gl_buffers();
        // This comes after the release, because _release_gl_buffers hands over the old buffer
        // names together with the old context that is still stored here.
        glContext = context;
    }

    f->glMatrixMode(GL_MODELVIEW);
    f->glPushMatrix();
    if (painter) {
        const double ratio = params->devicePixelRatio > 0 ? params->devicePixelRatio : 1;
        GLfloat m[16];
        // QTransform multiplies from left to right: a point first goes through the painter's
        // transform and is then scaled to physical pixels. With a ratio of 2, a point that the
        // painter puts at (10, 5) lands at (20, 10). Without a painter, the matrix the caller has
        // loaded stays in force.
        glColumnMatrix(painter->combinedTransform() * QTransform::fromScale(ratio, ratio), m);
        f->glLoadMatrixf(m);
    }
    f->glEnable(GL_BLEND);
    f->glEnable(GL_ALPHA_TEST);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // While strokes are being built the flag stays set, so the upload waits for a later paint
    // instead of being lost.
    if (isDisplayListDirty() && strokesBuilt && !buildInProgress) {
        setDisplayListDirty(false);
        _update_gl_data(f);
    }

    if (params->drawContent && !buildInProgress) {
        if (index < 0) {
            for (StrokesTemplateData* t : all) {
                if (!t->isSimpleThickness() || t->style == 2)
                    _paintGL_template(f, t, params);
                else
                    _paintGL_simple_template(f, t, params);
            }
        } else if (index < all.size()) {
            StrokesTemplateData* t = all.at(index);
            if (!t->isSimpleThickness())
                _paintGL_template(f, t, params);
            else
                _paintGL_simple_template(f, t, params);
        }
    }

    // This early way out has to undo the same things as the end of the method: the two GL
    // capabilities, the pushed matrix and native painting. A new piece of GL state needs its reset
    // in both places.
    if (index >= 1) {
        f->glDisable(GL_ALPHA_TEST);
        f->glDisable(GL_BLEND);
        f->glPopMatrix();
        if (painter)
            painter->endNativePainting();
        return;
    }
    // The bounds are updated on a local calculator here, and the guide curves are then laid out
    // from it, whereas _update_gl_data updates the bounds of the mesh itself.
    FormCalculator form;
    cloneFormCalculatorTo(form);
    _update_bounds(form);
    f->glLineWidth(1.0f);
    const bool highlighted = _has_selection() || params->selectedOwner;
    if (painter && params->maskOverlay && !isUnbounded() && highlighted) {
        if (_z_mask_enabled && (!_z_scene_positive.isEmpty() || !_z_scene_other.isEmpty())) {
            painter->endNativePainting();
            painter->save();
            painter->setOpacity(1.0);
            painter->setBrush(Qt::NoBrush);
            // A cosmetic pen keeps its width of one pixel at any zoom.
            QPen pen(QBrush(params->selectionColor), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            pen.setCosmetic(true);
            painter->setPen(pen);
            for (const QPolygonF& cell : qAsConst(_z_scene_positive))
                painter->drawPolygon(cell, Qt::WindingFill);
            // The second set of cells gets a faint red: the value reads as alpha, red, green,
            // blue, so alpha is 0x19, or 25 of 255, which is about a tenth.
            pen.setColor(QColor::fromRgba(0x19c86464u));
            painter->setPen(pen);
            for (const QPolygonF& cell : qAsConst(_z_scene_other))
                painter->drawPolygon(cell, Qt::WindingFill);
            painter->restore();
            painter->beginNativePainting();
        }
        // Native painting must be open at this call: _draw_grid_edges closes it for its own
        // drawing and opens it again before it returns.
        _draw_grid_edges(params);
    }

    if (painter) {
        // Unlike _draw_grid_edges, _draw_guide_curves does not switch native painting itself, so
        // the caller wraps it.
        painter->endNativePainting();
        _draw_guide_curves(painter, form);
        painter->beginNativePainting();
    }

    f->glDisable(GL_ALPHA_TEST);
    f->glDisable(GL_BLEND);
    f->glPopMatrix();
    if (!painter)
        return;
    painter->endNativePainting();
    if (!params->maskOverlay || !highlighted)
        return;

    const QList<TGraphicsBase> mask = getCombinedVectorMask(TGraphicsBase());
    if (!mask.isEmpty()) {
        painter->save();
        // The inverse of the mesh's transform is put in front of the painter's, so the curves of a
        // mask that is not pinned pass through it first. It has to be in place before the combined
        // transform is read below.
        if (!isMaskPinned())
            painter->setTransform(transform().inverted(), true);
        const QTransform tm = painter->combinedTransform();
        painter->resetTransform();
        painter->setRenderHints(QPainter::Antialiasing);
        QPainterPath all;
        for (const TGraphicsBase& item : mask) {
            if (item.isNull() || item->objectType() != CurveType)
                continue;
            const vCurve curve(item);
            curve->updateCurve();
            all.addPath(curve->transform().map(curve.getPath()));
        }
        // A painter path fills by the odd-even rule unless told otherwise, so adding the bounding
        // rectangle turns the mask curves into holes. A point within the rectangle and outside the
        // curves is enclosed once and gets tinted; a point inside one curve is enclosed twice and
        // stays clear; where two curves overlap it is enclosed three times and is tinted again.
        all.addRect(boundingRect());
        QColor fill = params->selectionColor;
        // The tint has a fifth of the outline's strength: at an opacity of 0.5 the fill gets alpha
        // 0.1 and the outline 0.5. The bounds keep setAlphaF within the range it accepts.
        fill.setAlphaF(qBound(0.0, params->opacity * 0.2, 1.0));
        QColor outline = params->selectionColor;
        outline.setAlphaF(qBound(0.0, params->opacity, 1.0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawPath(tm.map(all));
        QPen pen(QBrush(outline), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tm.map(all));
        painter->restore();
    }
    if (!wrinkles().isEmpty()) {
        painter->save();
        if (!isMaskPinned())
            painter->setTransform(transform().inverted(), true);
        painter->setRenderHints(QPainter::Antialiasing);
        QPen pen(QBrush(Qt::green), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        for (const TGraphicsBase& item : wrinkles()) {
            if (item.isNull() || item->objectType() != CurveType)
                continue;
            const vCurve curve(item);
            curve->updateCurve();
            painter->drawPath(curve.getPath());
        }
        painter->restore();
    }
}

// Draws the grid lines and a small square on each of their corner nodes. It returns early without
// a painter; otherwise native painting is left open, as it was found.
void FreeMeshData::_draw_grid_edges(PaintParams* params)
{
    QPainter* painter = params->painter;
    if (!painter)
        return;
    painter->endNativePainting();
    painter->save();
    painter->setOpacity(painter->opacity() * params->opacity);
    QColor colour = params->selectionColor;
    colour.setAlphaF(qBound(0.0, painter->opacity() * params->opacity, 1.0));
    // While enbl_move is set, the lines are solid and 3 pixels wide; otherwise they are dotted and
    // 2 wide.
    QPen pen(QBrush(colour), enbl_move ? 3.0 : 2.0, enbl_move ? Qt::SolidLine : Qt::DotLine, Qt::SquareCap,
             Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QTransform t = painter->combinedTransform();
    // With the transform reset, the edges are mapped to device coordinates by hand, so the node
    // squares keep their size at any zoom. A node mapped to (100, 40) gets a square from (98.5,
    // 38.5) to (101.5, 41.5).
    painter->resetTransform();
    for (const vCurve& edge : _all_edges(*this)) {
        if (edge.isNull())
            continue;
        // The brush is taken off for the path, as a filled path would cover the area the edge
        // encloses, and put back for the squares.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(t.map(edge.getPath()));
        painter->setBrush(QBrush(colour));
        for (const vNode& node : edge->nodes()) {
            if (node.kind() == vNode::Corner)
                painter->drawRect(QRectF(t.map(node.position) - QPointF(1.5, 1.5), QSizeF(3, 3)));
        }
    }
    painter->restore();
    painter->beginNativePainting();
}

// The walk starts at the object itself and climbs through its owners, so a template also counts as
// selected when something that owns it is.
bool FreeMeshData::isSelectedInChain(const TGraphicsBase& object)
{
    for (TGraphicsBase item = object; !item.isNull(); item = item->owner()) {
        if (item->isSelected())
            return true;
    }
    return false;
}

// Gathers the guide curves of the visible, selected free curve templates into one path in device
// coordinates and strokes it once in red. Clone templates are passed over. The painter must be
// outside native painting.
void FreeMeshData::_draw_guide_curves(QPainter* painter, FormCalculator& form)
{
    const QTransform view = painter->combinedTransform();
    QPainterPath guides;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        StrokesTemplateData* t = _template_of(child);
        if (!t || t->objectType() != FreeCurvesType || t->is_clone_strokes || !t->isVisible()
            || !isSelectedInChain(child))
            continue;
        const TGraphicsGroup curves = TFreeStrokesTemplate(child).templateCurves();
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& item : curves->children()) {
            if (item.isNull() || item->objectType() != CurveType)
                continue;
            vxGraphics linked;
            if (item->getPropertyObject(LinkedCurveProperty, linked) && !linked.isNull()
                && linked->objectType() == CurveType) {
                // A linked curve brings its own transform and its own path, so it goes through
                // that transform and then the view. A curve without a link gets its path from the
                // grid calculator and needs the view alone.
                const vCurve curve(linked);
                guides.addPath((curve->transform() * view).map(curve.getPath()));
            } else {
                guides.addPath(view.map(vCurve(item)->getPath(&form)));
            }
        }
    }
    if (guides.isEmpty())
        return;
    painter->save();
    painter->setPen(QPen(QBrush(Qt::red), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->resetTransform();
    painter->drawPath(guides);
    painter->restore();
}

bool FreeMeshData::_has_selection()
{
    if (isSelected())
        return true;
    for (const vCurve& edge : _all_edges(*this)) {
        if (!edge.isNull() && edge->isSelected())
            return true;
    }
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (StrokesTemplateData* t = _template_of(child)) {
            if (t->isSelected())
                return true;
        }
    }
    return false;
}

// Runs with the context current, when the mesh is dirty and its strokes are built. It refreshes
// just the templates whose ids are marked stale, then sweeps out what belongs to templates no
// longer in the mesh.
void FreeMeshData::_update_gl_data(QOpenGLFunctions_2_1* f)
{
    _update_bounds(*this);
    QSet<quint32> present;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        StrokesTemplateData* t = _template_of(child);
        if (!t)
            continue;
        const quint32 id = t->objectId();
        // The id is noted before the stale test. If unchanged templates were skipped first, the
        // sweep below would take them for absent and delete their buffers.
        present.insert(id);
        if (!staleDisplayLists.contains(id))
            continue;
        imageCache.remove(id);
        pathCache.remove(id);
        // A display list takes precedence over the buffer in _paintGL_simple_template, so its
        // entry must go or the new vertices would never be shown.
        displayLists.remove(id);
        staleDisplayLists.remove(id);
        if (t->style == 1)
            _upload_vertex_arrays(f, t);
    }
    _drop_absent_lists(f, present);
    // A template that left the mesh takes its buffer along.
    QVector<GLuint> gone;
    for (auto it = glBuffers.begin(); it != glBuffers.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value() != 0)
            gone.append(it.value());
        stripFirsts.remove(it.key());
        stripCounts.remove(it.key());
        stripTotals.remove(it.key());
        // The entry is erased through the iterator, which then stands on the next one. The buffer
        // name was read before that, and the names are deleted together after the loop.
        it = glBuffers.erase(it);
    }
    if (!gone.isEmpty())
        f->glDeleteBuffers(gone.size(), gone.constData());
    if (preview().isNull())
        updatePreviewIcon();
}

// Moves the renderer's strips for one template into its GL buffer. The mutex is held until the
// method returns, because the renderer's store is read and emptied here. When the store has
// nothing for the id, the buffer and strip tables stay as they are.
void FreeMeshData::_upload_vertex_arrays(QOpenGLFunctions_2_1* f, StrokesTemplateData* strokesTemplate)
{
    vStrokesProcessor* renderer = vStrokesProcessor::active();
    if (!renderer || !strokesTemplate)
        return;
    const quint32 id = strokesTemplate->objectId();
    QMutexLocker locker(&renderer->vboMutex);
    if (!renderer->vertexArrays.contains(id))
        return;
    // The arrays are made here, one template at a time, and let go once the
    // buffer holds them. The buffer keeps x and y only: z is always 0, which
    // is what a vertex of two coordinates gives.
    const vStrokesProcessor::VertexArrays arrays = renderer->vertexArrays.value(id);
    renderer->vertexArrays.remove(id);
    // Vertices are counted strip by strip, not from the sum of all floats. Two strips of 11 and 10
    // floats hold 3 vertices each, 6 in all, while their 21 floats together would suggest 7.
    int vertices = 0;
    for (const QVector<float>& strip : arrays)
        vertices += strip.size() / 3;
    QVector<float> data(2 * vertices);
    QVector<int> firsts, counts;
    firsts.reserve(arrays.size());
    counts.reserve(arrays.size());
    float* out = data.data();
    vertices = 0;
    for (const QVector<float>& strip : arrays) {
        // A partial vertex at the end of an array is left out, so that the
        // next strip starts where its first says.
        const int count = strip.size() / 3;
        // Strips of 12 and 9 floats have 4 and 3 vertices: the firsts become 0 and 4, the counts 4
        // and 3, and the buffer holds 14 floats.
        firsts.append(vertices);
        counts.append(count);
        const float* in = strip.constData();
        for (int i = 0; i < count; ++i, in += 3, out += 2) {
            out[0] = in[0];
            out[1] = in[1];
        }
        vertices += count;
    }
    // A template keeps its buffer name across uploads; glBufferData replaces the whole storage, so
    // the new data may be of another size.
    GLuint buffer = glBuffers.value(id, 0);
    if (buffer == 0) {
        f->glGenBuffers(1, &buffer);
        glBuffers.insert(id, buffer);
    }
    f->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size()) * GLsizeiptr(sizeof(float)), data.constData(),
                    GL_STATIC_DRAW);
    // A buffer left bound would make later client-side vertex pointers be read as offsets into it.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    stripFirsts.insert(id, firsts);
    stripCounts.insert(id, counts);
    stripTotals.insert(id, arrays.size());
}

// Draws one template in a single colour under its own transform, from its display list if it has
// one and otherwise from its vertex buffer. The matrix is pushed and popped so that the transform
// does not reach the next template.
void FreeMeshData::_paintGL_simple_template(QOpenGLFunctions_2_1* f, StrokesTemplateData* strokesTemplate,
                                            PaintParams* params)
{
    if (!strokesTemplate->isVisible())
        return;
    const QColor colour = QColor::fromRgba(strokesTemplate->color());
    f->glColor3f(GLfloat(colour.redF()), GLfloat(colour.greenF()), GLfloat(colour.blueF()));
    f->glPushMatrix();
    if (!strokesTemplate->transform().isIdentity()) {
        GLfloat m[16];
        glColumnMatrix(strokesTemplate->transform(), m);
        f->glMultMatrixf(m);
    }
    std::unique_ptr<QGLShaderProgram> highlight;
    if (params && params->selectionFrame && strokesTemplate->isSelected()) {
        const QColor c = params->selectionColor;
        // The fragment shader replaces the colour set above with the selection colour; vertices
        // still go through the fixed pipeline. Each component is written with two significant
        // digits, so 0.502 becomes 0.5, and with a decimal point in any locale, as GLSL requires.
        // If the program fails to compile, link or bind, the template is drawn in its own colour.
        const QString source = QStringLiteral("void main(){    gl_FragColor = vec4(%1, %2, %3, %4);}")
                                   .arg(c.redF(), 2, 'g', 2)
                                   .arg(c.greenF(), 2, 'g', 2)
                                   .arg(c.blueF(), 2, 'g', 2)
                                   .arg(c.alphaF(), 2, 'g', 2);
        highlight.reset(new QGLShaderProgram);
        if (!highlight->addShaderFromSourceCode(QGLShader::Fragment, source) || !highlight->link()
            || !highlight->bind())
            highlight.reset();
    }
    const quint32 id = strokesTemplate->objectId();
    const quint32 list = displayLists.value(id, 0);
    if (list != 0) {
        f->glCallList(list);
    } else {
        const GLuint buffer = glBuffers.value(id, 0);
        const QVector<int> firsts = stripFirsts.value(id);
        const QVector<int> counts = stripCounts.value(id);
        // The draw call reads n entries from both tables, so n is held to the shortest. After
        // _drop_drawing_caches the tables are empty while the buffer remains: n is then 0 and
        // nothing is drawn from it.
        const int n = qMin(stripTotals.value(id, 0), qMin(firsts.size(), counts.size()));
        if (buffer != 0 && n > 0) {
            f->glEnable(GL_LINE_SMOOTH);
            f->glEnable(GL_BLEND);
            f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            f->glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
            f->glEnableClientState(GL_VERTEX_ARRAY);
            f->glBindBuffer(GL_ARRAY_BUFFER, buffer);
            // With a buffer bound, the null pointer means offset 0 within it, so the bind must
            // come first.
            f->glVertexPointer(2, GL_FLOAT, 0, nullptr);
            f->glMultiDrawArrays(GL_TRIANGLE_STRIP, firsts.constData(), counts.constData(), n);
            f->glBindBuffer(GL_ARRAY_BUFFER, 0);
            f->glDisableClientState(GL_VERTEX_ARRAY);
        }
    }
    if (highlight)
        highlight->release();
    f->glPopMatrix();
}

// Draws a template from its cached picture when there is one, and otherwise falls back to its
// strips. On the way it records the visible area that _rebuid_cache works from, as that method has
// no painter to ask.
void FreeMeshData::_paintGL_template(QOpenGLFunctions_2_1* f, StrokesTemplateData* strokesTemplate,
                                     PaintParams* params)
{
    if (!strokesTemplate->isVisible() || buildInProgress)
        return;
    if (QPainter* painter = params->painter) {
        const QRect viewport = painter->viewport();
        viewportRect = QRectF(0, 0, viewport.width(), viewport.height());
        double grow = 0.0;
        for (const TGraphicsBase& child : GraphicsGroupData::children()) {
            if (StrokesTemplateData* t = _template_of(child))
                grow += t->multiplier;
        }
        // The bounds are widened by the sum of all templates' multipliers before they are cut to
        // the view. With multipliers adding up to 5, bounds of 100 by 100 become 110 by 110; an
        // 800 by 600 viewport at zoom 2 covers 400 by 300 in mesh units, so at most the 110 by 110
        // is kept.
        const QRectF around = boundingRect().adjusted(-grow, -grow, grow, grow);
        visibleRect = painter->combinedTransform().inverted().mapRect(viewportRect).intersected(around);
    }
    if (isCachedKind(strokesTemplate->objectType())) {
        // Stopping first also cancels a pending start when the view is back on the cached area;
        // otherwise the wait begins anew with this paint.
        _cache_timer.stop();
        // An undo puts back a template under a new id: the pictures of the
        // one it replaced do not stand for it.
        const bool missing = strokesTemplate->style == 2 && !pathCache.contains(strokesTemplate->objectId());
        if (!sameRect(cacheRect, visibleRect) || pathCache.isEmpty() || missing)
            _cache_timer.start();
    }
    const auto cached = imageCache.constFind(strokesTemplate->objectId());
    if (cached != imageCache.constEnd()) {
        if (QPainter* painter = params->painter) {
            painter->endNativePainting();
            painter->save();
            // The picture is drawn into the area it was made for, not the present one, so during a
            // zoom or pan it is stretched and moved along until it is made again.
            painter->drawImage(cacheRect, cached.value());
            painter->restore();
            painter->beginNativePainting();
        }
        return;
    }
    _paintGL_simple_template(f, strokesTemplate, params);
}

// Renders the style 2 templates to pictures covering the area last seen by _paintGL_template. The
// old pictures go first, so an early return leaves none and the templates are drawn from their
// strips.
void FreeMeshData::_rebuid_cache()
{
    imageCache.clear();
    pathCache.clear();
    cacheRect = visibleRect;
    if (cacheRect.width() <= 0.0 || cacheRect.height() <= 0.0 || viewportRect.width() <= 0.0)
        return;
    // One scale serves both directions and makes the picture as wide as the viewport: a viewport
    // 800 wide and an area of 200 by 100 give a scale of 4 and a picture of 800 by 400. A very
    // flat area can round to a height of 0, which the size test catches.
    const double s = viewportRect.width() / cacheRect.width();
    const QSize size(qRound(cacheRect.width() * s), qRound(cacheRect.height() * s));
    if (size.isEmpty())
        return;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        StrokesTemplateData* t = _template_of(child);
        if (!t || t->style != 2 || imageCache.contains(t->objectId()))
            continue;
        // The scene is made on first use and emptied for each template; _release_gl_buffers
        // deletes it.
        if (!_cache_scene)
            _cache_scene = new QGraphicsScene;
        _cache_scene->clear();
        _cache_scene->setBackgroundBrush(Qt::transparent);
        const quint32 id = t->objectId();
        if (isCachedKind(t->objectType()) && !pathCache.contains(id)) {
            const QBrush brush(QColor::fromRgba(t->color()));
            for (const TGraphicsBase& stroke : t->children()) {
                if (stroke.isNull())
                    continue;
                // A shape keeps its own fill, as in the exported output.
                QPainterPath path;
                QBrush fill = brush;
                if (stroke->objectType() == ShapeType) {
                    const vShape shape(stroke);
                    path = shape.getPath();
                    fill = QBrush(shape.brush().color());
                } else if (stroke->objectType() == CurveType) {
                    path = vCurve(stroke).getPath();
                } else {
                    continue;
                }
                QGraphicsPathItem* item = _cache_scene->addPath(path, Qt::NoPen, fill);
                item->setZValue(1);
            }
            // The stored path is empty on purpose: just the presence of the id is tested, here and
            // in _paintGL_template.
            pathCache.insert(id, QPainterPath());
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is copied into the cache.
            QPainter painter(&image);
            _cache_scene->render(&painter, QRectF(image.rect()), cacheRect, Qt::KeepAspectRatio);
        }
        imageCache.insert(id, image);
    }
    if (vEnvironment* environment = vEnvironment::instance())
        environment->updateWorkspace();
}

// Forgets where the strips lie but keeps the buffer names, so the next upload fills the same
// buffers again.
void FreeMeshData::_drop_drawing_caches()
{
    stripFirsts.clear();
    stripCounts.clear();
    stripTotals.clear();
}

// Makes no GL call itself, since the buffers' context need not be current: the names are
// collected, the tables emptied, and the names passed on with the context they belong to. It must
// run before glContext changes.
void FreeMeshData::_release_gl_buffers()
{
    delete _cache_scene;
    _cache_scene = nullptr;
    QVector<unsigned int> names;
    for (quint32 name : qAsConst(glBuffers)) {
        if (name != 0)
            names.append(name);
    }
    glBuffers.clear();
    _drop_drawing_caches();
    if (!names.isEmpty())
        vCurveGlCache::releaseBuffers(glContext, names);
}
