#pragma once

#include "model/TGraphicsGroup.h"

#include <QList>

class QImage;
class QSize;
class RenderParameters;
class TStrokesGroup;

// A preset: a named, reusable set of stroke templates with a preview
// picture. Its name is the base caption, its preview the cached preview
// picture; the templates live in a plain group of their own.
class PresetTemplateData : public GraphicsBaseData
{
public:
    PresetTemplateData();
    ~PresetTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    QRectF boundingRect() override;
    // The preset's strokes over a dark-to-light diagonal ramp.
    QImage renderPreview(const QSize& size, RenderParameters* params) override;

    // Never null: a preset read without a usable group gets an empty one.
    const TGraphicsGroup& templatesGroup() const { return _templates; }

private:
    TGraphicsGroup _templates;
};

class vPresetTemplate : public TGraphicsBase
{
public:
    vPresetTemplate() noexcept = default;
    vPresetTemplate(const TGraphicsBase& other) : TGraphicsBase(other) {}
    vPresetTemplate(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vPresetTemplate(PresetTemplateData* data) : TGraphicsBase(data) {}
    // A new preset holding independent copies of the group's templates
    // (without their pictures); empty caption, no preview.
    explicit vPresetTemplate(const TStrokesGroup& group);

    // A handle to a new, empty preset.
    static vPresetTemplate createInstance();

    // New copies of the preset's templates, in order, each call its own;
    // the preset's own objects are never handed out.
    QList<TGraphicsBase> templates() const;
    // Makes the image the preset's preview picture, replacing any earlier one.
    void setPreviewPreset(const QImage& image) const;

    PresetTemplateData* data() const { return static_cast<PresetTemplateData*>(_d); }
    PresetTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(vPresetTemplate)
