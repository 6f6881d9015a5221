/*
 * Holds a raster image with its resolution and serves it for drawing, saving, pixel queries and
 * colour processing. PictData owns the image and what is derived from it, and TPict is the handle
 * whose const methods change that shared data. Positions are in bounds units, which are pixels
 * divided by the resolution, and a cached transform leads back to pixels. Since image() hands out
 * the live image, derived results are kept together with the image's cacheKey and rebuilt when it
 * no longer matches. Loading goes from Base64 through unpacking and decoding to takeImage, and
 * saving goes the opposite way.
 */
#include "templates/TPict.h"

#include "geometry/GeometryUtils.h"
#include "geometry/LengthUnits.h"
#include "model/ObjStreamReader.h"
#include "templates/PictImageCodec.h"
#include "view/ImageBlur.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

using LengthUnits::MillimetresPerInch;
using LengthUnits::PointsPerInch;
const int MaxColorsTable = 255;

// These names serve both as the codec's format argument and as the pict_format attribute, where
// readData looks for exactly "jpg".
const QByteArray JpegFormat = QByteArrayLiteral("jpg");
const QByteArray PngFormat = QByteArrayLiteral("png");

// Shortest text that reads back as exactly the same double, so that a
// resolution such as 96 / 72 survives save and load.
QString exactNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A resolution from outside (file, old stream) that is usable as a divisor.
double usableResolution(double value)
{
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

double attributeDouble(const QDomElement& element, const QString& name, double def)
{
    bool ok = false;
    const double value = element.attribute(name).toDouble(&ok);
    // The text "nan" or "inf" parses without an error, so the value itself has to be checked as
    // well.
    return ok && std::isfinite(value) ? value : def;
}

// The image in a format whose pixels are whole 32-bit ARGB words, sharing
// the pixels when it already is one.
QImage pixels32(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

const quint32* constLine(const QImage& image, int y)
{
    // The cast holds only for formats with 32-bit pixels; callers convert with pixels32 first or
    // check the format.
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

quint32* line(QImage& image, int y)
{
    // scanLine detaches the image, so writing here leaves other QImage copies with the same pixels
    // alone and gives this image a new cacheKey.
    return reinterpret_cast<quint32*>(image.scanLine(y));
}

quint32 opaqueGrey(quint32 g)
{
    // Copies one level into red, green and blue: 0x80 becomes 0xff808080. Above 255 the copies
    // would run into each other, so g must fit a byte.
    return 0xff000000u | (g * 0x010101u);
}

// Whether some pixel is not fully opaque: JPEG would lose it.
bool hasTransparency(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    // Premultiplying keeps the alpha byte where it is.
    const QImage pixels = image.format() == QImage::Format_ARGB32_Premultiplied ? image : pixels32(image);
    if (pixels.format() == QImage::Format_RGB32)
        return false;
    // A format with an alpha channel may still hold an opaque picture, so only the pixels can
    // tell.
    for (int y = 0; y < pixels.height(); ++y) {
        const quint32* p = constLine(pixels, y);
        for (int x = 0; x < pixels.width(); ++x) {
            if ((p[x] >> 24) != 0xffu)
                return true;
        }
    }
    return false;
}

// Whole pixels of a length that is meant to be whole: products such as
// 1250 / (300 / 72) * (300 / 72) land a hair below the integer.
int wholePixels(double value)
{
    // NaN gives 0 here as well.
    if (!(value > 0))
        return 0;
    // The tolerance lifts 1249.9999999 to 1250 and leaves 1249.5 at 1249. The upper limit is
    // applied before the conversion, since a double too large for int has no defined result.
    return int(std::min<double>(std::floor(value + 1e-6), PictImageCodec::MaxSide));
}

// The image pixel of a mapped point, truncated; false outside the image.
bool pixelOf(const QImage& image, const QPointF& p, int& x, int& y)
{
    // The range is checked on the doubles, because converting a huge value or NaN to int is
    // undefined. Truncation goes towards zero, so -0.4 still belongs to pixel 0, which is why the
    // lower limit is -1.
    if (!(p.x() > -1.0 && p.x() < image.width() && p.y() > -1.0 && p.y() < image.height()))
        return false;
    x = int(p.x());
    y = int(p.y());
    return image.valid(x, y);
}

} // namespace

// ---------------------------------------------------------------- PictData

PictData::PictData()
{
    // Even an empty picture needs its cached transform and size to agree with its image.
    updateGeometry();
}

PictData::PictData(const QImage& image, double hResolution, double vResolution)
    : _h_resolution(hResolution)
    , _v_resolution(vResolution)
    , _width(image.width())
    , _height(image.height())
    , _image(image)
{
    updateGeometry();
}

PictData::~PictData() = default;

unsigned int PictData::objectType() const
{
    return 0x1000200u;
}

GraphicsData* PictData::createData() const
{
    return new PictData;
}

void PictData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    // The kept payload bytes may be replaced while writing, although the method is const: a second
    // save of an unchanged picture then needs no new encoding.
    GraphicsBaseData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("h_resolution"), exactNumber(_h_resolution));
    element.setAttribute(QStringLiteral("v_resolution"), exactNumber(_v_resolution));
    element.setAttribute(QStringLiteral("width"), fmtValue(_width, 4));
    element.setAttribute(QStringLiteral("height"), fmtValue(_height, 4));
    // Blur, channel and opacity are written only when they differ from the value readData assumes
    // for a missing attribute.
    if (_process_info.blur > 0)
        element.setAttribute(QStringLiteral("proc_blur"), QString::number(_process_info.blur));
    if (_process_info.channel > 0)
        element.setAttribute(QStringLiteral("proc_rgb"), QString::number(_process_info.channel));
    if (_opacity != 1.0)
        element.setAttribute(QStringLiteral("opacity"), exactNumber(_opacity));

    // The bytes a load kept are written again only while they still hold
    // the image, and only in a form that keeps what the image holds: JPEG
    // for opaque pictures, PNG where there is transparency to keep.
    const qint64 key = _image.cacheKey();
    const bool transparent = hasTransparency(_image);
    // Kept PNG bytes of an opaque picture are not reused; it is packed again as JPEG. A changed
    // image has another key and is packed again in either case.
    const bool reuse = !_image_data.isEmpty() && _image_data_key == key
        && (_image_data_format == JpegFormat || (_image_data_format == PngFormat && transparent));
    if (_image.isNull()) {
        // An empty picture is written as one, with no payload, so that it copies as itself.
        _image_data.clear();
        _image_data_format = JpegFormat;
        _image_data_key = key;
    } else if (!reuse) {
        _image_data_format = transparent ? PngFormat : JpegFormat;
        _image_data = PictImageCodec::pack(_image, _image_data_format.constData());
        _image_data_key = key;
    }

    // Width and height of 0 with empty content are the mark by which readData recognises an empty
    // picture.
    QDomElement data = doc.createElement(QStringLiteral("ImageData"));
    data.setAttribute(QStringLiteral("width"), QString::number(_image.width()));
    data.setAttribute(QStringLiteral("height"), QString::number(_image.height()));
    data.setAttribute(QStringLiteral("pict_format"), QString::fromLatin1(_image_data_format));
    data.appendChild(doc.createCDATASection(QString::fromLatin1(_image_data.toBase64())));
    element.appendChild(data);
}

