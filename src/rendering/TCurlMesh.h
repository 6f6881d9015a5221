#pragma once

#include "geometry/vCurve.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

// A free mesh under a type code of its own, so that old object-stream files
// whose meshes carry curl data can be read. The curl members are filled only
// by that reader and used by nothing; everything else, the XML included, is
// the free mesh's. A copy made through createData is a plain free mesh.
class CurlMeshData : public FreeMeshData
{
    Q_OBJECT

public:
    CurlMeshData();
    ~CurlMeshData() override;

    unsigned int objectType() const override;
    // False when the free-mesh part fails, or when a curl curve is cut short
    // or is no curve.
    bool readFromStream(ObjStreamReader* reader) override;

    const vCurve& firstCurlCurve() const { return _first_curve; }
    const TPict& curlPict() const { return _pict; }
    int curlValue(int index) const { return index >= 0 && index < 3 ? _values[index] : 0; }
    const vCurve& secondCurlCurve() const { return _second_curve; }

private:
    vCurve _first_curve;
    TPict _pict;
    qint32 _values[3] = {0, 0, 0};
    vCurve _second_curve;
};

class TCurlMesh : public TFreeMesh
{
public:
    // Creates a new curl mesh: a default free mesh with empty curl members.
    TCurlMesh();
    // Shares the other handle's object, unchecked.
    TCurlMesh(const vxGraphics& other) : TFreeMesh(other) {}
    explicit TCurlMesh(CurlMeshData* data) : TFreeMesh(data) {}

    CurlMeshData* data() const { return static_cast<CurlMeshData*>(TFreeMesh::data()); }
    CurlMeshData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TCurlMesh)
