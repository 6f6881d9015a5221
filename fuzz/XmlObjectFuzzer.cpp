// Fuzz target of the XML object reader: one object file, read as the
// single-object file container (`readDataFromFile` into a group) and as one
// object element (`vEnvironment::readObject`), then saved and read back.

#include "FuzzSupport.h"
#include "MemoryFile.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TMaskGraphGroup.h"
#include "model/TObjects.h"
#include "model/XmlParsing.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "plugins/TCustomTemplate.h"
#include "rendering/TCurlMesh.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "rendering/vHiddenLayer.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/WrinkleRec.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

#include <QBrush>
#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QPen>
#include <QTransform>

#include <cstdint>

namespace {

// Every kind the factory knows by code, each written as a new object: the
// seeds reach every kind's reader at least once.
const unsigned int KindCodes[] = {
    0x1000003u, 0x1000100u, 0x1000102u, 0x1000103u, 0x1000110u, 0x1000111u, 0x1000112u,
    0x1000180u, 0x1000181u, 0x1000182u, 0x1000184u, 0x1000185u, 0x1000186u, 0x1000187u,
    0x1000200u, 0x1000201u, 0x1008001u, 0x1000400u, 0x1000800u, 0x1002400u, 0x1002406u,
    0x1002407u, 0x1001101u, 0x1001102u, 0x1001103u, 0x1001104u, 0x1001105u, 0x1001106u,
    0x1001107u, 0x1001108u, 0x1001109u, 0x100110au, 0x1004100u, 0x1004101u,
    fuzzsupport::PluginTemplateType};

// Type codes the mutator swaps in; besides the factory's kinds, codes of
// kinds that only the old stream or nothing at all makes.
QList<QByteArray> typeTokens()
{
    QList<QByteArray> tokens;
    for (const unsigned int code : KindCodes)
        tokens.append("type=\"" + QByteArray::number(code) + "\"");
    for (const unsigned int code : {0x1000001u, 0x1000002u, 0x1000801u, 0x1000802u, 0x1002401u, 0x1002402u, 0u})
        tokens.append("type=\"" + QByteArray::number(code) + "\"");
    return tokens;
}

TPict smallPicture(int width = 6, int height = 4)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x % 256, 60 * y % 256, 128, 255 - 20 * x % 256));
    return TPict(image, 2.0, 2.0);
}

QString wrinkleText(double smooth, double shift, bool active)
{
    WrinkleRec record;
    record.smooth = smooth;
    record.shift = shift;
    record.active = active;
    QString text;
    record.writeData(text);
    return text;
}

// The kinds that came after the first round, each with content for its own
// reader: a free mesh holding the outlines, traced-area, free-curve and
// plug-in templates, a wrinkle and a vector mask; a curl mesh; a
// hidden-image layer with its pictures, meshes and grids.
TGraphicsGroup laterKindsTree()
{
    TGraphicsGroup root;
    root->setCaption(QStringLiteral("later kinds"));

    TFreeMesh mesh(QRectF(0, 0, 60, 40));
    TAutoWireFrameStrokesTemplate outlines;
    outlines->detailing = 40;
    outlines->outline_type = 2;
    outlines->mask_gen = true;
    outlines->base_x1 = 1.0;
    outlines->base_y1 = 1.0;
    mesh->addTemplate(outlines);
    TTracedAreaTemplate traced;
    traced->detailing = 5;
    traced->clearing_level = 2;
    mesh->addTemplate(traced);
    TFreeCurveStrokesTemplate drawings;
    drawings->addTemplateCurve(vCurve::splineAt({QPointF(0.1, 0.2), QPointF(0.5, 0.4), QPointF(0.9, 0.1)}));
    drawings->addTemplateCurve(vCurve::createRect(QRectF(0.2, 0.5, 0.5, 0.3)));
    drawings.setTypeConvolution(ConvolutionBlend);
    mesh->addTemplate(drawings);
    const TGraphicsPersistent plugin = TObjects::createObject(fuzzsupport::PluginTemplateType);
    if (!plugin.isNull()) {
        TCustomTemplate custom(plugin);
        custom->object_data = QStringLiteral("lines\n0 0.25 1 0.25\n0 0.75 1 0.5 0.5 1");
        mesh->addTemplate(custom);
    }
    const vCurve wrinkle = vCurve::splineAt({QPointF(5, 5), QPointF(30, 20), QPointF(55, 35)});
    wrinkle->setPropertyVariant(WrinkleRec::SideAProperty, wrinkleText(4.0, 1.5, true));
    wrinkle->setPropertyVariant(WrinkleRec::SideBProperty, wrinkleText(2.0, -0.5, false));
    mesh->appendWrinkle(wrinkle);
    mesh->appendVectorMask(vCurve::createCircle(QRectF(10, 5, 30, 30)));
    root->add(mesh);

    TCurlMesh curl;
    curl->setFormRect(QRectF(5, 5, 40, 30));
    curl->addTemplate(TLinearStrokesTemplate());
    root->add(curl);

    root->add(vHiddenLayer(smallPicture(12, 8), smallPicture(6, 4), nullptr));
    return root;
}

