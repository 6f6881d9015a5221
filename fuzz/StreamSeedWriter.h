#pragma once

// Writes old "ACSTREAM" object-stream files byte by byte, for seeds: the
// program reads these files but never writes them. The layout follows the
// old format: a 16-byte head (magic, an unused integer, the offset of the
// classes table), an 88-byte header (an integer and four 21-byte texts, the
// second being the version "VR<number>"), the object records, then the
// classes table.

#include <QByteArray>
#include <QPointF>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

class StreamSeedWriter
{
public:
    // File class ids of the seeds; the classes table names each.
    enum ClassId {
        Group = 1, Line, BSpline, Spline, Bezier, NodeXY, SplNode, BzNode, LrWorking, LrSection,
        MaskGroup, EngToolsLayer, EngToolsProject, StrokesGroup, FreeMesh, CurlMesh, Pict,
        LinearTemplate, WorkingRoot, RoundedRectMask, FreeCurveTemplate, OutlinesTemplate, TracedTemplate
    };

    // `captionFirst`: group records start with the base part (caption) as
    // well as ending with the caption; otherwise they hold only count,
    // children and the closing caption. Seeds come in both layouts.
    StreamSeedWriter(int version, bool captionFirst)
        : _version(version)
        , _caption_first(captionFirst)
    {
    }

    int version() const { return _version; }

    StreamSeedWriter& i32(qint32 v) { return put<qint32>(v); }
    StreamSeedWriter& u32(quint32 v) { return put<quint32>(v); }
    StreamSeedWriter& u8(quint8 v) { _body.append(char(v)); return *this; }
    StreamSeedWriter& boolean(bool v) { return u8(v ? 1 : 0); }
    StreamSeedWriter& f32(float v) { quint32 bits; std::memcpy(&bits, &v, 4); return u32(bits); }
    StreamSeedWriter& str(const QByteArray& s) { i32(s.size()); _body.append(s); return *this; }
    StreamSeedWriter& raw(const QByteArray& bytes) { _body.append(bytes); return *this; }

    // 80-bit extended: |d| = m * 2^e with m in [0.5, 1): significand m * 2^64
    // (explicit integer bit), biased exponent e - 1 + 16383.
    StreamSeedWriter& ext(double d)
    {
        char out[10] = {};
        if (d != 0) {
            int e = 0;
            const double m = std::frexp(std::fabs(d), &e);
            qToLittleEndian<quint64>(quint64(std::ldexp(m, 64)), out);
            qToLittleEndian<quint16>(quint16((e - 1 + 16383) | (d < 0 ? 0x8000 : 0)), out + 8);
        }
        _body.append(out, 10);
        return *this;
    }

    // A new object record (-1) or a reference to the object at `index`.
    StreamSeedWriter& record(ClassId id, qint32 index = -1) { return i32(id).i32(index); }

    // The part every graphic object starts with: a caption after 104000 and
    // a second text after 104003.
    StreamSeedWriter& base(const QByteArray& caption)
    {
        if (_version > 104000) {
            str(caption);
            if (_version > 104003)
                str("text");
        }
        return *this;
    }

    // The group record after the object record.
    StreamSeedWriter& groupPart(const QByteArray& caption, const QVector<std::function<void()>>& children)
    {
        if (_caption_first)
            base(caption);
        i32(children.size());
        for (const auto& child : children)
            child();
        if (_version > 104000)
            str(caption);
        return *this;
    }

    StreamSeedWriter& group(ClassId id, const QByteArray& caption, const QVector<std::function<void()>>& children)
    {
        record(id);
        return groupPart(caption, children);
    }

    // A curve of the given class; `nodes` writes the node records and
    // returns how many it wrote.
    StreamSeedWriter& curve(ClassId id, bool closed, const std::function<int(StreamSeedWriter&)>& nodes)
    {
        record(id);
        base("curve");
        for (int i = 0; i < 5; ++i)
            ext(10.0 * i);
        ext(1.5);                       // thickness
        u32(0x00FF0000u);               // pen
        if (_version > 104001)
            u32(0x1FFFFFFFu);           // no brush
        boolean(false);                 // width function off
        u32(0);                         // no width function
        if (_version > 104001)
            u8(1).u8(0).u8(1);
        boolean(closed);
        StreamSeedWriter scratch(*this);
        scratch._body.clear();
        const int count = nodes(scratch);
        i32(count);
        _body.append(scratch._body);
        return *this;
    }

