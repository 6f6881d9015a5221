#pragma once

#include <QFileDevice>

class QString;
class TGraphicsBase;

// Reads the root object of an old "ACSTREAM" file.
class TObjectsReaderHelper
{
public:
    // True when the root object was read into `object`. On failure `error`
    // is QFileDevice::OpenError or QFileDevice::ReadError and `object` is
    // left as it was; on success `error` is not touched.
    static bool readFile(const QString& fileName, TGraphicsBase& object, QFileDevice::FileError& error);
};