bool PictData::readData(const QDomElement& element, StorageData* storage)
{
    // The fields are filled as the reading goes on, so after a false return the object may hold
    // new attributes with its old image.
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    // The resolution divides the pixel size in boundingRect, so zero, negative and non-finite
    // values are replaced by 1.
    _h_resolution = usableResolution(attributeDouble(element, QStringLiteral("h_resolution"), 1.0));
    _v_resolution = usableResolution(attributeDouble(element, QStringLiteral("v_resolution"), 1.0));
    _width = attributeDouble(element, QStringLiteral("width"), 1.0);
    _height = attributeDouble(element, QStringLiteral("height"), 1.0);
    _opacity = qBound(0.0, attributeDouble(element, QStringLiteral("opacity"), 1.0), 1.0);
    _process_info.blur = element.attribute(QStringLiteral("proc_blur"), QStringLiteral("0")).toInt(nullptr, 10);
    _process_info.channel = element.attribute(QStringLiteral("proc_rgb"), QStringLiteral("0")).toInt(nullptr, 10);

    const QDomElement data = element.firstChildElement(QStringLiteral("ImageData"));
    if (data.isNull()) {
        qWarning("picture: no image data");
        return false;
    }
    const QString text = data.text().trimmed();
    // Only this exact form counts as an empty picture. Empty content with any other size goes on
    // to the decoding below.
    if (text.isEmpty() && data.attribute(QStringLiteral("width")) == QLatin1String("0")
        && data.attribute(QStringLiteral("height")) == QLatin1String("0")) {
        takeImage(QImage());
        return true;
    }
    // Decoding is strict: a character outside the alphabet, even a line break in the middle, makes
    // it fail. White space at the ends was trimmed above.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        qWarning("picture: image data is not Base64");
        return false;
    }
    QByteArray encoded;
    if (!PictImageCodec::unpack(decoded.decoded, encoded)) {
        qWarning("picture: image data does not decompress");
        return false;
    }
    // A missing attribute means PNG, and so does any spelling other than "jpg".
    const bool jpeg = data.attribute(QStringLiteral("pict_format"), QStringLiteral("PNG")) == QLatin1String("jpg");
    QImage image;
    if (!PictImageCodec::decode(encoded, jpeg ? "JPG" : "PNG", image)) {
        qWarning("picture: image data is no readable picture");
        return false;
    }
    // takeImage clears the kept bytes, so it must run before they are stored. The key is taken
    // last, from the image now held; writeData compares it to decide whether the bytes can be
    // written back unchanged.
    takeImage(image);
    _image_data = decoded.decoded;
    _image_data_format = jpeg ? JpegFormat : PngFormat;
    _image_data_key = _image.cacheKey();
    return true;
}

