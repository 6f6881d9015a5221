// Fuzz target of the preset package reader: one ".prstx" file read into a
// package as the browser and the main window read it, then every preset
// copied out, its preview rendered small, and the package saved and read back.

#include "FuzzSupport.h"
#include "MemoryFile.h"

#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"
#include "model/RenderParameters.h"
#include "model/StorageData.h"
#include "model/XmlParsing.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const BuiltIn[] = {
    ":/presets/resources/presets/lines.prstx",
    ":/presets/resources/presets/wavy.prstx",
    ":/presets/resources/presets/first.prstx",
    ":/presets/resources/presets/trace.prstx",
};

QByteArray packageBytes(const vPresetsPackage& package, bool previews)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.prstx"));
    StorageData storage;
    storage.writePictures = true;
    storage.writePreviews = previews;
    storage.writeTemplateCurves = true;
    if (!package->writeDataToFile(path, QStringLiteral("Presets"), &storage))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeSeeds(const QString& dir)
{
    QList<QByteArray> files;
    // The built-in packages, without their previews so that they fit the
    // fuzzer's input size.
    for (const char* path : BuiltIn) {
        vPresetsPackage package = vPresetsPackage::createInstance();
        if (!package->readDataFromFile(QString::fromLatin1(path)))
            return false;
        files << packageBytes(package, false);
    }
    // A small package of each kind of preset: with a preview, with a picture
    // on a template, empty; and one written from a plain group.
    vPresetsPackage mixed = vPresetsPackage::createInstance();
    mixed->setCaption(QStringLiteral("Mixed"));
    vPresetTemplate withPreview = vPresetTemplate::createInstance();
    withPreview->setCaption(QStringLiteral("preview"));
    QImage icon(6, 4, QImage::Format_ARGB32);
    icon.fill(qRgba(10, 20, 30, 128));
    withPreview.setPreviewPreset(icon);
    TSigmoidStrokesTemplate waves;
    withPreview->templatesGroup()->add(waves);
    mixed->add(withPreview);
    vPresetTemplate withPicture = vPresetTemplate::createInstance();
    withPicture->setCaption(QStringLiteral("picture"));
    TLinearStrokesTemplate lines;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    lines->continuity_pict = TPict(picture, 1.0, 1.0);
    withPicture->templatesGroup()->add(lines);
    mixed->add(withPicture);
    mixed->add(vPresetTemplate::createInstance());
    files << packageBytes(mixed, true);
    vPresetsPackage plain;
    plain->add(vPresetTemplate::createInstance());
    files << packageBytes(plain, true);

    bool ok = true;
    for (int i = 0; i < files.size(); ++i)
        ok &= !files[i].isEmpty() && fuzzsupport::writeSeed(dir, QStringLiteral("package-%1.prstx").arg(i), files[i]);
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
    vPresetsPackage package = vPresetsPackage::createInstance();
    if (!package.readFile(file.path()))
        return 0;
    for (const TGraphicsBase& child : package->children()) {
        const vPresetTemplate preset(child);
        if (preset.isNull() || preset->objectType() != 0x1000112u)
            continue;
        if (preset->templatesGroup().isNull()) {
            std::fprintf(stderr, "prstx: a preset was read without a templates group\n");
            std::abort();
        }
        const QList<TGraphicsBase> copies = preset.templates();
        for (const TGraphicsBase& copy : copies) {
            if (copy.data() == nullptr || preset->templatesGroup()->contains(copy)) {
                std::fprintf(stderr, "prstx: templates() handed out the preset's own object\n");
                std::abort();
            }
        }
        // A small render reaches the preview path without the cost of a full one.
        RenderParameters params;
        const QImage image = preset->renderPreview(QSize(12, 12), &params);
        if (image.size() != QSize(12, 12)) {
            std::fprintf(stderr, "prstx: the preview has the wrong size\n");
            std::abort();
        }
    }
    // The factory makes no package: it is saved as the editor saves one and
    // read back as the browser opens one; each preset goes the common way.
    const QByteArray first = fuzzsupport::objectFile(package, QStringLiteral("Presets"), false);
    QDomDocument doc;
    const vPresetsPackage back = vPresetsPackage::createInstance();
    StorageData storage;
    const bool reread = parseXmlDocument(first, doc, MaxXmlElementDepth)
        && back->readData(doc.documentElement(), &storage);
    const QByteArray second = reread ? fuzzsupport::objectFile(back, QStringLiteral("Presets"), false) : QByteArray();
    fuzzsupport::expectSameSaves("presets package", first, reread, second);
    for (const TGraphicsBase& child : package->children())
        fuzzsupport::saveAndReload(child);
    return 0;
}
