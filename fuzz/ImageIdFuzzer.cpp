// Fuzz target of the image ids the panels' QML asks the "previews" provider
// for (`vDataServer::_request_pixmap`). The id is the tail of an image URL,
// so any text may come. The first two bytes are the requested width and
// height, the rest the id in UTF-8. The document holds a section with a free
// mesh, a lines template and a halftone template of three items, so that
// row, kind-icon and halftone-item ids all reach real objects.

#include "FuzzSupport.h"

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "panels/vDataServer.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QPixmap>
#include <QSize>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Scene
{
    Scene()
    {
        TLrSection section;
        TFreeMesh mesh(QRectF(0, 0, 50, 50));
        mesh->addTemplate(lines);
        halftone.insertBasicItemTo(vCurve(QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
        halftone.insertBasicItemTo(vCurve(QVector<QPointF>{{0, 10}, {5, 0}, {10, 10}}, true));
        halftone.insertBasicItemTo(vCurve(QVector<QPointF>{{0, 0}, {40, 0}, {40, 10}, {0, 10}}, true));
        mesh->addTemplate(halftone);
        section->addChild(mesh);
        document.model()->addChild(section);
        emit vEnvironment::instance()->documentInstalled(document);
        rows = bridge.modelItemsCount();
    }

    vDocument document{QSizeF(100, 100), 72};
    TLinearStrokesTemplate lines;
    THalftoneStrokesTemplate halftone;
    vDataServer bridge;
    int rows = 0;
};

Scene& scene()
{
    static Scene* one = new Scene;
    return *one;
}

QByteArray input(int w, int h, const QString& id)
{
    return QByteArray(1, char(w)) + QByteArray(1, char(h)) + id.toUtf8();
}

bool writeSeeds(const QString& dir)
{
    Scene& s = scene();
    const QString lines = QString::number(s.lines->objectId());
    const QString halftone = QString::number(s.halftone->objectId());
    bool ok = true;
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("icon.bin"), input(0, 0, QStringLiteral("tmplicon-16781571")));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("plugin-icon.bin"),
                                 input(0, 0, QStringLiteral("tmplicon-%1").arg(fuzzsupport::PluginTemplateType)));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("row.bin"), input(40, 24, lines));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("item.bin"), input(24, 24, QStringLiteral("hfitem-%1-7-2").arg(halftone)));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("item-out.bin"), input(0, 0, QStringLiteral("hfitem-%1-7-3").arg(halftone)));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("three.bin"), input(9, 200, QStringLiteral("tmplicon-16781571-x")));
    ok &= fuzzsupport::writeDictionary(dir, fuzzsupport::dictionaryEntry("tmplicon-") + fuzzsupport::dictionaryEntry("hfitem-")
                                                + fuzzsupport::dictionaryEntry(lines.toLatin1())
                                                + fuzzsupport::dictionaryEntry(halftone.toLatin1()));
    return ok;
}

[[noreturn]] void fault(const char* what, const QByteArray& id)
{
    std::fprintf(stderr, "image_id: %s for \"%s\"\n", what, id.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    scene();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Scene& s = scene();
    const QSize requested(data[0], data[1]);
    const QByteArray utf8(reinterpret_cast<const char*>(data + 2), int(size - 2));
    const QString id = QString::fromUtf8(utf8);
    QSize given(-3, -3);
    const QPixmap picture = s.bridge._request_pixmap(id, &given, requested);
    if (!picture.isNull() && given != picture.size())
        fault("size out differs from the picture", utf8);
    // Pictures are the kinds' icons, small previews or the requested size.
    if (picture.width() > qMax(256, requested.width()) || picture.height() > qMax(256, requested.height()))
        fault("picture larger than any source", utf8);
    // Asking never adds rows or items.
    if (s.bridge.modelItemsCount() != s.rows)
        fault("the rows changed", utf8);
    return 0;
}