// A tree that holds every container and a curve of each node kind; one curve
// is shared by two groups, so the file also holds a reference.
TGraphicsGroup richTree()
{
    const vCurve rect = vCurve::createRect(QRectF(0, 0, 40, 20));
    const vCurve circle = vCurve::createCircle(QRectF(-10, -10, 30, 30));
    const vCurve spline = vCurve::splineAt({QPointF(0, 0), QPointF(10, 5), QPointF(20, -5), QPointF(30, 0)});

    // Every optional attribute and element of the base parts, once.
    rect->setTransform(QTransform().rotate(1).translate(3, 4));
    rect.setBrushColor(QColor(10, 20, 30, 40));
    spline->setPropertyVariant(7, QStringLiteral("form ]]> text"));
    spline->setSelected(true);
    circle->setVisible(false);

    TGraphicsGroup root;
    root->setCaption(QStringLiteral("root"));
    root->setExpanded(true);
    root->setLocked(true);
    root->setEditable(false);
    root->setPreview(smallPicture());
    root->add(rect);
    root->add(spline);

    TLayer layer;
    layer->setCaption(QStringLiteral("layer"));
    layer->add(circle);
    root->add(layer);

    TLrSection section(QStringLiteral("section"));
    section->add(vCurve::createCircle(QRectF(0, 0, 8, 8)));
    section->appendVectorMask(vCurve::createRect(QRectF(1, 1, 5, 5)));
    section.setSourcePict(smallPicture());
    root->add(section);

    TMaskGraphGroup mask;
    mask->add(circle);
    root->add(mask);

    root->add(vShape(vCurve::createCircle(QRectF(0, 0, 3, 3)), QPen(Qt::red), QBrush(Qt::blue), 0.5));
    root->add(smallPicture());

    TStrokesGroup strokes;
    strokes->addTemplate(TLinearStrokesTemplate());
    root->add(strokes);
    root->add(TFreeMesh(QRectF(0, 0, 50, 50)));
    return root;
}

bool writeSeeds(const QString& dir)
{
    using fuzzsupport::objectFile;
    QList<QByteArray> files;
    bool ok = true;
    auto seed = [&](const QString& name, const QByteArray& bytes) {
        files.append(bytes);
        ok &= fuzzsupport::writeSeed(dir, name, bytes);
    };
    for (const unsigned int code : KindCodes) {
        const TGraphicsPersistent object = TObjects::createObject(code);
        if (!object.isNull())
            seed(QStringLiteral("kind-%1.xml").arg(code, 0, 16), objectFile(object, QStringLiteral("Root"), false));
    }
    const TGraphicsGroup tree = richTree();
    seed(QStringLiteral("tree.xml"), objectFile(tree, QStringLiteral("Root"), false));
    seed(QStringLiteral("tree-compressed.xml"), objectFile(tree, QStringLiteral("Root"), true));
    const TGraphicsGroup later = laterKindsTree();
    seed(QStringLiteral("later-kinds.xml"), objectFile(later, QStringLiteral("Root"), false));
    seed(QStringLiteral("later-kinds-compressed.xml"), objectFile(later, QStringLiteral("Root"), true));

    vDocument document(QSizeF(20, 10), 72);
    document.setModel(richTree());
    seed(QStringLiteral("document.xml"), objectFile(document, QStringLiteral("Document"), true));
    return ok && fuzzsupport::writeDictionary(dir, fuzzsupport::xmlDictionary(files));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Readers fail most where one kind stands where another was expected, and
// byte mutations seldom write a whole known type code: one mutation in four
// swaps a type attribute for another kind's.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    static const QList<QByteArray> tokens = typeTokens();
    if (seed % 4 == 0) {
        if (const size_t swapped = fuzzsupport::replaceOneToken(data, size, maxSize, tokens, seed / 4))
            return swapped;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile file;
    if (file.fill(data, size)) {
        TGraphicsGroup container;
        if (container->readDataFromFile(file.path()))
            fuzzsupport::saveAndReload(container);
    }

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QDomDocument doc;
    if (!parseXmlDocument(bytes, doc, MaxXmlElementDepth))
        return 0;
    QDomElement root = doc.documentElement();
    const TGraphicsPersistent object = vEnvironment::readObject(root);
    if (!object.isNull())
        fuzzsupport::saveAndReload(object);
    return 0;
}
