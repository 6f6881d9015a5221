#include "plugins/TCustomTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "geometry/vShape.h"
#include "model/StorageData.h"
#include "plugins/ICustomTemplateData.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"

#include <QBrush>
#include <QColor>
#include <QDomElement>
#include <QMutexLocker>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

const QString ObjectDataAttribute = QStringLiteral("object_data");

// The polyline length through 11 samples of every piece of the edge's
// extension but the piece added at each end; 0 for an extension of fewer
// than three pieces.
double boundaryLength(const vCurve& edge)
{
    if (edge.isNull())
        return 0.0;
    const vCurve extended = FormCalculator::expandCurve(edge);
    if (extended.isNull())
        return 0.0;
    const QVector<vSegment> pieces = extended->getSegments();
    if (pieces.size() < 3)
        return 0.0;
    double length = 0.0;
    for (int i = 1; i + 1 < pieces.size(); ++i) {
        QPointF previous = pieces.at(i).point(0.0);
        for (int k = 1; k <= 10; ++k) {
            const QPointF p = pieces.at(i).point(k / 10.0);
            length += std::hypot(p.x() - previous.x(), p.y() - previous.y());
            previous = p;
        }
    }
    return length;
}

double meanOfFirstTwo(const QList<vCurve>& edges)
{
    const double a = edges.size() > 0 ? boundaryLength(edges.at(0)) : 0.0;
    const double b = edges.size() > 1 ? boundaryLength(edges.at(1)) : 0.0;
    return (a + b) / 2.0;
}

// A path made of a first element at (-1, -1), a second at (-2, -2) and four
// corner points stands for a hole.
bool isHoleRecord(const QPainterPath& path)
{
    if (path.elementCount() != 6)
        return false;
    const QPainterPath::Element a = path.elementAt(0);
    const QPainterPath::Element b = path.elementAt(1);
    return a.x == -1.0 && a.y == -1.0 && b.x == -2.0 && b.y == -2.0;
}

} // namespace

CustomTemplateData::CustomTemplateData(ICustomTemplatePlugin* plugin)
{
    enabledSteps = 63;
    uplimit = 0;
    downlimit = 255;
    // Hairlines of 0.01 mm until the user sets widths of their own.
    multiplier = 0.01;
    base_width = 0.01;
    if (plugin)
        _attach(plugin);
}

CustomTemplateData::~CustomTemplateData() = default;

void CustomTemplateData::_attach(ICustomTemplatePlugin* plugin)
{
    _plugin = plugin;
    type = unsigned(plugin->type());
    icon = plugin->icon();
    setCaption(plugin->name());
    dataObject = plugin->createData();
    if (dataObject) {
        style = dataObject->templateMode() == 1 ? 1 : 2;
        object_data = dataObject->objectData();
        // The plug-in may announce from any thread; the slot only raises flags.
        if (QObject* notifier = dataObject->notifierObject())
            connect(notifier, SIGNAL(templateChanged()), this, SLOT(_template_changed()), Qt::DirectConnection);
    }
    needSources = true;
    setNeedRender(RenderAll);
}

unsigned int CustomTemplateData::objectType() const
{
    return type;
}

GraphicsData* CustomTemplateData::createData() const
{
    return new CustomTemplateData;
}

void CustomTemplateData::assign(const TGraphicsBase& other)
{
    StrokesTemplateData::assign(other);
    const auto* source = dynamic_cast<const CustomTemplateData*>(other.data());
    if (!source || source == this)
        return;
    // A copy made without a plug-in takes the kind and a state object of its own.
    if (!dataObject && source->_plugin)
        _attach(source->_plugin);
    object_data = source->dataObject ? source->dataObject->objectData() : source->object_data;
    if (dataObject)
        dataObject->setObjectData(object_data);
}

void CustomTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    StrokesTemplateData::writeData(element, doc, storage);
    element.setAttribute(ObjectDataAttribute, object_data);
}

bool CustomTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!StrokesTemplateData::readData(element, storage))
        return false;
    // An element of another kind carries no state of this plug-in.
    if (!storage || !storage->skipPluginData)
        object_data = element.attribute(ObjectDataAttribute);
    if (dataObject)
        dataObject->setObjectData(object_data);
    return true;
}

bool CustomTemplateData::checkChanges_s()
{
    const bool changed = StrokesTemplateData::checkChanges_s();
    if (dataObject && dataObject->isChanged()) {
        dataObject->applyChanges();
        setNeedRender(RenderAll);
        return true;
    }
    return changed;
}

