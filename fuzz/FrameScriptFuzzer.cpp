// Fuzz target of the frame script reader (`FrameRec::setScript`): the text
// read must give a frame whose numbers are finite, whose patterns are only of
// the kinds a pattern is made of, whose icons stay within their bound, and
// which writes itself and reads back to the same patterns.

#include "FuzzSupport.h"

#include "geometry/vCurve.h"
#include "legacy/FrameRec.h"
#include "model/TGraphicsGroup.h"
#include "templates/TPict.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The record's XML goes under a fresh `frame_data` root, the same text form that `setScript` is
// given, so this serves both the seeds and the write-and-read-back step.
QString scriptOf(const FrameRec& frame)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("frame_data"));
    doc.appendChild(root);
    frame.getXML(doc, root);
    return doc.toString(1);
}

// Builds a group of `curves` line segments, each shifted so that no two coincide: for i = 2 the
// line runs from (6, 0) to (14, 10). With `picture` set, a small opaque image follows as the last
// child.
TGraphicsBase drawing(int curves, bool picture)
{
    QList<TGraphicsBase> children;
    for (int i = 0; i < curves; ++i)
        children.append(vCurve(QLineF(i * 3.0, 0, 10 + i * 2.0, 8 + i)));
    if (picture) {
        QImage image(5, 4, QImage::Format_ARGB32);
        image.fill(qRgba(30, 90, 160, 255));
        children.append(TPict(image, 72, 72));
    }
    return TGraphicsGroup(children);
}

// Writes two seeds, a default record as frame-0.xml and a filled one as frame-1.xml.
bool writeSeeds(const QString& dir)
{
    QList<FrameRec> frames;
    FrameRec empty;
    frames.append(empty);

    FrameRec full;
    full.caption = QStringLiteral("Borders");
    full.basic = true;
    full.frame_type = 3;
    full.border = 12.5;
    full.indent = -2.25;
    // Matches the list built below: three patterns with drawings of 1, 2 and 3 curves, then one
    // bare record.
    full.patterns_count = 4;
    for (int i = 0; i < 3; ++i) {
        PatternRec pattern;
        pattern.uid = QUuid::createUuid();
        pattern.setObject(drawing(i + 1, i == 2));
        // The middle pattern is written without its preview having been asked for, so the seed
        // mixes both states.
        if (i != 1)
            pattern.getPreview();
        full.patterns.append(pattern);
    }
    full.patterns.append(PatternRec());
    full.current_pattern = full.patterns.first().uid;
    frames.append(full);

    bool ok = true;
    QList<QByteArray> files;
    int index = 0;
    for (const FrameRec& frame : frames) {
        const QByteArray text = scriptOf(frame).toUtf8();
        files.append(text);
        // `&=` does not short-circuit, so a failed write does not keep the later seeds from being
        // written; the dictionary, though, needs them all.
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("frame-%1.xml").arg(index++), text);
    }
    return ok && fuzzsupport::writeDictionary(dir, fuzzsupport::xmlDictionary(files));
}

// Aborting is what makes libFuzzer report the input as a crash and keep it.
void fail(const char* what)
{
    std::fprintf(stderr, "frame_script: %s\n", what);
    std::abort();
}

// Runs on the frame first read and again on the one read back, so both must keep the same bounds.
void check(const FrameRec& frame)
{
    if (!std::isfinite(frame.border) || !std::isfinite(frame.indent))
        fail("a setting is not finite");
    if (frame.patterns.size() > FrameRec::MaxPatterns)
        fail("more patterns than the bound");
    for (const PatternRec& pattern : frame.patterns) {
        if (pattern.icon.width() > PatternRec::MaxIconSide || pattern.icon.height() > PatternRec::MaxIconSide)
            fail("an icon beyond the bound");
        // A pattern without an object is allowed; it has no type to test.
        if (pattern.object.isNull())
            continue;
        const unsigned int type = pattern.object->objectType();
        if (type != PatternRec::GroupType && type != PatternRec::RibbonType)
            fail("a pattern of a kind no pattern is");
        // Only the direct children are looked at, not what they may hold in turn.
        for (int i = 0; i < pattern.object->getChildsCount(); ++i) {
            const TGraphicsBase child = pattern.object->childAt(i);
            // A null child is given kind 0 so that it is compared like the others instead of being
            // dereferenced.
            const unsigned int kind = child.isNull() ? 0u : child->objectType();
            if (kind != PatternRec::ShapeType && kind != PatternRec::CurveType && kind != PatternRec::PictType)
                fail("a pattern holding a kind no pattern holds");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Must come before the seed writing, which draws and makes previews; that call ends the
    // process when seeds were asked for.
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminating zero, so its length is passed along.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    FrameRec frame;
    frame.setScript(text);
    check(frame);
    // What the tiles do with a pattern: make its preview.
    for (PatternRec& pattern : frame.patterns)
        pattern.getPreview();

    // A fresh record, so nothing from the first read can stand in for what the written text lacks.
    FrameRec again;
    again.setScript(scriptOf(frame));
    check(again);
    int withObject = 0;
    for (const PatternRec& pattern : frame.patterns)
        withObject += pattern.object.isNull() ? 0 : 1;
    int readBack = 0;
    for (const PatternRec& pattern : again.patterns)
        readBack += pattern.object.isNull() ? 0 : 1;
    // The comparison is by counts: a frame of 4 patterns, 3 of them with an object, must come back
    // as 4 and 3.
    if (again.patterns.size() != frame.patterns.size() || readBack != withObject)
        fail("the frame written did not read back to its patterns");
    return 0;
}
