// Fuzz target of the gallery file reader: one ".glrx" file opened as Open
// Gallery opens it, then every item walked as a drop on the canvas walks it
// (its pictures cleared) and the gallery saved and read back.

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
    // A folder below the top gallery.
    vGallery folder(QStringLiteral("folder"), filled);
    folder.addItem(TStrokesGroup());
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
    for (const TGraphicsBase& item : gallery.items()) {
        if (item.isNull())
            continue;
        SourceImageCleaner cleaner;
        item->iterate(&cleaner);
    }
    fuzzsupport::saveAndReload(gallery);
    return 0;
}
