#include "model/TObjectsReaderHelper.h"

#include "model/ObjStreamReader.h"
#include "model/TGraphicsBase.h"

#include <QFile>

bool TObjectsReaderHelper::readFile(const QString& fileName, TGraphicsBase& object, QFileDevice::FileError& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QFileDevice::OpenError;
        return false;
    }
    ObjStreamReader reader(&file);
    if (!reader.validateHeader()) {
        error = QFileDevice::ReadError;
        return false;
    }
    // A half-read tree is not handed out, nor a root that is no graphic object.
    TGraphicsPersistent root;
    if (!reader.readObject(root) || !dynamic_cast<GraphicsBaseData*>(root.data())) {
        error = QFileDevice::ReadError;
        return false;
    }
    object = root;
    return true;
}