    StreamSeedWriter& nodeXY(QPointF p) { return record(NodeXY).u8(1).f32(float(p.x())).f32(float(p.y())); }
    StreamSeedWriter& splNode(QPointF p)
    {
        return record(SplNode).u8(3).f32(float(p.x())).f32(float(p.y())).f32(0).f32(0).f32(0).f32(0);
    }
    StreamSeedWriter& bzNode(QPointF p, QPointF c0, QPointF c1)
    {
        record(BzNode).u8(1).f32(float(p.x())).f32(float(p.y()));
        return nodeXY(c0).nodeXY(c1);
    }

    // The part every strokes template record holds after its group part,
    // every optional block present.
    StreamSeedWriter& templatePart()
    {
        if (_version > 104002)
            u8(0).boolean(true).boolean(true);  // no sources of its own; needs sources, continuity
        boolean(false).boolean(true).i32(1).i32(0x00ffffff).boolean(false).i32(0).i32(int(0xff102030u));
        i32(200).boolean(false).boolean(true).boolean(false).ext(1.0).boolean(false).boolean(true).boolean(true);
        ext(0.3).ext(20).ext(0.5).ext(10).ext(0.25).i32(40).ext(0);
        ext(0).ext(1).ext(0).ext(1);    // source rectangle: left, right, top, bottom
        boolean(true).i32(2);           // null tails
        boolean(true).boolean(true);    // random continuity
        boolean(true).boolean(true).ext(-2.5).ext(3).ext(0).ext(0.5).boolean(false);  // bas-relief
        boolean(true).i32(1).i32(2).i32(3).ext(0.5).ext(0);
        boolean(true).i32(250).i32(0).i32(0);
        boolean(false);
        return boolean(false).boolean(false);
    }

    // The part of a strokes group record after its group part: no mask
    // objects, three dropped flags.
    StreamSeedWriter& strokesGroupPart() { return u8(0).boolean(true).boolean(false).boolean(true); }

    QByteArray file() const
    {
        static const struct { const char* name; ClassId id; } names[] = {
            {"TGraphGroup", Group}, {"TLine", Line}, {"TBSpline", BSpline}, {"TSpline", Spline},
            {"TBezzee", Bezier}, {"TNodeXY", NodeXY}, {"TSplNode", SplNode}, {"TBzNode", BzNode},
            {"TLrWorking", LrWorking}, {"TLrSection", LrSection}, {"TMaskGraphGroup", MaskGroup},
            {"TEngToolsLayer", EngToolsLayer}, {"TEngToolsProject", EngToolsProject},
            {"TStrokesGroup", StrokesGroup}, {"TFreeMesh", FreeMesh}, {"TCurlMesh", CurlMesh},
            {"TPict", Pict}, {"TLinearStrokesTemplate", LinearTemplate},
            {"TLrWorkingROOT", WorkingRoot}, {"TMeshRndRoundedRectMask", RoundedRectMask},
            {"TFreeCurveStrokesTemplate", FreeCurveTemplate}, {"TAutoWareFrameStrokesTemplate", OutlinesTemplate},
            {"TClosedStrokesTemplate", TracedTemplate}};
        QByteArray table;
        appendInt(table, qint32(sizeof names / sizeof names[0]));
        for (const auto& entry : names) {
            table.append(char(std::strlen(entry.name)));
            table.append(entry.name);
            appendInt(table, entry.id);
        }

        QByteArray out("ACSTREAM");
        appendInt(out, 0);
        appendInt(out, qint32(HeadAndHeaderSize + _body.size()));
        appendInt(out, 0);
        const QByteArray version = "VR" + QByteArray::number(_version);
        for (const QByteArray& text : {QByteArray("seed"), version, QByteArray("three"), QByteArray("four")}) {
            QByteArray field(21, '\0');
            field[0] = char(text.size());
            std::memcpy(field.data() + 1, text.constData(), size_t(qMin(20, text.size())));
            out.append(field);
        }
        out.append(_body);
        out.append(table);
        return out;
    }

private:
    static constexpr int HeadAndHeaderSize = 16 + 88;

    template <typename T>
    StreamSeedWriter& put(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        _body.append(b, sizeof(T));
        return *this;
    }

    static void appendInt(QByteArray& out, qint32 v)
    {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    }

    int _version;
    bool _caption_first;
    QByteArray _body;
};