// The plug-in sees the template's owner while it works for the template:
// when it names its source template and while it generates. It may keep the
// handle it is given as a counting one; left with it between times, it would
// keep the owner (and with it this template and the plug-in's state) alive
// for good, as the plug-in's state outlives the template. So the owner is
// lent for the work and taken back when it ends.
class CustomTemplateData::OwnerLoan
{
public:
    explicit OwnerLoan(CustomTemplateData* t) : _t(t), _lock(&t->_owner_lending)
    {
        _t->dataObject->setOwner(_t->owner());
    }
    ~OwnerLoan() { _t->dataObject->setOwner(TGraphicsBase()); }
    OwnerLoan(const OwnerLoan&) = delete;
    OwnerLoan& operator=(const OwnerLoan&) = delete;

private:
    CustomTemplateData* _t;
    QMutexLocker _lock;
};

void CustomTemplateData::_take_source_template()
{
    if (!dataObject)
        return;
    {
        const OwnerLoan loan(this);
        sourceTemplate = dataObject->sourceTemplate();
    }
    is_clone_strokes = false;
}

void CustomTemplateData::update_s()
{
    _take_source_template();
}

void CustomTemplateData::setOwner(const TGraphicsBase& newOwner)
{
    StrokesTemplateData::setOwner(newOwner);
    _take_source_template();
}

QList<unsigned int> CustomTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = StrokesTemplateData::getPropertiesList();
    if (!is_clone_strokes)
        list << EditorWidget;
    return list;
}

QImage CustomTemplateData::renderPreview(const QSize&, RenderParameters*)
{
    return icon.toImage();
}

qint64 CustomTemplateData::propertiesCode() const
{
    return qint64(quint32(type * 100000000u));
}

QPixmap CustomTemplateData::templatePixmat() const
{
    return icon;
}

void CustomTemplateData::setNeedRender(RenderStep step)
{
    if (step != RenderColors) {
        StrokesTemplateData::setNeedRender(step);
        return;
    }
    needSources = true;
    needContinuity = true;
    needBasrelief = true;
    needThickness = true;
    needColors = true;
}

void CustomTemplateData::_template_changed()
{
    setNeedRender(RenderAll);
}

QSizeF CustomTemplateData::formSize(FormCalculator* form)
{
    if (!form)
        return QSizeF(0.0, 0.0);
    return QSizeF(meanOfFirstTwo(form->rowEdges()), meanOfFirstTwo(form->columnEdges()));
}

void CustomTemplateData::createStrokes(RenderStrokesData* ctx)
{
    const QSizeF size = formSize(ctx ? ctx->formCalculator : nullptr);
    const QRectF rect(0.0, 0.0, size.width(), size.height());
    needSources = false;
    needContinuity = true;
    needColors = true;
    sourceRect = rect;
    source_curves = TGraphicsGroup();
    if (!dataObject)
        return;

    QList<QPainterPath> paths;
    {
        const OwnerLoan loan(this);
        paths = dataObject->createPaths(rect);
        style = dataObject->templateMode() == 1 ? 1 : 2;
        object_data = dataObject->objectData();
    }
    const QColor red(255, 0, 0);
    const QColor clear(0, 0, 0, 0);
    QList<TGraphicsBase> sources;
    if (style == 1) {
        for (const QPainterPath& path : paths) {
            const int count = path.elementCount();
            if (count < 2)
                continue;
            const QPainterPath::Element first = path.elementAt(0);
            const QPainterPath::Element last = path.elementAt(count - 1);
            const bool closed = std::abs(last.x - first.x) + std::abs(last.y - first.y) < 0.1;
            vCurve::convertPath(path, sources, closed, red, clear, 1.0);
        }
    } else {
        const QBrush fill{QColor::fromRgba(color())};
        const QBrush hole(color_mode == 1 ? Qt::black : Qt::white);
        for (const QPainterPath& path : paths) {
            if (path.elementCount() < 2)
                continue;
            QList<TGraphicsBase> curves;
            if (isHoleRecord(path)) {
                QPainterPath corners(QPointF(path.elementAt(2).x, path.elementAt(2).y));
                for (int i = 3; i < 6; ++i)
                    corners.lineTo(path.elementAt(i).x, path.elementAt(i).y);
                vCurve::convertPath(corners, curves, true, red, clear, 1.0);
                sources.append(vShape(curves, Qt::NoPen, hole, 1.0));
            } else {
                vCurve::convertPath(path, curves, true, red, clear, 1.0);
                sources.append(vShape(curves, Qt::NoPen, fill, 1.0));
            }
        }
    }
    source_curves = TGraphicsGroup(sources);
}

TCustomTemplate::TCustomTemplate(ICustomTemplatePlugin* plugin)
    : TStrokesTemplate(static_cast<StrokesTemplateData*>(new CustomTemplateData(plugin)))
{
}

ICustomTemplateData* TCustomTemplate::pluginData() const
{
    const auto* d = dynamic_cast<const CustomTemplateData*>(TStrokesTemplate::data());
    return d ? d->dataObject : nullptr;
}

QString TCustomTemplate::objectData() const
{
    const auto* d = dynamic_cast<const CustomTemplateData*>(TStrokesTemplate::data());
    return d ? d->object_data : QString();
}
