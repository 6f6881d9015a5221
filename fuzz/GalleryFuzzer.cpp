// Fuzz target of the gallery file reader: one ".glrx" file opened as Open
// Gallery opens it, its folder tree walked as the dock and "Add to Gallery"
// walk it (every folder held by the gallery it sits in), every item walked
// as a drop on the canvas walks it (its pictures cleared) and the gallery
// saved and read back.

#include "FuzzSupport.h"
#include "MemoryFile.h"

#include "app/SourceImageCleaner.h"
#include "library/vGallery.h"
#include "model/StorageData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray galleryBytes(const vGallery& gallery)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.glrx"));
    StorageData storage;
    if (!gallery.save(path, &storage))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeSeeds(const QString& dir)
{
    QList<QByteArray> files;
    files << galleryBytes(vGallery(QStringLiteral("empty"), vGallery(vxGraphics())));
    vGallery filled(QStringLiteral("filled"), vGallery(vxGraphics()));
    TStrokesGroup group;
    TLinearStrokesTemplate lines;
    group->add(lines);
    filled.addItem(group);
    // Folders below the top gallery, one nested, and an item added twice.
    vGallery folder(QStringLiteral("folder"), filled);
    vGallery nested(QStringLiteral("nested"), folder);
    filled.addGallery(folder);
    folder.addGallery(nested);
    folder.addItem(TStrokesGroup());
    nested.addItem(group);
    filled.addItem(group);
    files << galleryBytes(filled);
    bool ok = true;
    for (int i = 0; i < files.size(); ++i)
        ok &= !files[i].isEmpty() && fuzzsupport::writeSeed(dir, QStringLiteral("gallery-%1.glrx").arg(i), files[i]);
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
    static MemoryFile file;
    if (!file.fill(data, size))
        return 0;
    vGallery gallery{vxGraphics()};
    if (!gallery.read(file.path()))
        return 0;
    if (gallery.isNull()) {
        std::fprintf(stderr, "glrx: a read that succeeded left no gallery\n");
        std::abort();
    }
    // The tree as the dock walks it: a folder list of galleries, each held
    // by the gallery it sits in, down to a bounded depth.
    QList<vGallery> open{gallery};
    int folders = 0;
    while (!open.isEmpty()) {
        const vGallery current = open.takeLast();
        if (current.rootGallery() != gallery) {
            std::fprintf(stderr, "glrx: a folder whose root is not the gallery read\n");
            std::abort();
        }
        for (const TGraphicsBase& child : current.galleries()) {
            if (!vGallery::isGallery(child) || vGallery(child).ownerGallery() != current || ++folders > 100000) {
                std::fprintf(stderr, "glrx: a folder list that is no tree\n");
                std::abort();
            }
            open.append(vGallery(child));
        }
        for (const TGraphicsBase& item : current.items()) {
            if (item.isNull())
                continue;
            SourceImageCleaner cleaner;
            item->iterate(&cleaner);
        }
    }
    fuzzsupport::saveAndReload(gallery);
    return 0;
}
