/*
 * Keeps a preset's stroke templates in a group of their own, stores that group inside the preset's
 * element and renders a preview from it. Copies are made by writing objects to a scratch XML
 * element and reading them back, which yields new objects instead of shared ones. The preview
 * takes its strokes through the same copying, so rendering leaves the stored templates alone.
 */
#include "library/vPresetTemplate.h"

#include "model/StorageData.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TBigPict.h"
#include "view/vGLWidget.h"

#include <QDomDocument>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

constexpr unsigned int PresetType = 0x1000112u;

// A group read from an element, or an empty one when the element holds
// nothing usable: a preset always has a group to copy from and render.
TGraphicsGroup readTemplatesGroup(QDomElement element, StorageData* storage)
{
    if (element.isNull() || !storage)
        return TGraphicsGroup();
    TGraphicsPersistent object = vEnvironment::readObject(element, storage);
    // An object of another kind is dropped here, so callers can use the result as a group without
    // testing it.
    if (object.isNull() || !dynamic_cast<GraphicsGroupData*>(object.data()))
        return TGraphicsGroup();
    return TGraphicsGroup(vxGraphics(object));
}

} // namespace

PresetTemplateData::PresetTemplateData() = default;

PresetTemplateData::~PresetTemplateData()
{
    _templates.release();
}

unsigned int PresetTemplateData::objectType() const
{
    return PresetType;
}

GraphicsData* PresetTemplateData::createData() const
{
    return new PresetTemplateData;
}

void PresetTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    QDomElement templates = doc.createElement(QStringLiteral("Templates"));
    templates.setAttribute(QStringLiteral("type"), QString::number(_templates->objectType()));
    _templates->writeData(templates, doc, storage);
    element.appendChild(templates);
    // An empty trailer the reader never takes for a preview.
    element.appendChild(doc.createElement(QStringLiteral("PreviewIcon")));
}

bool PresetTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    const bool result = GraphicsBaseData::readData(element, storage);
    // A missing or unusable element leaves an empty group and does not fail the read; the result
    // reports only on the base data. Templates held before are replaced either way.
    _templates = readTemplatesGroup(element.firstChildElement(QStringLiteral("Templates")), storage);
    return result;
}

QRectF PresetTemplateData::boundingRect()
{
    return QRectF(0, 0, 100, 100);
}

QImage PresetTemplateData::renderPreview(const QSize& size, RenderParameters* params)
{
    QImage ramp(size, QImage::Format_ARGB32);
    if (ramp.isNull())
        return QImage();
    ramp.fill(0xff000000u);
    {
        // The inner block ends the painter before the ramp is handed on as a picture.
        QPainter painter(&ramp);
        QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::white);
        painter.setBrush(gradient);
        painter.drawRect(QRect(0, 0, size.width(), size.height()));
    }

    // At least one cell: a tiny preview still gets a mesh to build on.
    const double cellsWide = std::max(1.0, std::round(size.width() / 8.0));
    const double cellsHigh = std::max(1.0, std::round(size.height() / 8.0));
    // The mesh is measured in cells of 8 pixels: a preview of 100 by 60 gives 12.5 and 7.5,
    // rounded to 13 by 8 cells, while 3 by 3 would round to 0 and gets one cell.
    TFreeMesh mesh(QRectF(0, 0, cellsWide, cellsHigh));
    // Copies, so the preset's own templates never get the preview mesh as
    // their owner nor its built strokes.
    vPresetTemplate self(this);
    mesh->addTemplates(self.templates(), false);

    RenderStrokesData ctx;
    double resolution = 1.0;
    if (vGLWidget* view = vEnvironment::glWidget()) {
        const double documentResolution = view->document().resolution();
        // NaN and zero fail the first test, infinity the second; the resolution then stays at 1.0,
        // as it does without a view.
        if (documentResolution > 0 && std::isfinite(documentResolution))
            resolution = documentResolution;
    }
    ctx.resolution = resolution;

    TBigPict source(ramp, 1.0, 1.0, true);
    // The same 8 that divides the size into cells above; the two have to change together.
    source.setResolution(8.0);
    mesh->setOwnSourcePict(source);
    ctx.sourcePict = source;
    // The strokes have to be built, with the source picture already set, before the mesh can
    // render them.
    mesh->buildStrokes(&ctx);
    return mesh->renderPreview(size, params);
}

// Starts from a new empty preset, which is also the result for a null group. Each child is copied
// on its own, so one that is null or cannot be read back is left out and the others keep their
// order.
vPresetTemplate::vPresetTemplate(const TStrokesGroup& group) : vPresetTemplate(createInstance())
{
    if (group.isNull())
        return;
    QDomDocument scratch(QStringLiteral("root"));
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull())
            continue;
        QDomElement element = scratch.createElement(QStringLiteral("tmpl"));
        StorageData writing;
        writing.writePictures = false;
        writing.writePreviews = false;
        writing.compressCurves = false;
        writing.writeTemplateCurves = true;
        element.setAttribute(QStringLiteral("type"), QString::number(child->objectType()));
        child->writeData(element, scratch, &writing);
        StorageData reading;
        reading.writePictures = true;
        reading.writeTemplateCurves = true;
        const TGraphicsBase copy(vxGraphics(vEnvironment::readObject(element, &reading)));
        if (!copy.isNull())
            data()->templatesGroup()->add(copy);
    }
}

vPresetTemplate vPresetTemplate::createInstance()
{
    return vPresetTemplate(new PresetTemplateData);
}

// Copies the whole group in one go, pictures included, unlike the constructor above, which leaves
// them out. A null preset or a copy that does not come back as a group gives an empty list.
QList<TGraphicsBase> vPresetTemplate::templates() const
{
    if (isNull())
        return {};
    QDomDocument scratch(QStringLiteral("clone"));
    QDomElement element = scratch.createElement(QStringLiteral("templates"));
    const TGraphicsGroup& own = data()->templatesGroup();
    StorageData writing;
    writing.writePictures = true;
    writing.writePreviews = false;
    writing.compressCurves = false;
    writing.writeTemplateCurves = true;
    element.setAttribute(QStringLiteral("type"), QString::number(own->objectType()));
    own->writeData(element, scratch, &writing);
    StorageData reading;
    reading.writePictures = true;
    reading.writeTemplateCurves = true;
    const TGraphicsPersistent copy = vEnvironment::readObject(element, &reading);
    auto* group = copy.isNull() ? nullptr : dynamic_cast<GraphicsGroupData*>(copy.data());
    if (!group)
        return {};
    // The scratch group goes with this call; the copies outlive it.
    return group->children();
}

// Can be const because it changes the preset behind the handle, not the handle; other handles to
// the same preset see the new picture.
void vPresetTemplate::setPreviewPreset(const QImage& image) const
{
    if (isNull())
        return;
    data()->setPreview(TBigPict(image, 1.0, 1.0, true));
}
