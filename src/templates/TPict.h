#pragma once

#include "model/TGraphicsBase.h"
#include "templates/ProcessInfo.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QTransform>

class QColor;
class QPixmap;
class TPict;

// A raster picture of the document: a source picture templates follow, a
// working picture of a template, a group's raster mask, a preview.
//
// Caches of what the pixels say (the encoded bytes, the uniform-white test,
// the colour table, the alpha channel, blurred copies, the texture) remember
// the image's cache key: an edit through any path, even through the image
// reference, makes them stale, so nothing stale is saved, drawn or answered.
class PictData : public GraphicsBaseData
{
public:
    PictData();
    PictData(const QImage& image, double hResolution, double vResolution);
    ~PictData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    void update_s() override;
    bool readFromStream(ObjStreamReader* reader) override;
    // Local coordinates in points: the image size divided by the resolutions
    // (pixels when a resolution is 0).
    QRectF boundingRect() override;
    // Draws the image over its bounds, placed by the object transform.
    void paint(QPainter* painter) override;
    void updateGeometry() override;
    void applyTransform(const QTransform& transform) override;

    // A copy of the part of the picture inside the rectangle (bounds coordinates).
    virtual TPict clone(const QRectF& rect);
    // The image pixels such a copy takes; empty when it takes none.
    QRect clonePixels(const QRectF& rect) const;

    QImage& image() { return _image; }
    const QImage& image() const { return _image; }
    double hResolution() const { return _h_resolution; }
    double vResolution() const { return _v_resolution; }
    double storedWidth() const { return _width; }
    double storedHeight() const { return _height; }
    double opacity() const { return _opacity; }
    const ProcessInfo& processInfo() const { return _process_info; }
    // Whether the GPU copy must be uploaded again before it is drawn.
    bool textureDirty() const;
    void setTextureDirty() { _texture_dirty = true; }
    unsigned int texture() const { return _texture; }

    // Bounds-to-image transform for the current image and resolutions.
    QTransform computeToImageTx() const;

protected:
    // Reads the translation every old-stream picture starts with.
    bool readStreamOffset(ObjStreamReader* reader);
    // Takes a freshly read image: caches are dropped, geometry rebuilt.
    void takeImage(const QImage& image);
    // A copy of the image's pixels inside the rectangle, as ARGB32.
    QImage copyPixels(const QRectF& rect) const;
    // Marks the texture as uploaded from the current image.
    void textureUploaded();

    mutable QByteArray _image_data;
    // Format of the encoded bytes ("jpg" or "png") and the image they hold.
    mutable QByteArray _image_data_format;
    mutable qint64 _image_data_key = 0;
    mutable int _is_white = -1;
    mutable qint64 _is_white_key = 0;
    QMap<int, TGraphicsBase> _blurred;
    qint64 _blurred_key = 0;
    QList<unsigned int> _colors_table;
    qint64 _colors_key = 0;
    ProcessInfo _process_info;
    double _h_resolution = 1.0;
    double _v_resolution = 1.0;
    double _width = 0;
    double _height = 0;
    QImage _image;
    QImage _alpha;
    qint64 _alpha_key = 0;
    double _opacity = 1.0;
    bool _texture_dirty = true;
    qint64 _texture_key = 0;
    unsigned int _texture = 0;
    QTransform _to_image_tx;
    QSize _to_image_size;

    friend class TPict;
};

class TPict : public TGraphicsBase
{
public:
    TPict() noexcept = default;
    TPict(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit TPict(PictData* data) : TGraphicsBase(data) {}
    TPict(const QImage& image, double hResolution, double vResolution);

    static TPict createInstance();

    PictData* data() const { return static_cast<PictData*>(_d); }
    PictData* operator->() const { return data(); }

    // The pixel size the picture was made or read with.
    int width() const;
    int height() const;
    // Whole dots per inch, the nearest to the resolution; 72 for a null handle.
    int resolutionDPI() const;
    // Whole millimetres of the image at resolutionDPI (truncated).
    int widthMM() const;
    int heightMM() const;
    QSizeF sizeMM() const;

    QImage& image() const;
    QPixmap pixmap() const;
    unsigned int texture() const;
    void setImage(const QImage& image) const;
    // The image's alpha channel as a grey image (white opaque).
    QImage alpha() const;

    // Pixels per point (dpi / 72).
    double hResolution() const;
    double vResolution() const;
    void setResolution(double resolution) const;

    void blur(const QRect& rect, int radius, bool alphaOnly) const;
    void setOpacity(double opacity) const;
    double opacity() const;
    void setAlphaChannel(const QImage& alpha) const;

    QTransform toImageTx() const;
    using vxGraphics::clone;
    TPict clone(const QRectF& rect) const;
    // The rectangle in pixels.
    QRectF cloneRect(const QRectF& rect) const;
    // The pixel under a point of the bounds; 0 outside the image.
    unsigned int pixelAt(const QPointF& point) const;
    // The alpha under a point as an opaque grey; 0 outside the image.
    unsigned int alphaAt(const QPointF& point) const;
    void fill(const QColor& color) const;
    void cleanup() const;

    // Whether every pixel is white (its alpha aside): a picture that gives
    // every stroke its base width.
    bool isWhite() const;
    // A blurred copy of the whole picture, kept per radius.
    TPict blurred(int radius) const;
    void processPict(ProcessInfo& info) const;
    // A processed copy at 1 pixel a point.
    TPict processed(ProcessInfo& info) const;
    ProcessInfo processInfo() const;
    // Blue levels lo..hi stretched to black..white, the rest white.
    TPict indexed(unsigned int lo, unsigned int hi, unsigned int blur) const;
    // Black where the colour matches, white elsewhere.
    TPict indexed(unsigned int color, unsigned int blur) const;
    // Number of distinct colours, at most 255; fills the colour table, most frequent first.
    int colorsCount() const;
    QList<unsigned int> colorsTable() const;
};

Q_DECLARE_METATYPE(TPict)
