#pragma once

// Small builders and readers shared by the preset tests.

#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"
#include "model/StorageData.h"
#include "support/CanonicalXml.h"
#include "support/TestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

namespace presettest {

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a package file as the browser and the editor do.
inline bool writePackage(const vPresetsPackage& package, const QString& path, bool previews = true)
{
    StorageData storage;
    storage.writePictures = true;
    storage.writePreviews = previews;
    storage.writeTemplateCurves = true;
    return package->writeDataToFile(path, QStringLiteral("Presets"), &storage);
}

inline vPresetsPackage readPackage(const QString& path, bool* ok = nullptr)
{
    vPresetsPackage package = vPresetsPackage::createInstance();
    const bool read = package->readDataFromFile(path);
    if (ok)
        *ok = read;
    return package;
}

// Canonical text of XML bytes with ids numbered by appearance.
inline QByteArray canonical(const QByteArray& bytes)
{
    return testsupport::canonicalXml(testsupport::renumberedIds(bytes));
}

// The element of one object written on its own, for comparing parameters.
inline QString objectXml(const TGraphicsBase& object)
{
    QDomDocument doc;
    StorageData storage;
    storage.writePictures = true;
    QDomElement element = object->createDomElement(QStringLiteral("o"), doc, &storage);
    doc.appendChild(element);
    return QString::fromUtf8(testsupport::renumberedIds(doc.toString(1).toUtf8()));
}

// A picture with alpha: opaque dark top half, clear bottom half.
inline QImage halfDarkImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h / 2, QColor(20, 30, 40));
    return image;
}

} // namespace presettest
