#pragma once

#include "model/TGraphicsBase.h"
#include "model/vxObjectAcceptor.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QTransform>

class QPainter;
class RenderParameters;
class TGraphicsGroup;
class TLrSection;
class TStrokesGroup;

// Paints the whole page of the current view's document into one large
// picture, on the GUI thread, and hands it out as it goes.
class PreviewProcessor : public QObject, public vxObjectAcceptor
{
    Q_OBJECT

public:
    // The longer side of every preview picture, whatever the page.
    static constexpr int LongSide = 8000;

    explicit PreviewProcessor(QObject* parent = nullptr);
    ~PreviewProcessor() override;

    // The picture size for a page (scene units) at the given pixels per
    // millimetre: the longer side is LongSide, the shorter one keeps the
    // page's proportion and at least one pixel. Empty for a page without
    // area or a resolution that gives none.
    static QSize imageSize(const QRectF& page, double pixelsPerMM);
    // Scene units onto the pixels of a picture of `image` size.
    static QTransform pageTransform(const QRectF& page, double pixelsPerMM, const QSize& image);

    void render();
    bool acceptObject(vxGraphics& object) override;

    const QImage& image() const { return _image; }

signals:
    void updatePreview(QImage image);

private:
    void _render_section(TLrSection section, QPainter* painter, RenderParameters* params);
    // False when a running main render stopped the painting.
    bool _render_group(TGraphicsGroup group, QPainter* painter, RenderParameters* params);

    TGraphicsBase _model;
    QList<TStrokesGroup> _groups;
    QImage _image;
    qint64 _clock = -1;
};
