#pragma once

#include "templates/TStrokesTemplate.h"

#include <QRgb>

#include <memory>

class vCurve;

// A screen of small closed shapes, one per cell of a grid laid over the form.
// The picture under each cell decides whether it shows, which of the basic
// items it shows (or a blend of two neighbours), how it is turned, how far
// the relief shifts it and how large it is drawn. Item 0 serves the darkest
// cells, the last item the lightest.
class HalftoneStrokesTemplateData : public StrokesTemplateData
{
public:
    HalftoneStrokesTemplateData();
    ~HalftoneStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    int getPropertyInt(unsigned int id, int def) override;
    void setPropertyInt(unsigned int id, int value) override;
    bool getPropertyBool(unsigned int id, bool def) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    bool readFromStream(ObjStreamReader* reader) override;
    QRectF boundingRect() override;
    QList<unsigned int> getPropertiesList() const override;
    qint64 propertiesCode() const override;
    // Cell positions of the last build; 0 before any build with items.
    int itemsCount() const override;
    // The item of a cell position and, in `transform`, its placement in the
    // unit square of the form; null for an invisible cell.
    TGraphicsBase itemAt(int index, QTransform& transform) const override;
    void createStrokes(RenderStrokesData* ctx) override;
    void renderContinuity(RenderStrokesData* ctx, const QList<TGraphicsBase>& in,
                          QList<TGraphicsBase>& out) override;
    void renderThickness(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes) override;

    // Whether every basic item has the node kinds of item 0, so that two
    // neighbours blend node by node.
    bool itemsAlike() const;
    void removeBasicItemAt(int index);
    // Appends for an index past the end.
    void insertBasicItemTo(int index, const vCurve& curve);
    // More cell positions than this are refused: a cell size from a broken
    // file must not exhaust memory.
    static constexpr qint64 MaxCells = qint64(1) << 22;

    // The item shapes, curves in order.
    TGraphicsGroup basicItems;
    // Saved and read back; nothing reads them.
    double base_x0 = 0.0;
    double base_y0 = 0.0;
    double base_x1 = 0.0;
    double base_y1 = 0.0;
    // Millimetres.
    double cell_size = 1.0;
    double cell_height = 1.0;
    // Degrees.
    int rotation_mul = 0;
    // 0 both, 1 odd, 2 even, 3 scattered.
    int parity = 0;
    // 0 sharp, 1 smooth.
    int morphing_mode = 1;
    // 0 fixed, 1 step, 2 colour.
    int rotation_mode = 0;

private:
    struct RenderState;

    // The cell sizes raised to what the owning free mesh allows; nothing stored.
    void cellMinimum(double& width, double& height) const;
    // Raises the stored cell sizes to the owning free mesh's minimum.
    void applyCellMinimum();
    void itemsChanged();
    void scatterPoints(RenderStrokesData* ctx);
    void prepareSampling(RenderStrokesData* ctx);
    // The cell steps, over the state of the last build.
    bool isVisible(const QPointF& scene) const;
    unsigned int normalisedGrey(QRgb pixel) const;
    vCurve pickItem(const QPointF& scene) const;
    vCurve blend(unsigned int z) const;
    double angleFor(int index, const QPointF& scene) const;
    double reliefOffset(const QPointF& scene) const;
    // Where an item centred at `centre` is drawn; empty when it vanishes.
    QRectF sizedRect(const QPointF& centre, double width, double height) const;

    bool _prepared = false;
    std::unique_ptr<RenderState> _state;
};

class THalftoneStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    THalftoneStrokesTemplate();
    THalftoneStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit THalftoneStrokesTemplate(HalftoneStrokesTemplateData* data) : TStrokesTemplate(data) {}

    HalftoneStrokesTemplateData* data() const { return static_cast<HalftoneStrokesTemplateData*>(_d); }
    HalftoneStrokesTemplateData* operator->() const { return data(); }

    // Shared, not a copy.
    TGraphicsGroup basicItems() const;
    void removeBasicItemAt(int index) const;
    void insertBasicItemTo(int index, const vCurve& curve) const;
    void insertBasicItemTo(const vCurve& curve) const;
};

Q_DECLARE_METATYPE(THalftoneStrokesTemplate)
