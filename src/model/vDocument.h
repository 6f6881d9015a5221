#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "model/ViewArea.h"

#include <QSize>
#include <QSizeF>
#include <QVector>

class QColor;
class TPict;

// The root of what the view shows: the page (size in millimetres and
// resolution), the model section, the background pictures and the
// page-sized picture composed from them, the bookmarked view areas and the
// single-workspace flag.
class DocumentData : public GraphicsBaseData
{
public:
    DocumentData();
    DocumentData(const QSizeF& sizeMM, double dpi);
    DocumentData(const TPict& picture, const TGraphicsBase& model);
    ~DocumentData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    void clearAll() override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    void updateGeometry() override;

    const QSizeF& sizeMM() const { return _size_mm; }
    double dpi() const { return _dpi; }
    const TGraphicsBase& model() const { return _model; }
    void setModel(const TGraphicsBase& model);
    TPict documentPict() const;
    // The page picture's size in pixels, whether made or still due, without
    // making it; empty when the page has no picture.
    QSize pagePictSize() const;
    TPict generatePict(const TPict& picture);
    void addBackgroundPict(const TGraphicsBase& picture);
    void clearBackgroundPicts();
    QList<TGraphicsBase> backgroundPicts() const;
    void setVisibleBackground(bool visible);
    QVector<ViewArea>& areas() { return _areas; }
    int currentAreaIx() const { return _current_area_ix; }
    void setCurrentAreaIx(int index) { _current_area_ix = index; }
    bool isSigleWorkspace() const { return _single_workspace; }
    void setSigleWorkspace(bool single) { _single_workspace = single; }

    // Largest page picture made, per side and in all: the most a 32-bit
    // picture can hold, so that a size read from a file never overflows the
    // allocation or asks for absurd amounts of memory.
    static constexpr qint64 MaxPagePixelsPerSide = 1000000;
    static constexpr qint64 MaxPagePixels = 0x7fffffff / 4;
    // Whether a page of that size and resolution gives a picture within the limits.
    static bool pageFits(const QSizeF& sizeMM, double dpi);

private:
    void rebuildEmptyPict();
    // The page picture, the blank one made first when it is still to be made.
    const TGraphicsBase& pagePict() const;
    QSize blankPictSize() const;
    TGraphicsBase selfHandle() const;

    QSizeF _size_mm = QSizeF(-1, -1);
    double _dpi = 72.0;
    mutable TGraphicsBase _doc_pict;
    // A blank page picture is due and not made yet.
    mutable bool _blank_pending = false;
    // The caption the blank page gets when made: "doc_pict" once the
    // update pass has composed it (from no pictures).
    QString _blank_caption = QStringLiteral("__is_empty");
    TGraphicsGroup _background;
    TGraphicsBase _model;
    bool _pictures_changed = false;
    QVector<ViewArea> _areas;
    int _current_area_ix = -1;
    bool _single_workspace = false;
};

class vDocument : public TGraphicsBase
{
public:
    // A null handle.
    vDocument() noexcept = default;
    vDocument(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vDocument(DocumentData* data);
    // A new document of the page size (millimetres) and resolution (dots per inch).
    vDocument(const QSizeF& sizeMM, double dpi);
    // A new document sized after the picture, with the picture as background.
    vDocument(const TPict& picture, const TGraphicsBase& model);

    static vDocument createInstance();

    inline DocumentData* data() const;
    DocumentData* operator->() const { return data(); }

    // Picture pixels per scene unit (point).
    double resolution() const;
    double resolutionPXMm() const;
    double resolutionDPI() const;
    QSizeF sizeMM() const;
    TGraphicsBase model() const;
    void setModel(const TGraphicsBase& model) const;
    TPict documentPict() const;
    TPict generatePict(const TPict& picture) const;
    void addBackgroundPict(const TGraphicsBase& picture) const;
    void clearBackgroundPicts() const;
    QList<TGraphicsBase> backgroundPicts() const;
    void setVisibleBackground(bool visible) const;
    QVector<ViewArea>& areas() const;
    int currentAreaIx() const;
    void setCurrentAreaIx(int index) const;
    bool isSigleWorkspace() const;
    void setSigleWorkspace(bool single) const;
    // The page colour of the settings; white when none is set.
    QColor color() const;
    void applyTransformSourcesImages() const;
};

Q_DECLARE_METATYPE(vDocument)

inline vDocument::vDocument(DocumentData* data) : TGraphicsBase(data) {}
inline DocumentData* vDocument::data() const { return static_cast<DocumentData*>(_d); }
