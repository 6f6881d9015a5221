#pragma once

#include "model/TLrWorking.h"
#include "model/VectorMaskObject.h"

class TPict;

// The layer that gives its content a source picture (own, or inherited from
// the section above or the document), an optional bas-relief picture, a
// resolution, a vector mask and the switches of mask transparency and fusion
// of templates.
class LrSectionData : public LrWorkingData, public VectorMaskObject
{
public:
    LrSectionData();
    ~LrSectionData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    double getPropertyDouble(unsigned int id, double def) override;
    bool checkChanges_s() override;
    void clearAll() override;
    bool readFromStream(ObjStreamReader* reader) override;
    void renderTo(QPainter* painter, RenderParameters* params) override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;
    bool isTransparentForHit() const override;
    bool getPreviewPict(TGraphicsBase& out, RenderParameters* params) override;

    // Appended after the group's slots, in this order.
    virtual TPict sourcePict(bool inherit);
    virtual TPict basreliefPict();
    void vectorMaskChanged() override;

    void setSourcePict(const TGraphicsBase& picture);
    void clearSourceImage();
    void setBasreliefPict(const TGraphicsBase& picture);
    // The section's own source picture, whatever kind the slot holds.
    const TGraphicsBase& ownSourcePict() const { return _source_pict; }
    // The section's own bas-relief picture, without the fallback to the source.
    const TGraphicsBase& ownBasreliefPict() const { return _basrelief_pict; }
    bool isMaskTransparent() const { return _mask_transparent; }
    void setIsMaskTransparent(bool transparent);
    bool isFusionOfTemplates() const { return _fusion_of_templates; }
    void setIsFusionOfTemplates(bool fusion) { _fusion_of_templates = fusion; }
    double resolution() const { return _resolution; }
    // The mask curves and a rectangle curve around the picture in force.
    QList<TGraphicsBase> getVectorMaskAndBound();

    void doUpdate_s();
    void doReset_s();

private:
    // The largest number of templates held by one strokes group of the section.
    int levelsCount();
    void paintChildren(PaintParams* params);
    void paintVectorMaskOverlay(PaintParams* params);
    QRectF pictureBounds();
    TGraphicsBase selfHandle() const;

    TGraphicsBase _source_pict;
    TGraphicsBase _basrelief_pict;
    double _resolution = 0.0;
    bool _mask_transparent = false;
    bool _fusion_of_templates = false;
};

class TLrSection : public TLrWorking
{
public:
    // A new section: no pictures, resolution 0, both switches off, empty mask.
    TLrSection();
    // A new section with the caption, marked changed.
    explicit TLrSection(const QString& caption);
    TLrSection(const vxGraphics& other) : TLrWorking(other) {}
    explicit TLrSection(LrSectionData* data);

    inline LrSectionData* data() const;
    LrSectionData* operator->() const { return data(); }

    TPict sourcePict(bool inherit) const;
    void setSourcePict(const TGraphicsBase& picture) const;
    TPict basreliefPict() const;
    void setBasreliefPict(const TGraphicsBase& picture) const;
    void setMaskIsTransparent(bool transparent) const;
    bool isMaskTransparent() const;
    bool isFusionTemplates() const;
    void setFusionOfTemplates(bool fusion) const;
    VectorMaskObject* vectorMaskIntf() const;
    bool hasVectorMask() const;
    QList<TGraphicsBase> getVectorMaskAndBound() const;
};

Q_DECLARE_METATYPE(TLrSection)

inline TLrSection::TLrSection(LrSectionData* data) : TLrWorking(data) {}
inline LrSectionData* TLrSection::data() const { return static_cast<LrSectionData*>(_d); }
