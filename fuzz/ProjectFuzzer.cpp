// Fuzz target of the project readers: the bytes read as an XML project file
// (root "Project", the object tree, "Document") and as an old object-stream
// project that is converted into one layer section; whatever reads is saved
// and read back.

#include "FuzzSupport.h"
#include "MemoryFile.h"
#include "StreamSeedWriter.h"

#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "model/PlacementPush.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "project/vProjectHandler.h"
#include "project/vQLPProjectReader.h"
#include "project/vXProjectReader.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using W = StreamSeedWriter;

TPict smallPicture()
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 128));
    return TPict(image, 2.0, 2.0);
}

QByteArray xmlProject(bool withDocument)
{
    vDocument document(QSizeF(40, 30), 72);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("project"));
    model.setSourcePict(smallPicture());
    model.setFusionOfTemplates(true);
    TStrokesGroup strokes;
    strokes.data()->addTemplate(TLinearStrokesTemplate());
    model->add(strokes);
    model->add(TFreeMesh(QRectF(0, 0, 20, 20)));
    TLrSection sub(QStringLiteral("sub"));
    sub->add(vCurve::createCircle(QRectF(0, 0, 8, 8)));
    model->add(sub);
    QByteArray bytes;
    vProjectHandler::projectFileBytes(document, QColor(0x12, 0x34, 0x56), bytes);
    if (!withDocument)
        bytes.replace(bytes.indexOf("  <Document"), bytes.lastIndexOf("</Document>") + 12 - bytes.indexOf("  <Document"), "");
    return bytes;
}

QByteArray bmp()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    smallPicture().image().save(&buffer, "BMP");
    return bytes;
}

// An old project: the source layer with its picture and the tools layer.
QByteArray streamProject(int version)
{
    W w(version, false);
    w.group(W::Group, "root", {
        [&] {
            w.group(W::Group, "ID_ENGRAVINGS_SOURCE_LAYER", {[&] {
                w.record(W::Pict).base("picture").f32(0).f32(0);
                w.raw(bmp());
            }});
        },
        [&] {
            w.group(W::Group, "ID_ENGRAVINGS_TOOLS", {
                [&] { w.group(W::Group, "first", {}); },
                [&] { w.group(W::StrokesGroup, "strokes", {}); w.u8(0).boolean(false).boolean(false).boolean(false); },
            });
        },
    });
    return w.file();
}

bool writeSeeds(const QString& dir)
{
    bool ok = fuzzsupport::writeSeed(dir, QStringLiteral("project.strx"), xmlProject(true));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("project-without-document.strx"), xmlProject(false));
    for (const int version : {104000, 104005})
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("old-%1.qlp").arg(version), streamProject(version));
    return ok && fuzzsupport::writeDictionary(dir, fuzzsupport::xmlDictionary({xmlProject(true)}));
}

// What a render does first: every placement pushed into what it places.
void placeAll(const vDocument& document)
{
    PlacementPush::pushOwn(document.model(), document);
}

// File ▸ Save of what a reader opened and rendered, read again as File ▸
// Open does, rendered and saved again: the reread must succeed and save the
// same file.
void saveReopenSave(const char* what, const vDocument& document)
{
    const QColor page(0x12, 0x34, 0x56);
    // The page picture is derived, not read: each document is brought to
    // the state an opened one reaches before it is saved.
    placeAll(document);
    fuzzsupport::settle(document);
    QByteArray first;
    if (!vProjectHandler::projectFileBytes(document, page, first)) {
        std::fprintf(stderr, "%s: an opened project cannot be saved\n", what);
        std::abort();
    }
    QBuffer buffer(&first);
    buffer.open(QIODevice::ReadOnly);
    vXProjectReader reader(QStringLiteral("fuzz-saved.strx"), true, nullptr);
    const bool reread = reader.readFrom(&buffer);
    QByteArray second;
    if (reread) {
        placeAll(reader.document());
        fuzzsupport::settle(reader.document());
        vProjectHandler::projectFileBytes(reader.document(), page, second);
    }
    fuzzsupport::expectSameSaves(what, first, reread, second);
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
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        vXProjectReader reader(QStringLiteral("fuzz.strx"), true, nullptr);
        if (reader.readFrom(&buffer)) {
            saveReopenSave("project", reader.document());
            fuzzsupport::saveAndReload(reader.document());
        }
    }

    static MemoryFile file;
    if (file.fill(data, size)) {
        QFile input(file.path());
        if (input.open(QIODevice::ReadOnly)) {
            ObjStreamReader stream(&input);
            if (stream.validateHeader()) {
                vQLPProjectReader reader(QStringLiteral("fuzz.qlp"), nullptr);
                reader._install = true;
                if (reader.readFrom(stream) == 0) {
                    saveReopenSave("old project", reader.document());
                    fuzzsupport::saveAndReload(reader.document());
                }
            }
        }
    }
    return 0;
}