void PictData::update_s()
{
    _texture_dirty = true;
    updateGeometry();
}

bool PictData::readStreamOffset(ObjStreamReader* reader)
{
    float dx = 0;
    float dy = 0;
    if (!reader->readSingle(dx) || !reader->readSingle(dy) || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    // translate works in the picture's own coordinates, before the existing transform: under a
    // scale of 2, an offset of 5 moves the picture by 10.
    QTransform t = transform();
    t.translate(dx, dy);
    setTransformSilently(t);
    return true;
}

bool PictData::readFromStream(ObjStreamReader* reader)
{
    // The stream holds the base data, then the offset, then the bitmap, and has to be read in that
    // order.
    if (!GraphicsBaseData::readFromStream(reader) || !readStreamOffset(reader))
        return false;
    QImage image;
    if (!PictImageCodec::readBmp(reader, image)) {
        qWarning("picture: the old stream holds no readable bitmap");
        return false;
    }
    // The old stream brings no separate size, so the pixel counts serve as width and height. The
    // resolution stays what it was.
    _width = image.width();
    _height = image.height();
    takeImage(image);
    return true;
}

// Replaces the image and drops what was derived from the old one, encoded bytes included. -1 marks
// the white test as not yet done.
void PictData::takeImage(const QImage& image)
{
    _image = image;
    _image_data.clear();
    _image_data_format.clear();
    _is_white = -1;
    _blurred.clear();
    _colors_table.clear();
    _texture_dirty = true;
    updateGeometry();
}

QRectF PictData::boundingRect()
{
    // Without a resolution one pixel counts as one unit. Otherwise 1250 pixels at 300 / 72 pixels
    // per unit are 300 units wide.
    if (_h_resolution == 0 || _v_resolution == 0)
        return QRectF(0, 0, _image.width(), _image.height());
    return QRectF(0, 0, _image.width() / _h_resolution, _image.height() / _v_resolution);
}

void PictData::paint(QPainter* painter)
{
    if (!painter || _image.isNull())
        return;
    bool invertible = false;
    // The image is drawn pixel for pixel at the origin, so the painter needs the way from pixels
    // to bounds, the inverse of the usual mapping. If there is none, nothing is drawn.
    const QTransform toBounds = computeToImageTx().inverted(&invertible);
    if (!invertible)
        return;
    painter->save();
    // Qt applies the left factor first: pixels to bounds, then the picture's own transform, then
    // the one the painter came with.
    painter->setTransform(toBounds * transform() * painter->transform());
    painter->drawImage(QPointF(0, 0), _image);
    painter->restore();
}

// Must follow a change of the image size or the resolution. The size noted here lets pixelAt and
// alphaAt see that the image was exchanged through image() and that the transform is stale.
void PictData::updateGeometry()
{
    _alpha = QImage();
    _to_image_tx = computeToImageTx();
    _to_image_size = _image.size();
}

void PictData::applyTransform(const QTransform& t)
{
    setTransform(t);
}

QTransform PictData::computeToImageTx() const
{
    QRectF bounds(0, 0, _image.width(), _image.height());
    if (_h_resolution != 0 && _v_resolution != 0)
        bounds = QRectF(0, 0, _image.width() / _h_resolution, _image.height() / _v_resolution);
    // Scales by the resolution: at 300 / 72 the point 10 maps to pixel position 41.67.
    return rectToRectTx(bounds, QRectF(0, 0, _image.width(), _image.height()));
}

QRect PictData::clonePixels(const QRectF& rect) const
{
    const double h = _h_resolution != 0 ? _h_resolution : 1.0;
    const double v = _v_resolution != 0 ? _v_resolution : 1.0;
    const QRectF bounds(0, 0, _image.width() / h, _image.height() / v);
    // Clips to the picture first, so a rectangle that sticks out gives the part inside, and one
    // wholly outside gives an empty result.
    const QRectF r = rect.intersected(bounds);
    if (r.isEmpty())
        return QRect();
    // Position and size are rounded down separately. At 300 / 72, x = 10 and a width of 20 become
    // pixel 41 and 83 pixels.
    return QRect(wholePixels(r.x() * h), wholePixels(r.y() * v), wholePixels(r.width() * h),
                 wholePixels(r.height() * v));
}

QImage PictData::copyPixels(const QRectF& rect) const
{
    const QRect pixels = clonePixels(rect);
    if (pixels.isEmpty())
        return QImage();
    // The result is ARGB32 whatever the source format, so later code finds whole 32-bit pixels.
    return _image.copy(pixels).convertToFormat(QImage::Format_ARGB32);
}

TPict PictData::clone(const QRectF& rect)
{
    // Only pixels and resolution go into the new picture; transform, opacity and processing
    // settings are not passed on.
    return TPict(new PictData(copyPixels(rect), _h_resolution, _v_resolution));
}

bool PictData::textureDirty() const
{
    // The flag covers changes reported by the methods here, the key those made directly on the
    // image that image() returns.
    return _texture_dirty || _texture_key != _image.cacheKey();
}

// To be called once the texture matches the image; until then textureDirty stays true.
void PictData::textureUploaded()
{
    _texture_dirty = false;
    _texture_key = _image.cacheKey();
}

// ---------------------------------------------------------------- TPict

TPict::TPict(const QImage& image, double hResolution, double vResolution)
    : TGraphicsBase(new PictData(image, hResolution, vResolution))
{
}

TPict TPict::createInstance()
{
    return TPict(new PictData);
}

int TPict::width() const
{
    // Reads the stored width, which after a load is the file's attribute, and drops the fraction.
    // The pixel count itself is in the image.
    return int(data()->_width);
}

int TPict::height() const
{
    return int(data()->_height);
}

int TPict::resolutionDPI() const
{
    // A null handle has no data to ask and reports 72, one pixel per unit.
    if (isNull())
        return 72;
    const double dpi = data()->_h_resolution * PointsPerInch;
    // Resolutions stored with four decimals (96 dpi as 1.3333) land a hair
    // below the whole number they stand for.
    return std::isfinite(dpi) && std::abs(dpi) < 1e9 ? int(std::lround(dpi)) : 72;
}

int TPict::widthMM() const
{
    const int dpi = resolutionDPI();
    // Whole millimetres, rounded down: 1250 pixels at 300 dpi are 105.83 mm and give 105. A dpi of
    // 0 or less counts as 72.
    return int(data()->_image.width() * MillimetresPerInch / (dpi > 0 ? dpi : PointsPerInch));
}

int TPict::heightMM() const
{
    const int dpi = resolutionDPI();
    return int(data()->_image.height() * MillimetresPerInch / (dpi > 0 ? dpi : PointsPerInch));
}

QSizeF TPict::sizeMM() const
{
    return QSizeF(widthMM(), heightMM());
}

QImage& TPict::image() const
{
    // The caller gets the live image and may change it without a notice to PictData. Caches
    // therefore compare the cacheKey or the size before they are used.
    return data()->_image;
}

QPixmap TPict::pixmap() const
{
    return QPixmap::fromImage(data()->_image);
}

unsigned int TPict::texture() const
{
    return data()->_texture;
}

void TPict::setImage(const QImage& image) const
{
    PictData* d = data();
    // The cached results need no clearing here, since they compare their key with that of the new
    // image.
    d->_image = image;
    d->_texture_dirty = true;
    d->updateGeometry();
}

QImage TPict::alpha() const
{
    PictData* d = data();
    const qint64 key = d->_image.cacheKey();
    // Rebuilt when the image has changed or updateGeometry has dropped the cached picture. The
    // result is a grey image with the alpha of each pixel as its level.
    if (d->_alpha.isNull() || d->_alpha_key != key) {
        const QImage pixels = pixels32(d->_image);
        QImage grey(pixels.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < pixels.height(); ++y) {
            const quint32* p = constLine(pixels, y);
            uchar* out = grey.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x)
                out[x] = uchar(p[x] >> 24);
        }
        d->_alpha = grey;
        d->_alpha_key = key;
    }
    return d->_alpha;
}

