#pragma once

#include "model/vxGraphics.h"

class ExportParams;
class ObjStreamReader;
class QString;
class QPainter;
class RenderParameters;

// A data object that can also be read from the old object stream and painted with a QPainter.
class GraphicsPersistentData : public GraphicsData
{
public:
    GraphicsPersistentData() = default;

    // Slots 23 and 24.
    virtual bool readFromStream(ObjStreamReader* reader);
    virtual void renderTo(QPainter* painter, RenderParameters* params);

    // Paints the object into a PDF, SVG, PNG or JPEG file as the settings'
    // format asks; false, leaving any earlier file whole, when nothing or
    // only part could be written, with the reason in `error` when given.
    bool exportTo(const QString& fileName, ExportParams* params, QString* error = nullptr);
};

class TGraphicsPersistent : public vxGraphics
{
public:
    TGraphicsPersistent() noexcept = default;
    TGraphicsPersistent(const vxGraphics& other) : vxGraphics(other) {}
    explicit TGraphicsPersistent(GraphicsPersistentData* data) : vxGraphics(data) {}

    GraphicsPersistentData* data() const { return static_cast<GraphicsPersistentData*>(_d); }
    GraphicsPersistentData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TGraphicsPersistent)
