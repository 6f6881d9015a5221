// Fuzz target of the reader of the own clipboard format: the bytes a paste
// takes off the clipboard, turned into the objects it would add, which must
// then survive what the document does with them.

#include "FuzzSupport.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TObjects.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"

#include <QTransform>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Payloads as copies make them: a selection of forms, groups and curves
// inside placed layers, a shared curve, a template, a free-curve template's
// own curve.
bool writeSeeds(const QString& dir)
{
    QList<QByteArray> files;
    bool ok = true;
    auto seed = [&](const QString& name, const QList<TGraphicsBase>& objects) {
        const QByteArray bytes = vProjectHandler::clipboardPayload(objects);
        files.append(bytes);
        ok &= fuzzsupport::writeSeed(dir, name, bytes);
    };

    TLayer layer;
    layer->setCaption(QStringLiteral("Слой"));
    layer->setTransform(QTransform::fromTranslate(12, 7).rotate(3));
    TFreeMesh mesh(QRectF(0, 0, 60, 40));
    mesh->setCaption(QStringLiteral("Form"));
    mesh->addTemplate(TLinearStrokesTemplate());
    TFreeCurveStrokesTemplate drawings;
    const vCurve templateCurve = vCurve::splineAt({QPointF(0.1, 0.2), QPointF(0.5, 0.4), QPointF(0.9, 0.1)});
    drawings->addTemplateCurve(templateCurve);
    mesh->addTemplate(drawings);
    layer->addChild(mesh);
    TStrokesGroup strokes;
    strokes->addTemplate(TLinearStrokesTemplate());
    layer->addChild(strokes);

    const vCurve shared = vCurve::createRect(QRectF(0, 0, 10, 5));
    shared->setTransform(QTransform::fromScale(2, 3));
    TGraphicsGroup first;
    first->addChild(vCurve::createCircle(QRectF(-5, -5, 10, 10)));
    first->addChild(shared);
    TGraphicsGroup second;
    second->addChild(shared);
    layer->addChild(first);
    layer->addChild(second);

    seed(QStringLiteral("empty.xml"), {});
    seed(QStringLiteral("form.xml"), {mesh});
    seed(QStringLiteral("strokes-group.xml"), {strokes});
    seed(QStringLiteral("template.xml"), {mesh->childAt(0)});
    seed(QStringLiteral("template-curve.xml"), {templateCurve});
    seed(QStringLiteral("shared.xml"), {first, second, shared});
    seed(QStringLiteral("everything.xml"), {layer, mesh, strokes, first});
    return ok && fuzzsupport::writeDictionary(dir, fuzzsupport::xmlDictionary(files));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QList<TGraphicsBase> objects;
    if (!vProjectHandler::readClipboardPayload(bytes, objects))
        return 0;
    // Pasted objects join a layer (templates a form), and get copied again.
    TLayer layer;
    for (const TGraphicsBase& object : objects) {
        if (!TObjects::isStrokesTemplate(object->objectType()))
            layer->addChild(object);
        fuzzsupport::saveAndReload(object);
    }
    // A paste copied again pastes as itself; a copy that writes nothing of
    // what was pasted lost it.
    const QByteArray first = vProjectHandler::clipboardPayload(objects);
    if (!objects.isEmpty() && first == vProjectHandler::clipboardPayload({})) {
        std::fprintf(stderr, "clipboard: a copy of %d pasted objects wrote none\n", objects.size());
        std::abort();
    }
    QList<TGraphicsBase> pasted;
    const bool reread = vProjectHandler::readClipboardPayload(first, pasted);
    const QByteArray second = reread ? vProjectHandler::clipboardPayload(pasted) : QByteArray();
    fuzzsupport::expectSameSaves("clipboard", first, reread, second);
    return 0;
}