double TPict::hResolution() const
{
    return data()->_h_resolution;
}

double TPict::vResolution() const
{
    return data()->_v_resolution;
}

void TPict::setResolution(double resolution) const
{
    PictData* d = data();
    d->_h_resolution = resolution;
    d->_v_resolution = resolution;
    // The pixel mapping follows the bounds at once.
    d->updateGeometry();
}

void TPict::blur(const QRect& rect, int radius, bool alphaOnly) const
{
    PictData* d = data();
    d->_image = ::blurred(d->_image, rect, radius, alphaOnly);
    d->_texture_dirty = true;
}

void TPict::setOpacity(double opacity) const
{
    PictData* d = data();
    // An unchanged value causes neither a texture upload nor a change notice.
    if (d->_opacity == opacity)
        return;
    d->_opacity = opacity;
    d->_texture_dirty = true;
    d->doChanged_s();
}

double TPict::opacity() const
{
    return data()->_opacity;
}

void TPict::setAlphaChannel(const QImage& alpha) const
{
    PictData* d = data();
    // Qt accepts the alpha image only if it has the same size as the picture.
    d->_image.setAlphaChannel(alpha);
    d->_texture_dirty = true;
    d->doChanged_s();
}

QTransform TPict::toImageTx() const
{
    return data()->computeToImageTx();
}

