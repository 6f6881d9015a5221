#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QVariant>

class vGLWidget;

// The data source of one page of the Properties panel. It holds the selected
// templates that carry the page's property group, sorted into groups of equal
// settings; each group is one control on the page, addressed by its key. The
// panel reads and writes values by key and property id; a write either
// changes the objects at once (the default strokes, which are no part of the
// document) or travels to the project controller as a request that becomes
// one undo step.
class vDataProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int controlId READ getControlId CONSTANT)
    Q_PROPERTY(int pagesCount READ getPagesCount CONSTANT)
    Q_PROPERTY(int pageSize READ getPageSize WRITE setPageSize NOTIFY pageSizeChanged)
    Q_PROPERTY(QString templatesStr READ getTemplatesStr CONSTANT)
    Q_PROPERTY(QString pageState READ getPageState CONSTANT)
    Q_PROPERTY(int controlsCount READ getControlsCount CONSTANT)
    Q_PROPERTY(bool rasterView READ getRasterView CONSTANT)

public:
    enum Types { Section = 0x1000182, Freemesh = 0x1004101, Template = 0x1001100 };
    Q_ENUM(Types)

    enum Controls {
        ContinuityControl = 0x2010000,
        ThicknessControl = 0x2020000,
        StyleControl = 0x2030000,
        ColorControl = 0x2040000,
        DashesControl = 0x2050000,
        BasreliefControl = 0x2060000,
        PropertiesControl = 0x2070000,
        MaskControl = 0x2080000,
        ControlsCount = 8,
        TemplateType = 0x2090000
    };
    Q_ENUM(Controls)

    enum Templates {
        Linear = 0x1001101,
        Sigmoid = 0x1001102,
        Circles = 0x1001103,
        Radial = 0x1001104,
        Spiral = 0x1001105,
        Halftone = 0x1001106,
        Wareframes = 0x1001107,
        Peano = 0x1001108,
        Trace = 0x1001109,
        Painting = 0x100110a
    };
    Q_ENUM(Templates)

    enum PropertiesEnum {
        Interval = 0x11000001,
        Angle = 0x11000002,
        Middle = 0x11000003,
        Dispersion = 0x11000004,
        Wave = 0x11000005,
        AmplitudeStart = 0x11000005,
        Fading = 0x11000006,
        AmplitudeEnd = 0x11000006,
        Period = 0x11000007,
        Phase = 0x11000008,
        CenterX = 0x11000009,
        CenterY = 0x1100000a,
        Radius = 0x1100000b,
        Auto = 0x1100000c,
        AutoRnd = 0x1100000d,
        Detailing = 0x1100000e,
        Smoothness = 0x1100000f,
        ClearingLevel = 0x11000010,
        Averaging = 0x11000018,
        CellSize = 0x11000019,
        Rotation = 0x1100001a,
        ParityPos = 0x1100001b,
        TypeRotation = 0x1100001c,
        TypeMorphing = 0x1100001d,
        HalftoneItems = 0x1100001e,
        TraceDensityType = 0x1100001f,
        SelectedPreview = 0x11000021,
        PeanoDepth = 0x11000039,
        ColorMode = 0x11000040,
        ConvolutionType = 0x11000053,
        ExpandLines = 0x11000054,
        ThickCup = 0x11000056,
        OutlinesType = 0x11000057,
        Contrast = 0x11000059,
        CurveCupFront = 0x11000060,
        CurveCupBack = 0x11000061,
        Curviness = 0x11000062,
        Variety = 0x11000063,
        Complexity = 0x11000064,
        Shear = 0x11000105,
        EdgedDashesTemplate = 0x11000203,
        EditorWidget = 0x11000301,
        ContinuityUpLimit = 0x13010011,
        ContinuityDownLimit = 0x13010012,
        ContinuityInverted = 0x1301001f,
        ContinuityBreakStyle = 0x13010020,
        BaseThickness = 0x13020013,
        ThicknessInverted = 0x13020022,
        ThicknessMax = 0x13020023,
        TerminalNodes = 0x13030031,
        SmoothThickness = 0x13030032,
        ThicknessCurvature = 0x13030033,
        DashTreshold = 0x13050024,
        DashMax = 0x13050025,
        DashMin = 0x13050026,
        DashSpaceMax = 0x13050027,
        DashSpaceMin = 0x13050028,
        DashInverted = 0x13050029,
        DashEnabled = 0x13050030,
        DashesCup = 0x13050031,
        BasreliefRise = 0x13060034,
        BasreliefSmooth = 0x13060035,
        BasreliefFront = 0x13060036,
        BasreliefRandom = 0x13060037,
        BasreliefEnabled = 0x13060038,
        MaskOpacity = 0x13080014,
        MaskTolerance = 0x13080015,
        MaskOn = 0x13080016,
        MaskIsTrnsparent = 0x13080017,
        Thickness = 0x2020000,
        Color = 0x2040000,
        ThicknessMinValue = 0x22020000,
        IntervalMinValue = 0x31000001,
        ThicknessMaxValue = 0x42020000,
        IntervalMaxValue = 0x51000001,
        TerminalNodesMax = 0x53030031,
        IsEnabled = 0x100002
    };
    Q_ENUM(PropertiesEnum)

    explicit vDataProvider(int control_code = 0, QObject* parent = nullptr);
    ~vDataProvider() override;

    // The view whose undo stack takes the template-kind changes; without one
    // the current view of the environment.
    void setView(vGLWidget* view) { _view = view; }

    // ---- for the bridge
    void setData(const QMultiMap<qlonglong, TGraphicsBase>& objects);
    bool changedTemplate(const TGraphicsBase& old_template, const TGraphicsBase& new_template);
    void setPageSize(int size);
    int getPageSize() const { return _page_size; }
    int getPagesCount() const;
    int getControlsCount() const { return _keys.size(); }
    bool getRasterView() const { return false; }
    QString getPageState() const;
    int getControlId() const { return _control_id; }
    const QList<qlonglong>& keys() const { return _keys; }
    const QMultiMap<qlonglong, TGraphicsBase>& objects() const { return _objects; }

    // ---- for QML
    Q_INVOKABLE QVariant controlCodeAt(int index) const;
    Q_INVOKABLE double getDoubleValue(const QVariant& control_code, uint prop_id) const;
    Q_INVOKABLE int getIntValue(const QVariant& control_code, uint prop_id) const;
    Q_INVOKABLE bool getBoolValue(const QVariant& control_code, uint prop_id) const;
    Q_INVOKABLE QVariant getVariantValue(const QVariant& control_code, uint prop_id) const;
    Q_INVOKABLE void setDoubleValue(const QVariant& control_code, uint prop_id, double value);
    Q_INVOKABLE void setIntValue(const QVariant& control_code, uint prop_id, int value);
    Q_INVOKABLE void setBoolValue(const QVariant& control_code, uint prop_id, bool value);
    Q_INVOKABLE void setVariantValue(const QVariant& control_code, uint prop_id, const QVariant& value);
    Q_INVOKABLE void editStarted();
    Q_INVOKABLE void editFinished();
    Q_INVOKABLE void editEnterPressed();
    Q_INVOKABLE int getControlViewMode() const;
    Q_INVOKABLE int getPropertiesCount(const QVariant& control_code);
    Q_INVOKABLE uint getPropertyId(const QVariant& control_code, int index);
    Q_INVOKABLE void notifyValuesChanged();
    Q_INVOKABLE void notifyPropertiesControlSelected(const QVariant& control_code);
    Q_INVOKABLE QString getTitle() const;
    Q_INVOKABLE void changeColors(const QVariant& control_code, int panel, int x, int y);
    Q_INVOKABLE void requestUnselectAllPreview();
    Q_INVOKABLE int getObjectId(const QVariant& control_code) const;
    Q_INVOKABLE QString getTemplatesStr() const;
    Q_INVOKABLE void showCustomTemplateWidget(const QVariant& control_code);

signals:
    void pageSizeChanged();
    void viewModeChanged();
    void dataChanged();
    void valuesChanged();
    void unselectAllPreview();
    void propertiesControlSelected(const QVariant& control_code);
    void templatesChanged();

private:
    static qlonglong _key(const QVariant& control_code);
    TGraphicsBase _representative(const QVariant& control_code) const;
    QList<TGraphicsBase> _group(const QVariant& control_code) const;
    // Takes the default strokes' objects out of `objects` and writes them at once.
    template <typename Write>
    void _write_defaults(QList<TGraphicsBase>& objects, Write write) const;
    static QList<TGraphicsBase> _owners(const QList<TGraphicsBase>& objects);
    QList<uint> _get_properties_list(qlonglong key);
    void _change_template(qlonglong key, unsigned int type);
    vGLWidget* _current_view() const;
    static void _request_bool(qlonglong key, uint prop_id, bool value, const QList<TGraphicsBase>& objects);

    int _page_size = 0;
    int _control_id = 0;
    QList<qlonglong> _keys;
    QMultiMap<qlonglong, TGraphicsBase> _objects;
    QMap<qlonglong, QList<uint>> _properties_cache;
    QList<int> _templates;
    vGLWidget* _view = nullptr;
};
