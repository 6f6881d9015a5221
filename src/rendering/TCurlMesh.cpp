#include "rendering/TCurlMesh.h"

#include "model/ObjStreamReader.h"
#include "model/TGraphicsPersistent.h"

namespace {

// Reads an optional curve record into `curve`; an absent one leaves it as it
// is. Anything but a curve there means the record is not what it claims.
bool readCurlCurve(ObjStreamReader* reader, vCurve& curve)
{
    TGraphicsPersistent object;
    if (!reader->readObjectCh(object))
        return false;
    if (object.isNull())
        return true;
    if (!dynamic_cast<CurveData*>(object.data())) {
        qWarning("CurlMeshData::readFromStream: a curl curve is no curve");
        return false;
    }
    curve = vCurve(TGraphicsBase(object));
    return true;
}

} // namespace

CurlMeshData::CurlMeshData() = default;

CurlMeshData::~CurlMeshData() = default;

unsigned int CurlMeshData::objectType() const
{
    return 0x1000102u;
}

bool CurlMeshData::readFromStream(ObjStreamReader* reader)
{
    if (!FreeMeshData::readFromStream(reader))
        return false;
    if (!readCurlCurve(reader, _first_curve) || !readCurlCurve(reader, _second_curve))
        return false;
    for (qint32& value : _values) {
        if (!reader->readInt(value))
            return false;
    }
    qint32 number = 0;
    double extended = 0.0;
    bool flag = false;
    return reader->readInt(number) && reader->readInt(number) && reader->readExtended(extended)
           && reader->readExtended(extended) && reader->readBool(flag) && reader->readBool(flag)
           && reader->readBool(flag);
}

TCurlMesh::TCurlMesh() : TFreeMesh(new CurlMeshData) {}
