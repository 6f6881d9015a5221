// Fuzz target of the old "ACSTREAM" object-stream reader: the file goes
// through both entries, `TObjectsReaderHelper::readFile` and
// `vEnvironment::readObjects` (the reader, the classes table and every kind's
// record), and whatever reads is saved as XML and read back.

#include "FuzzSupport.h"
#include "MemoryFile.h"
#include "StreamSeedWriter.h"

#include "model/TGraphicsBase.h"
#include "model/TObjects.h"
#include "model/TObjectsReaderHelper.h"
#include "model/vEnvironment.h"

#include <cstdint>

namespace {

using W = StreamSeedWriter;

int polyline(W& w)
{
    w.nodeXY({0, 0}).nodeXY({10, 0}).nodeXY({10, 10});
    return 3;
}

int splineNodes(W& w)
{
    w.splNode({0, 0}).splNode({5, 8}).splNode({12, -3}).splNode({20, 0});
    return 4;
}

int bezierNodes(W& w)
{
    w.bzNode({0, 0}, {0, 0}, {0, 0}).bzNode({10, 10}, {3, 0}, {7, 10}).bzNode({20, 0}, {13, 10}, {17, 0});
    return 3;
}

// A mask group record with its own fields after the group part.
void maskGroup(W& w)
{
    w.group(W::MaskGroup, "mask", {[&] { w.curve(W::Line, true, polyline); }});
    w.boolean(false).i32(3).u8(0).boolean(false).i32(50).u8(0).boolean(false).boolean(false).boolean(false);
}

// Lines of every node kind, one closed, and a reference back to the first line.
QByteArray curves(int version, bool captionFirst)
{
    W w(version, captionFirst);
    w.group(W::Group, "curves", {
        [&] { w.curve(W::Line, false, polyline); },
        [&] { w.curve(W::BSpline, false, splineNodes); },
        [&] { w.curve(W::Bezier, false, bezierNodes); },
        [&] { w.curve(W::Spline, true, splineNodes); },
        [&] { w.record(W::Line, 1); },
    });
    return w.file();
}

// Every container kind with its own fields.
QByteArray layers(int version, bool captionFirst)
{
    W w(version, captionFirst);
    w.group(W::WorkingRoot, "root", {
        [&] {
            w.group(W::LrSection, "section", {[&] { w.curve(W::Line, false, polyline); }});
            w.u8(0).i32(0).i32(0).boolean(false).boolean(false).boolean(false);
        },
        [&] { maskGroup(w); },
        [&] {
            w.group(W::EngToolsLayer, "tools", {
                [&] {
                    w.group(W::StrokesGroup, "strokes", {[&] { w.group(W::LinearTemplate, "linear", {}); }});
                },
            });
            if (version >= 104005)
                w.boolean(true).boolean(false).boolean(false).boolean(false);
            w.u8(0).u8(0);
            maskGroup(w);
            for (int i = 0; i < 5; ++i)
                w.boolean(false);
        },
        [&] { w.group(W::FreeMesh, "form", {}); },
        [&] { w.group(W::CurlMesh, "curl", {}); },
        [&] { w.group(W::EngToolsProject, "project", {}); },
        [&] { w.record(W::Pict).base("picture"); },
        [&] { w.curve(W::RoundedRectMask, true, polyline); },
    });
    return w.file();
}

// A mesh outline: the top side of three nodes, then right, bottom and left
// of one piece each (side counts 3, 2, 2, 2).
int meshOutline(W& w)
{
    w.nodeXY({0, 0}).nodeXY({50, 0}).nodeXY({100, 0}).nodeXY({100, 60}).nodeXY({0, 60});
    return 5;
}

// The free-mesh part after the group part: outline, side counts and the
// settings that follow.
void freeMeshPart(W& w)
{
    w.strokesGroupPart();
    w.curve(W::Line, true, meshOutline);
    w.i32(3).i32(2).i32(2).i32(2);
    w.boolean(true).ext(3.5);
    for (int i = 0; i < 6; ++i)
        w.boolean(i % 2 == 0);
    for (int i = 0; i < 6; ++i)
        w.i32(100 + i);
    for (int i = 0; i < 6; ++i)
        w.ext(0.5 * i);
}

// The tail the outlines and traced-area kinds share after the template part.
void areaTail(W& w, int detailing)
{
    w.ext(0).ext(0).ext(1).ext(1).i32(detailing).i32(10).i32(2).i32(0);
    w.ext(0).ext(0).ext(0).i32(0).i32(0).i32(0);
    w.boolean(true).boolean(false).boolean(false).boolean(false);
}

// A free mesh holding the outlines, traced-area, free-curve and linear
// templates, and a curl mesh with both curl curves.
QByteArray meshes(int version, bool captionFirst)
{
    W w(version, captionFirst);
    w.group(W::WorkingRoot, "root", {
        [&] {
            w.group(W::FreeMesh, "form", {
                [&] {
                    w.group(W::OutlinesTemplate, "outlines", {});
                    w.templatePart();
                    areaTail(w, 40);
                },
                [&] {
                    w.group(W::TracedTemplate, "trace", {});
                    w.templatePart();
                    areaTail(w, 3);
                },
                [&] {
                    w.group(W::FreeCurveTemplate, "drawings", {});
                    w.templatePart();
                    w.boolean(false).boolean(true);
                    if (version <= 104002) {
                        w.u8(1);
                        w.group(W::Group, "template curves", {
                            [&] { w.curve(W::BSpline, false, splineNodes); },
                            [&] { w.curve(W::Line, true, polyline); },
                        });
                    }
                    w.i32(1).i32(0x00ffffff).boolean(false).i32(1);
                    w.boolean(false).boolean(false).boolean(false);
                    w.boolean(false).boolean(false).boolean(false).boolean(false);
                },
                [&] {
                    w.group(W::LinearTemplate, "linear", {});
                    w.templatePart();
                    w.ext(30.0).ext(2.0).boolean(false).boolean(false).boolean(false);
                    for (int i = 0; i < 6; ++i)
                        w.i32(i);
                    w.ext(0.5).ext(0.25).ext(0);
                },
            });
            freeMeshPart(w);
        },
        [&] {
            w.group(W::CurlMesh, "curl", {});
            freeMeshPart(w);
            w.boolean(true);
            w.curve(W::Line, false, polyline);
            w.boolean(true);
            w.curve(W::Spline, false, splineNodes);
            w.i32(11).i32(-22).i32(33);
            w.i32(5).i32(6).ext(7.5).ext(8.5).boolean(true).boolean(false).boolean(true);
        },
    });
    return w.file();
}

bool writeSeeds(const QString& dir)
{
    bool ok = true;
    for (const int version : {104000, 104002, 104003, 104005}) {
        for (const bool captionFirst : {false, true}) {
            const QString suffix = QStringLiteral("%1%2.qlp").arg(version).arg(captionFirst ? "-caption-first" : "");
            ok &= fuzzsupport::writeSeed(dir, QStringLiteral("curves-") + suffix, curves(version, captionFirst));
            ok &= fuzzsupport::writeSeed(dir, QStringLiteral("layers-") + suffix, layers(version, captionFirst));
            ok &= fuzzsupport::writeSeed(dir, QStringLiteral("meshes-") + suffix, meshes(version, captionFirst));
        }
    }
    // Class names as the classes table holds them (length first), and versions.
    TObjects::init();
    QByteArray dictionary;
    for (const QString& name : TObjects::_classes)
        dictionary.append(fuzzsupport::dictionaryEntry(char(name.size()) + name.toLatin1()));
    for (const int version : {104000, 104001, 104002, 104003, 104004, 104005})
        dictionary.append(fuzzsupport::dictionaryEntry("\x08VR" + QByteArray::number(version)));
    return ok && fuzzsupport::writeDictionary(dir, dictionary);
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
// byte mutations seldom write a whole class name: one mutation in four swaps
// a class name of the classes table (with its length byte) for another.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    static const QList<QByteArray> tokens = [] {
        TObjects::init();
        QList<QByteArray> names;
        for (const QString& name : TObjects::_classes)
            names.append(char(name.size()) + name.toLatin1());
        return names;
    }();
    if (seed % 4 == 0) {
        if (const size_t swapped = fuzzsupport::replaceOneToken(data, size, maxSize, tokens, seed / 4))
            return swapped;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile file;
    if (!file.fill(data, size))
        return 0;
    TGraphicsBase root;
    QFileDevice::FileError error = QFileDevice::NoError;
    if (TObjectsReaderHelper::readFile(file.path(), root, error))
        fuzzsupport::saveAndReload(root);
    // This entry also hands out roots that are no graphic object.
    const TGraphicsPersistent any = vEnvironment::readObjects(file.path());
    if (!any.isNull())
        fuzzsupport::saveAndReload(any);
    return 0;
}