TPict TPict::clone(const QRectF& rect) const
{
    return data()->clone(rect);
}

QRectF TPict::cloneRect(const QRectF& rect) const
{
    const PictData* d = data();
    // Converts to pixel units without clipping to the picture or rounding; clonePixels does both.
    return QRectF(rect.x() * d->_h_resolution, rect.y() * d->_v_resolution, rect.width() * d->_h_resolution,
                  rect.height() * d->_v_resolution);
}

unsigned int TPict::pixelAt(const QPointF& point) const
{
    PictData* d = data();
    // The image may have been exchanged through image(), and the cached transform would then still
    // map to the old size.
    if (d->_to_image_size != d->_image.size())
        d->updateGeometry();
    int x = 0;
    int y = 0;
    // The point is in bounds units. A point outside the picture gives 0, which a fully transparent
    // black pixel gives as well.
    if (!pixelOf(d->_image, d->_to_image_tx.map(point), x, y))
        return 0;
    return d->_image.pixel(x, y);
}

unsigned int TPict::alphaAt(const QPointF& point) const
{
    PictData* d = data();
    if (d->_to_image_size != d->_image.size())
        d->updateGeometry();
    int x = 0;
    int y = 0;
    if (!pixelOf(d->_image, d->_to_image_tx.map(point), x, y))
        return 0;
    const int a = qAlpha(d->_image.pixel(x, y));
    // qRgb sets the top byte to 0xff, so a transparent pixel inside gives 0xff000000 and can be
    // told from the 0 for a point outside.
    return qRgb(a, a, a);
}

