#pragma once

#include "rendering/TFreeMesh.h"

// A free mesh whose grid curls around a centre.
class CurlMeshData : public FreeMeshData
{
    Q_OBJECT

public:
    CurlMeshData();
    ~CurlMeshData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TCurlMesh : public TFreeMesh
{
public:
    // Creates a new curl mesh.
    TCurlMesh();
    TCurlMesh(const vxGraphics& other) : TFreeMesh(other) {}
    explicit TCurlMesh(CurlMeshData* data) : TFreeMesh(data) {}

    CurlMeshData* data() const { return static_cast<CurlMeshData*>(TFreeMesh::data()); }
    CurlMeshData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TCurlMesh)
