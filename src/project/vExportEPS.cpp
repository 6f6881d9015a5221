/*
 * Turns a tree of drawing objects into PostScript text. Both process calls meet in the stream one:
 * it sets the page transform, counts the strokes groups for the progress, then writes header,
 * objects and trailer in that order, going on only while the steps succeed. EpsWriteState carries
 * the box, the output stream and the progress through these steps. The export parameters travel
 * beside it as an argument, because sections change the template index for their own children. The
 * file form of process collects the text in memory and hands it to SafeFileWriter once the whole
 * pass has succeeded.
 */
#include "project/vExportEPS.h"

#include "model/CurveServices.h"
#include "model/MaxLevelsCounter.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "project/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cmath>

struct vExportEPS::EpsWriteState
{
    // The corner is in unscaled area units, while width and height are already multiplied by the
    // scale; scaling them again would make the box too large.
    double left;
    double top;
    double width;
    double height;
    QTextStream* stream;
    ExportFileFormat format;
    // Doubles, so that done / total keeps its fraction: 1 of 4 gives 0.25, where whole numbers
    // would give 0.
    double total;
    double done;
    double scale;
    bool exportHidden;
    // The temporary group over the list, when the writer was given one.
    const GraphicsBaseData* listRoot = nullptr;
};

namespace {

const char* const HeaderResource = ":/headers/resources/files/header_eps.txt";
const char* const FooterResource = ":/headers/resources/files/footer_eps.txt";

// One more than the strokes groups of the tree, so that the progress of the
// last group stays below 100.
class ExportObjectsCounter : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        // Visibility is not looked at here, so a group that writeObject leaves out as hidden can
        // still count, and the progress then ends earlier than the total suggests.
        if (!object.isNull() && TObjects::isStrokesGroup(object->objectType()))
            ++count;
        return false;
    }
    int count = 1;
};

bool copyResource(const char* name, QTextStream* stream)
{
    QFile file(QString::fromLatin1(name));
    // A resource that cannot be opened fails the header or trailer step, and with it the whole
    // export.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    *stream << in.readAll();
    return stream->status() == QTextStream::Ok;
}

// Readers take the box in whole points, so it is rounded outwards to them;
// the exact box follows for those that read it. A hair of rounding noise in
// the area does not widen the box by a point.
void writeBoundingBox(QTextStream& out, double left, double bottom, double right, double top)
{
    // The noise pulls each edge inwards before rounding: a right edge of 210.0000004 gives 210,
    // not 211, and a left edge of 9.9999996 gives 10, not 9. A real fraction such as 209.2 still
    // goes out to 210.
    const double noise = 1e-6;
    out << "%%BoundingBox: " << qint64(std::floor(left + noise)) << ' ' << qint64(std::floor(bottom + noise)) << ' '
        << qint64(std::ceil(right - noise)) << ' ' << qint64(std::ceil(top - noise)) << '\n';
    out << "%%HiResBoundingBox: " << left << ' ' << bottom << ' ' << right << ' ' << top << '\n';
}

GraphicsBaseData* asBase(const TGraphicsBase& object)
{
    // Gives null for an empty handle as well as for data of another class; writeObject takes both
    // as nothing to write.
    return dynamic_cast<GraphicsBaseData*>(object.vxGraphics::data());
}

} // namespace

vExportEPS::vExportEPS(const TGraphicsBase& object, const QRectF& area, const ExportParams& params, double scale,
                       bool exportHidden)
    : _object(object)
    , _area(area)
    , _params(params)
    , _format(params.format)
    , _scale(scale)
    , _export_hidden(exportHidden)
{
}

// Leaves _object null, which is what makes process build a temporary group over the list.
vExportEPS::vExportEPS(const QList<TGraphicsBase>& objects, const QRectF& area, const ExportParams& params,
                       double scale, bool exportHidden)
    : _objects(objects)
    , _area(area)
    , _params(params)
    , _format(params.format)
    , _scale(scale)
    , _export_hidden(exportHidden)
{
}

vExportEPS::~vExportEPS() = default;

QTransform vExportEPS::pageTransform(const QRectF& area, double scale)
{
    // The header's box runs from (left, top) to (left + scaled width, top +
    // scaled height); the area's top-left corner goes to the box's upper left.
    QTransform t;
    // Qt applies the last call first: move the area to the origin, scale and flip, then move to
    // the box. With an area at (10, 20) of 100 by 50 and scale 2, the top-left (10, 20) lands on
    // (10, 120) and the bottom-right (110, 70) on (210, 20), the corners of the box from (10, 20)
    // to (210, 120).
    t.translate(area.left(), area.top() + area.height() * scale);
    t.scale(scale, -scale);
    t.translate(-area.left(), -area.top());
    return t;
}

