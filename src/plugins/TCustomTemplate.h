#pragma once

#include "templates/TStrokesTemplate.h"

#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSizeF>
#include <QString>

class ICustomTemplateData;
class ICustomTemplatePlugin;

// A stroke template whose source lines or shapes come from a template
// plug-in. Its own state lives in the plug-in's data object and travels
// through project files as one text attribute.
class CustomTemplateData : public QObject, public StrokesTemplateData
{
    Q_OBJECT

public:
    // Without a plug-in: no data object and no type code, until `assign`
    // takes both from the template it copies.
    explicit CustomTemplateData(ICustomTemplatePlugin* plugin = nullptr);
    ~CustomTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool checkChanges_s() override;
    void update_s() override;
    void setOwner(const TGraphicsBase& owner) override;
    QList<unsigned int> getPropertiesList() const override;
    QImage renderPreview(const QSize& size, RenderParameters* params) override;
    qint64 propertiesCode() const override;
    QPixmap templatePixmat() const override;
    void createStrokes(RenderStrokesData* ctx) override;
    void setNeedRender(RenderStep step) override;
    void assign(const TGraphicsBase& other) override;

    // Width and height of the form: the mean lengths of its first two row
    // edges and of its first two column edges.
    static QSizeF formSize(FormCalculator* form);

    static constexpr unsigned int EditorWidget = 0x11000301u;

    ICustomTemplateData* dataObject = nullptr;
    QString object_data;
    unsigned int type = 0;
    QPixmap icon;

private slots:
    void _template_changed();

private:
    class OwnerLoan;

    void _attach(ICustomTemplatePlugin* plugin);
    void _take_source_template();

    ICustomTemplatePlugin* _plugin = nullptr;
    // Lending the owner to the plug-in, its work and taking the owner back are
    // one step, whichever thread asks.
    QMutex _owner_lending;
};

class TCustomTemplate : public TStrokesTemplate
{
public:
    TCustomTemplate() : TStrokesTemplate(static_cast<StrokesTemplateData*>(nullptr)) {}
    // A new template of the plug-in's kind.
    explicit TCustomTemplate(ICustomTemplatePlugin* plugin);
    // Shares the object without a check of its kind: callers check the type first.
    TCustomTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}

    CustomTemplateData* data() const { return static_cast<CustomTemplateData*>(TStrokesTemplate::data()); }
    CustomTemplateData* operator->() const { return data(); }

    ICustomTemplateData* pluginData() const;
    QString objectData() const;
};

Q_DECLARE_METATYPE(TCustomTemplate)