void TPict::fill(const QColor& color) const
{
    data()->_image.fill(color);
}

void TPict::cleanup() const {}

bool TPict::isWhite() const
{
    PictData* d = data();
    // The scan can touch the whole image, so its answer is kept until the key changes.
    const qint64 key = d->_image.cacheKey();
    if (d->_is_white >= 0 && d->_is_white_key == key)
        return d->_is_white == 1;
    // An empty picture does not count as white.
    bool white = !d->_image.isNull();
    const QImage pixels = pixels32(d->_image);
    for (int y = 0; white && y < pixels.height(); ++y) {
        const quint32* p = constLine(pixels, y);
        for (int x = 0; x < pixels.width(); ++x) {
            // Alpha is masked out: a transparent pixel with white colour values counts as white.
            // The first other colour ends both loops.
            if ((p[x] & 0x00ffffffu) != 0x00ffffffu) {
                white = false;
                break;
            }
        }
    }
    d->_is_white = white ? 1 : 0;
    d->_is_white_key = key;
    return white;
}

TPict TPict::blurred(int radius) const
{
    PictData* d = data();
    const qint64 key = d->_image.cacheKey();
    // The copies are kept per radius, but for one state of the image only; a new key discards them
    // together, so that blurs of old pixels do not pile up.
    if (d->_blurred_key != key) {
        d->_blurred.clear();
        d->_blurred_key = key;
    }
    const auto it = d->_blurred.constFind(radius);
    if (it != d->_blurred.constEnd())
        return TPict(it.value());
    // The blur works on a copy of the whole picture, so this picture keeps its sharp pixels.
    TPict copy = d->clone(d->boundingRect());
    PictData* c = copy.data();
    c->_image = ::blurred(c->_image, c->_image.rect(), radius, false);
    c->_texture_dirty = true;
    d->_blurred.insert(radius, copy);
    return copy;
}

void TPict::processPict(ProcessInfo& info) const
{
    PictData* d = data();
    if (info.channel != 0 && !d->_image.isNull()) {
        // Channel 1 takes red and 2 green; any other value except 0 takes blue. With channel 2 the
        // pixel 0xff336699 becomes 0xff666666, so its former alpha is lost.
        const int shift = info.channel == 1 ? 16 : info.channel == 2 ? 8 : 0;
        QImage pixels = pixels32(d->_image);
        for (int y = 0; y < pixels.height(); ++y) {
            quint32* p = line(pixels, y);
            for (int x = 0; x < pixels.width(); ++x)
                p[x] = opaqueGrey((p[x] >> shift) & 0xffu);
        }
        // The written pixels have a new cacheKey, by which textureDirty notices the change without
        // the flag.
        d->_image = pixels;
    }
    // The blur comes after the channel step and so works on the grey picture.
    if (info.blur != 0) {
        d->_image = ::blurred(d->_image, d->_image.rect(), info.blur, false);
        d->_texture_dirty = true;
    }
    // Kept so that writeData can save the settings together with the processed image.
    d->_process_info = info;
}

TPict TPict::processed(ProcessInfo& info) const
{
    // The copy gets a resolution of 1 on both axes, so its bounds equal its size in pixels. This
    // picture is not changed.
    TPict copy(new PictData(data()->_image.copy(), 1.0, 1.0));
    copy.processPict(info);
    return copy;
}

ProcessInfo TPict::processInfo() const
{
    return data()->_process_info;
}

