#pragma once

#include <QString>

class QImage;
class QMimeData;
class QSize;

// What the wizards share about picture files: the file dialog's filter and
// folder, which dropped file is a picture, reading one within the largest
// picture the program holds, and the density a picture states.
class WizardPictureFile
{
public:
    // Every format the picture reader knows first, one pattern each: the
    // file dialog splits a filter's patterns at spaces.
    static QString fileFilter();

    // The folder the last picture came from, or home when none is stored
    // or it is gone.
    static QString startFolder();
    static void rememberFolderOf(const QString& file);

    // The one local file of a drop whose suffix names a format the reader
    // knows; empty for anything else.
    static QString droppedPictureFile(const QMimeData* data);

    // Whether a picture of that many pixels may be made at all.
    static bool sizeAllowed(const QSize& size);

    // Reads a picture file. The header's size is checked before any pixel
    // is decoded, and a file cut short is refused rather than taken with
    // its missing part filled in; on failure `message` says why, for the
    // user.
    static bool read(const QString& path, QImage& image, QString& message);

    // The dots per inch a picture states across (horizontal true) or down;
    // 72 when it states none: a stored zero, and a file read without a
    // density (which gets the screen's default), say nothing.
    static int statedDpi(const QImage& image, bool horizontal = true);
};
