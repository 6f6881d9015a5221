#pragma once

#include "model/TGraphicsGroup.h"

#include <QColor>
#include <QRectF>

class TStrokesTemplate;

// An ordered set of stroke templates rendered together, with a raster mask
// drawn from its mask objects.
class StrokesGroupData : public GraphicsGroupData
{
public:
    // Every new group holds an empty mask group as its mask objects.
    StrokesGroupData();
    ~StrokesGroupData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void clearAll() override;
    // Hits are looked for inside the group, not on the group as one object.
    bool isTransparentForHit() const override;

    // Appends the template as a child and flags it for rendering.
    void addTemplate(const TStrokesTemplate& strokesTemplate);
    // Flags the templates from the render step on and marks the group changed.
    void setNeedRender(int step);
    // Steps asked for since the group was made (or-ed), until the renderer takes them.
    int pendingRenderSteps() const { return _pending_render_steps; }

    const TGraphicsGroup& maskObjects() const { return _mask_objects; }
    void setMaskObjects(const TGraphicsGroup& objects);
    bool isMaskPinned() const { return _mask_pinned; }
    void setMaskPinned(bool pinned);
    bool isMaskEnabled() const { return _mask_enabled; }
    void setMaskEnabled(bool enabled);

    // Settings written directly by their editors, who flag the mask themselves.
    const TGraphicsBase& ownSourcePict() const { return _source_pict; }
    void setOwnSourcePict(const TGraphicsBase& picture) { _source_pict = picture; }
    bool isInvertMask() const { return _invert_mask; }
    void setInvertMask(bool invert) { _invert_mask = invert; }
    QRgb maskColor() const { return _mask_color; }
    void setMaskColor(QRgb color) { _mask_color = color; }
    int tolerance() const { return _tolerance; }
    void setTolerance(int tolerance) { _tolerance = tolerance; }
    bool isTransparentMask() const { return _transparent_mask; }
    void setTransparentMask(bool transparent) { _transparent_mask = transparent; }
    int transparency() const { return _transparency; }
    void setTransparency(int transparency) { _transparency = transparency; }

    // Set: the renderer paints the raster mask again.
    bool isMaskChanged() const { return _mask_changed; }
    void setMaskChanged(bool changed) { _mask_changed = changed; }
    // The scene rectangle of the cached raster mask; all 0 asks for a new one.
    const QRectF& maskRect() const { return _mask_rect; }
    void clearMaskRect() { _mask_rect = QRectF(0, 0, 0, 0); }
    void setMaskRect(const QRectF& rect) { _mask_rect = rect; }

private:
    TGraphicsGroup _mask_objects;
    TGraphicsBase _source_pict;
    QRectF _mask_rect = QRectF(0, 0, 0, 0);
    QRgb _mask_color = 0xff000000u;
    int _tolerance = 0;
    int _transparency = 0;
    int _pending_render_steps = 0;
    bool _mask_pinned = false;
    bool _mask_enabled = false;
    bool _invert_mask = false;
    bool _transparent_mask = false;
    bool _mask_changed = false;
};

class TStrokesGroup : public TGraphicsGroup
{
public:
    // Creates a new, empty strokes group.
    TStrokesGroup();
    TStrokesGroup(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TStrokesGroup(StrokesGroupData* data) : TGraphicsGroup(data) {}

    StrokesGroupData* data() const { return static_cast<StrokesGroupData*>(_d); }
    StrokesGroupData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TStrokesGroup)