namespace {

// Applies a function to every pixel, which it receives and returns as an ARGB word. The source
// image keeps its pixels, because the first write detaches the copy.
template <class Map>
QImage mapPixels(const QImage& image, Map map)
{
    QImage pixels = pixels32(image);
    for (int y = 0; y < pixels.height(); ++y) {
        quint32* p = line(pixels, y);
        for (int x = 0; x < pixels.width(); ++x)
            p[x] = map(p[x]);
    }
    return pixels;
}

TPict finishIndexed(const PictData* source, const QImage& image, unsigned int blur)
{
    TPict result(image, source->hResolution(), source->vResolution());
    if (blur > 0) {
        QImage& pixels = result.image();
        // The limit of 1048576 is applied before the conversion, since a large unsigned blur would
        // not fit an int. The assignment goes through the reference and replaces the image inside
        // the result.
        pixels = blurred(pixels, pixels.rect(), int(std::min<unsigned int>(blur, 1u << 20)), false);
        result->setTextureDirty();
    }
    return result;
}

} // namespace

TPict TPict::indexed(unsigned int lo, unsigned int hi, unsigned int blur) const
{
    // Stretches the levels from lo to hi over black to white and turns those outside white. Only
    // the lowest byte, blue, is looked at, which for a grey picture is its level. With lo 50 and
    // hi 150 a level of 100 gives 127.5, cut to 127, so 0xff7f7f7f. If lo is above hi, every pixel
    // falls outside and the result is white.
    const QImage image = mapPixels(data()->_image, [lo, hi](quint32 v) {
        const unsigned int e = v & 0xffu;
        if (e < lo || e > hi)
            return 0xffffffffu;
        // A window of one level has nothing to stretch: it is the dark end.
        const quint32 g = hi > lo ? quint32((e - lo) * 255.0 / (hi - lo)) : 0u;
        return opaqueGrey(std::min<quint32>(g, 255u));
    });
    return finishIndexed(data(), image, blur);
}

TPict TPict::indexed(unsigned int color, unsigned int blur) const
{
    const quint32 match = color & 0x00ffffffu;
    // Makes a mask: black where the colour matches, white elsewhere. Alpha is ignored on both
    // sides.
    const QImage image = mapPixels(data()->_image, [match](quint32 v) {
        return (v & 0x00ffffffu) == match ? 0xff000000u : 0xffffffffu;
    });
    return finishIndexed(data(), image, blur);
}

int TPict::colorsCount() const
{
    PictData* d = data();
    const QImage pixels = pixels32(d->_image);
    // The key is the whole ARGB word, so the same colour with a different alpha is counted
    // separately.
    QHash<quint32, qint64> counts;
    // Neighbours mostly share their colour: count runs, not single pixels.
    for (int y = 0; y < pixels.height(); ++y) {
        const quint32* p = constLine(pixels, y);
        int x = 0;
        while (x < pixels.width()) {
            const quint32 colour = p[x];
            int end = x + 1;
            while (end < pixels.width() && p[end] == colour)
                ++end;
            // Adds a whole run at once: a row A A A B adds 3 for A and 1 for B with two lookups. A
            // run ends at the end of its row.
            counts[colour] += end - x;
            x = end;
        }
    }
    QVector<QPair<quint32, qint64>> sorted;
    sorted.reserve(counts.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        sorted.append(qMakePair(it.key(), it.value()));
    // Equal counts keep the order of the colour values, so the table is the same on every run.
    std::sort(sorted.begin(), sorted.end(), [](const QPair<quint32, qint64>& a, const QPair<quint32, qint64>& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    d->_colors_table.clear();
    for (const auto& entry : sorted) {
        // The most frequent colours come first, so the limit cuts off the rarest.
        if (d->_colors_table.size() >= MaxColorsTable)
            break;
        d->_colors_table.append(entry.first);
    }
    d->_colors_key = d->_image.cacheKey();
    // This is the length of the table, so a picture with more colours also reports 255.
    return d->_colors_table.size();
}

QList<unsigned int> TPict::colorsTable() const
{
    const PictData* d = data();
    // Counts again only for a new image or an empty table. colorsCount fills the same shared data
    // that d points to, so the return below sees the fresh table.
    if (d->_colors_table.isEmpty() || d->_colors_key != d->_image.cacheKey())
        colorsCount();
    return d->_colors_table;
}
