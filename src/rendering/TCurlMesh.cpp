#include "rendering/TCurlMesh.h"

CurlMeshData::CurlMeshData() = default;

CurlMeshData::~CurlMeshData() = default;

unsigned int CurlMeshData::objectType() const
{
    return 0x1000102u;
}

GraphicsData* CurlMeshData::createData() const
{
    return new CurlMeshData;
}

TCurlMesh::TCurlMesh() : TFreeMesh(new CurlMeshData) {}
