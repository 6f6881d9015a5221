#pragma once

#include <QByteArray>
#include <QString>

class ObjStreamReader;
class QImage;
class QSize;

// Turns picture pixels into the bytes project files hold and back. Every
// reader bounds what it is about to allocate by what the bytes can really
// hold and by the largest picture the program handles.
class PictImageCodec
{
public:
    static constexpr int MaxSide = 32767;
    static constexpr long long MaxPixels = 1LL << 28;
    // Largest encoded picture accepted from a file.
    static constexpr long long MaxEncodedBytes = 1LL << 30;

    // The one limit of pictures taken from outside (wizards, drops, files):
    // it lets every picture a wizard opens through and bounds the memory.
    static bool sizeAllowed(const QSize& size);
    // What the user is told of a picture beyond that limit; the name, when
    // given, says which picture.
    static QString tooLargeText(const QSize& size, const QString& name = QString());
    // The size a picture's header states, read without decoding a pixel;
    // invalid when the bytes start no picture Qt can read.
    static QSize statedSize(const QByteArray& bytes);

    // The image encoded in the named format ("jpg", "png") and packed by
    // qCompress; empty when the image cannot be encoded.
    static QByteArray pack(const QImage& image, const char* format);
    // The inverse of qCompress, refusing a stated length the data cannot
    // hold; false for data that is not a qCompress block.
    static bool unpack(const QByteArray& packed, QByteArray& bytes);
    // Decodes an image of the named format; a picture larger than the
    // program handles, or a PNG or JPEG whose header claims more pixels than
    // its bytes can code, is refused from its header, before its pixels exist.
    static bool decode(const QByteArray& bytes, const char* format, QImage& image);
    // The same for a picture of any format the program reads, told by its
    // first bytes (BMP, PNG or JPEG); other formats, and bytes that name none,
    // are refused.
    static bool decodeAny(const QByteArray& bytes, QImage& image);
    // Reads a picture file the user chose. The file's length and the
    // picture's header are checked before its pixels are decoded; on failure
    // `reason` says why, for the user.
    static bool readFile(const QString& path, QImage& image, QString& reason);
    // The whole of a picture file the user chose, refused past
    // MaxEncodedBytes; on failure `reason` says why, for the user.
    static bool readBytes(const QString& path, QByteArray& bytes, QString& reason);
    // Reads one BMP file that starts at the stream's position and leaves the
    // stream just after it; false when the bytes are no readable BMP.
    static bool readBmp(ObjStreamReader* reader, QImage& image);
};