bool vExportEPS::process(const QString& fileName, QString* error)
{
    // Written whole into memory first, so that a failed pass or a failed
    // write leaves any earlier file as it was.
    QByteArray bytes;
    {
        // The stream has a block of its own so that it is flushed and gone before the bytes are
        // used below.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        if (!process(&stream)) {
            if (error)
                *error = tr("the drawing could not be written as PostScript");
            return false;
        }
    }
    QString reason;
    if (!SafeFileWriter::write(fileName, bytes, &reason)) {
        qWarning().noquote() << QStringLiteral("Can't write file %1: %2").arg(fileName, reason);
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

bool vExportEPS::process(QTextStream* stream)
{
    if (!stream)
        return false;
    EpsWriteState state{_area.left(),
                        _area.top(),
                        _area.width() * _scale,
                        _area.height() * _scale,
                        stream,
                        _format,
                        0,
                        0,
                        _scale,
                        _export_hidden};
    // Assigned, not multiplied in, so a second call does not stack transforms. It must be set
    // before writeObject, which passes _params down to exportEPS.
    _params.transform = pageTransform(_area, _scale);

    // Held in a local until the end, because listRoot is a bare pointer into it and is compared
    // during the walk.
    const TGraphicsBase root = !_object.isNull() ? _object : TGraphicsBase(TGraphicsGroup(_objects));
    ExportObjectsCounter counter;
    if (!root.isNull())
        root->iterate(&counter);
    state.total = counter.count;
    state.done = 0;
    if (_object.isNull())
        state.listRoot = root.data();

    QElapsedTimer elapsed;
    elapsed.start();
    vEnvironment* hub = vEnvironment::instance();
    // What is begun here is ended below whatever ok says; an early return in between would leave
    // updates blocked and the rendering unfinished.
    emit hub->setBlockUpdatesRequest(true);
    hub->_rendering_begin(QStringLiteral("Export"));
    vEnvironment::progressTime.start();

    bool ok = writeHeader(state);
    if (ok)
        ok = writeObject(state, root, _params);
    if (ok)
        ok = writeTrailer(state);

    QCoreApplication::processEvents();
    hub->_rendering_finished(ok);
    emit hub->setBlockUpdatesRequest(false);
    vEnvironment::log(QStringLiteral("elapsed time: %1").arg(elapsed.elapsed()));
    if (!ok)
        return false;
    // Text may still sit in the stream's buffer, so a device that refuses it may show in the
    // status only after the flush.
    stream->flush();
    return stream->status() == QTextStream::Ok;
}

bool vExportEPS::writeHeader(EpsWriteState& state)
{
    QTextStream& out = *state.stream;
    if (state.format == ExportAI) {
        out << "%!PS-Adobe-3.0\n";
        out << "%%Creator: Quillion\n";
        out << "%%CreationDate: " << QDateTime::currentDateTime().toString(Qt::TextDate) << " \n";
        // pageTransform has turned the y axis, so state.top is the lower edge of the box here and
        // top plus height the upper one.
        writeBoundingBox(out, state.left, state.top, state.left + state.width, state.top + state.height);
        out << "%AI5_ArtSize: " << state.width << ' ' << state.height << '\n';
        out << "%%PageOrigin:0 0\n"
               "%%DocumentProcessColors: Cyan Magenta Yellow Black\n"
               "%%DocumentNeededResources: procset Adobe_packedarray 2.0 0\n"
               "%%+ procset Adobe_cmykcolor 1.1 0\n"
               "%%+ procset Adobe_cshow 1.1 0\n"
               "%%+ procset Adobe_customcolor 1.0 0\n"
               "%%+ procset Adobe_pattern_AI3 1.0 0\n"
               "%%+ procset Adobe_Illustrator_AI3 1.0 1\n"
               "%AI3_ColorUsage: Color\n"
               "%AI3_DocumentPreview: None\n"
               "%AI9_Flatten: 1\n"
               "%AI12_CMSettings: 00.MS\n"
               "%%EndComments\n"
               "%%BeginProlog\n"
               "%%IncludeResource: procset Adobe_packedarray 2.0 0\n"
               "Adobe_packedarray /initialize get exec\n"
               "%%EndProlog\n"
               "%%BeginSetup\n"
               "%%EndSetup\n";
        return out.status() == QTextStream::Ok;
    }
    if (state.format == ExportEPS) {
        out << "%!PS-Adobe-3.0 EPSF-3.0\n";
        out << "%%Creator: Adobe Illustrator(TM) 3.2\n";
        out << "%%AI8_CreatorVersion: 16.0.0\n";
        writeBoundingBox(out, state.left, state.top, state.left + state.width, state.top + state.height);
        return copyResource(HeaderResource, state.stream);
    }
    // Another format gets no header and the step still counts as done; writeTrailer does the same.
    return true;
}

// Walks the tree depth first, and the first matching type test decides how an object is written. A
// null, hidden or unknown object adds nothing and returns true, so it does not end the export.
bool vExportEPS::writeObject(EpsWriteState& state, const TGraphicsBase& object, const ExportParams& params)
{
    GraphicsBaseData* data = asBase(object);
    if (!data)
        return true;
    if (!data->isVisibleInOwners() && !state.exportHidden)
        return true;
    QCoreApplication::processEvents();

    QTextStream& out = *state.stream;
    const unsigned int type = data->objectType();
    if (TObjects::isStrokesGroup(type)) {
        if (state.format == ExportAI)
            out << "%AI5_BeginLayer\n1 1 1 1 0 0 1 1 255 79 79 0 50 Lb\n";
        writeStrokesGroup(state, object, params);
        if (state.format == ExportAI)
            out << "%AI5_EndLayer--\n";
        return true;
    }
    if (TObjects::isSection(type)) {
        // A copy, so that the template index chosen for these children does not reach the
        // section's siblings.
        ExportParams local = params;
        const int count = data->getChildsCount();
        auto writeChildren = [&](const ExportParams& p) {
            for (int i = 0; i < count; ++i) {
                if (!writeObject(state, data->childAt(i), p))
                    return false;
            }
            return true;
        };
        if (!TLrSection(object).isFusionTemplates()) {
            // No level is chosen below a plain section, so a fusion section further down starts
            // passes of its own.
            local.templateIndex = -1;
            return writeChildren(local);
        }
        // An enclosing fusion section is already stepping through the levels. Looping again would,
        // with three levels in each, write the children nine times instead of three.
        if (params.templateIndex >= 0)
            return writeChildren(local);
        MaxLevelsCounter levels;
        data->iterate(&levels);
        // With three levels the children are gone through three times, with index 0, 1 and 2, so
        // one level of all the children comes before the next level of any.
        for (int level = 0; level < levels.levels; ++level) {
            local.templateIndex = level;
            if (!writeChildren(local))
                return false;
        }
        return true;
    }
    if (TObjects::isContainer(type)) {
        const int count = data->getChildsCount();
        for (int i = 0; i < count; ++i) {
            const TGraphicsBase child = data->childAt(i);
            // A plain curve handed to the writer in its list (a pattern
            // copied to the clipboard is a list of them) writes its own path:
            // left out, the copy would be an empty drawing reported as a
            // success. Curves inside a document stay the strokes groups'.
            if (data == state.listRoot && !child.isNull() && isPlainCurveType(child->objectType())
                && (state.format == ExportAI || state.format == ExportEPS)) {
                // This branch does not pass through writeObject, so its test for hidden objects is
                // repeated here.
                if (child->isVisibleInOwners() || state.exportHidden)
                    child->exportEPS(state.stream, params);
                continue;
            }
            writeObject(state, child, params);
        }
        if (state.format == ExportAI)
            out << "%AI5_EndLayer--\n";
        return true;
    }
    return true;
}

void vExportEPS::writeStrokesGroup(EpsWriteState& state, const TGraphicsBase& group, const ExportParams& params)
{
    // Counted before the group is written: with three groups, each written once, total is 4 and
    // the progress reads 25, 50 and 75.
    state.done += 1;
    QCoreApplication::processEvents();
    vEnvironment::instance()->_rendering_progress(QStringLiteral("Export"), int(state.done / state.total * 100));
    if (state.format == ExportAI || state.format == ExportEPS)
        group->exportEPS(state.stream, params);
}

bool vExportEPS::writeTrailer(EpsWriteState& state)
{
    QTextStream& out = *state.stream;
    if (state.format == ExportAI) {
        // The procsets are ended in the reverse of the order in which the header lists them.
        out << "%%PageTrailer\n"
               "gsave annotatepage grestore showpage\n"
               "%%Trailer\n"
               "Adobe_Illustrator_AI3 /terminate get exec\n"
               "Adobe_pattern_AI3 /terminate get exec\n"
               "Adobe_customcolor /terminate get exec\n"
               "Adobe_cshow /terminate get exec\n"
               "Adobe_cmykcolor /terminate get exec\n"
               "Adobe_packedarray /terminate get exec\n"
               "%%EOF\n";
        return out.status() == QTextStream::Ok;
    }
    if (state.format == ExportEPS)
        return copyResource(FooterResource, state.stream);
    return true;
}
