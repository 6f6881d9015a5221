#pragma once

class QByteArray;
class QImage;
class QString;

// Reads a picture a user picks as a preset's preview: BMP, PNG, JPEG or SVG.
// Sizes come from the header and are held to the largest picture the program
// handles before any pixel exists, so a bad or oversized file leaves the
// preset's old preview alone.
class PresetPictureFile
{
public:
    // The picture in the bytes; false for anything that is not a picture of
    // those kinds, is damaged, or is larger than the program handles.
    static bool decode(const QByteArray& bytes, QImage& image);
    // The same for a file; on failure `reason` says why, for the user.
    static bool read(const QString& path, QImage& image, QString& reason);
};
