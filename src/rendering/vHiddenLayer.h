#pragma once

#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QImage>

struct ZevuroDiziziProjectData;

// A layer section that hides a second picture in the engraving of its source
// picture. Its children are the hidden picture (shown at half opacity), the
// "Background" mesh with the secret grid, raised and lowered in relief by the
// hidden picture, and the external grid, cut by a brightness threshold and
// able to tremble over the source picture, and the "Validation" mesh, whose
// grid over an all-black picture reveals the hidden image.
class HiddenLayerData : public LrSectionData
{
public:
    // Empty: no pictures, meshes or grids until `build`, `adoptParts` or a
    // read gives them. Children need a handle on the layer, so the handles
    // call those once they hold it.
    HiddenLayerData();
    ~HiddenLayerData() override;

    // Makes the layer over the source picture, hiding `hidden`. The wizard's
    // record may be null: the defaults are taken then.
    void build(const TPict& source, const TPict& hidden, const ZevuroDiziziProjectData* wizard);
    // Takes the meshes and grids from the children, making those that are
    // missing with the defaults.
    void adoptParts();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    // The meshes and grids are found again among the children read; those a
    // file lacks are made with the defaults. The hidden picture is saved
    // blurred, as readers that know no more expect it; beside it go the
    // picture the user gave, kept losslessly, and the blur radius. A file
    // without them (or with them spoilt) reads as before: the image as read
    // is the one a new blur starts from, and the radius is 0.
    bool readData(const QDomElement& element, StorageData* storage) override;
    void update_s() override;
    // Made from the hidden picture by the current document when the section
    // has none.
    TPict basreliefPict() override;

    const TPict& hiddenPict() const { return _hidden_pict; }
    void setHiddenPict(const TPict& picture);
    const TFreeMesh& backgroundMesh() const { return _background; }
    const TFreeMesh& validationMesh() const { return _validation; }
    const TLinearStrokesTemplate& secretGrid() const { return _secret; }
    const TLinearStrokesTemplate& externalGrid() const { return _external; }
    const TLinearStrokesTemplate& validationGrid() const { return _validation_grid; }

    double angle() const;
    void setAngle(double value);
    double interval() const;
    void setInterval(double value);
    double thickness() const;
    void setThickness(double value);
    int thicknessSmooth() const;
    void setThicknessSmooth(int value);
    double validationThickness() const;
    void setValidationThickness(double value);
    double convex() const;
    void setConvex(double value);
    int smoothness() const;
    void setSmoothness(int value);
    int blur() const { return _blur; }
    void setBlur(int value);
    double extTrembling() const;
    void setExtTrembling(double value);
    bool extIsSwitchedOn() const;
    void setExtSwitchedOn(bool on);
    double extAngle() const;
    void setExtAngle(double value);
    double extThickness() const;
    void setExtThickness(double value);
    // 255 less the external grid's lower brightness limit; not clamped here.
    int extThreshold() const;
    void setExtThreshold(int value);

private:
    friend class vHiddenLayer;

    // The rectangle of the source picture in force, placed by its transform;
    // empty without a picture.
    QRectF _source_scene_rect();
    // Fits the meshes to the source picture and gives the validation mesh
    // its black picture.
    void _fit_meshes(bool background, bool validation);

    // False, keeping the layer as it was, when the element holds no usable
    // original picture.
    bool _read_original(const QDomElement& element);

    TPict _hidden_pict;
    QImage _unblurred;
    // The lossless bytes written for `_unblurred`, kept while they still hold
    // it, so that saving again writes the same bytes without encoding anew.
    mutable QByteArray _unblurred_data;
    mutable qint64 _unblurred_key = 0;
    bool _made = false;
    // The parts are the defaults the factory made for an empty layer, held
    // by nothing else: a read that replaces them closes them.
    bool _factory_parts = false;
    TFreeMesh _background{static_cast<FreeMeshData*>(nullptr)};
    TFreeMesh _validation{static_cast<FreeMeshData*>(nullptr)};
    TLinearStrokesTemplate _secret{static_cast<LinearStrokesTemplateData*>(nullptr)};
    TLinearStrokesTemplate _external{static_cast<LinearStrokesTemplateData*>(nullptr)};
    TLinearStrokesTemplate _validation_grid{static_cast<LinearStrokesTemplateData*>(nullptr)};
    TGraphicsGroup _group;
    int _blur = 0;
};

class vHiddenLayer : public TLrSection
{
public:
    // A plain layer section.
    vHiddenLayer();
    // Shares the other handle's object; the accessors below answer only for
    // a hidden-image layer and otherwise give nothing and change nothing.
    vHiddenLayer(const vxGraphics& other) : TLrSection(other) {}
    // A new hidden-image layer over the source picture, hiding `hidden`,
    // whose opacity becomes one half.
    vHiddenLayer(const TPict& source, const TPict& hidden, const ZevuroDiziziProjectData* wizard);

    // The empty layer a reader fills.
    static TGraphicsPersistent createInstance();

    // Null unless the object is a hidden-image layer.
    HiddenLayerData* hiddenData() const;

    TPict hiddenPict() const;
    void setHiddenPict(const TPict& picture) const;
    TFreeMesh backgroundMesh() const;
    TFreeMesh validationMesh() const;
    double angle() const;
    void setAngle(double value) const;
    double interval() const;
    void setInterval(double value) const;
    double thickness() const;
    void setThickness(double value) const;
    int thicknessSmooth() const;
    void setThicknessSmooth(int value) const;
    double validationThickness() const;
    void setValidationThickness(double value) const;
    double convex() const;
    void setConvex(double value) const;
    int smoothness() const;
    void setSmoothness(int value) const;
    int blur() const;
    void setBlur(int value) const;
    double extTrembling() const;
    void setExtTrembling(double value) const;
    bool extIsSwitchedOn() const;
    void setExtSwitchedOn(bool on) const;
    double extAngle() const;
    void setExtAngle(double value) const;
    double extThickness() const;
    void setExtThickness(double value) const;
    int extThreshold() const;
    void setExtThreshold(int value) const;
};

Q_DECLARE_METATYPE(vHiddenLayer)
