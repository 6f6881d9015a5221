#pragma once

#include "model/ExportParams.h"
#include "model/TGraphicsBase.h"

#include <QList>
#include <QObject>
#include <QRectF>

class QTextStream;

// Writes the strokes of a document, or of a list of objects, as PostScript:
// the Illustrator 3 document form (format AI) or encapsulated PostScript
// with its prolog built in (format EPS). The writer gives the envelope and
// one layer per strokes group; every strokes group writes its own paths.
class vExportEPS : public QObject
{
public:
    vExportEPS(const TGraphicsBase& object, const QRectF& area, const ExportParams& params, double scale,
               bool exportHidden);
    vExportEPS(const QList<TGraphicsBase>& objects, const QRectF& area, const ExportParams& params, double scale,
               bool exportHidden);
    ~vExportEPS() override;

    // False, writing nothing, when the file cannot be written, with the
    // reason in `error` when given; the file is replaced only by a complete
    // new one.
    bool process(const QString& fileName, QString* error = nullptr);
    // False when a part of the file could not be written; the stream keeps
    // what was written so far.
    bool process(QTextStream* stream);

    // Model points (y downwards) to PostScript page points (y upwards): the
    // area lands on the bounding box the header gives.
    static QTransform pageTransform(const QRectF& area, double scale);

private:
    struct EpsWriteState;

    bool writeHeader(EpsWriteState& state);
    bool writeObject(EpsWriteState& state, const TGraphicsBase& object, const ExportParams& params);
    void writeStrokesGroup(EpsWriteState& state, const TGraphicsBase& group, const ExportParams& params);
    bool writeTrailer(EpsWriteState& state);

    TGraphicsBase _object;
    QList<TGraphicsBase> _objects;
    QRectF _area;
    ExportParams _params;
    ExportFileFormat _format;
    double _scale;
    bool _export_hidden;
};
