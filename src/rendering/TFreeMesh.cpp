#include "rendering/TFreeMesh.h"

#include <QThread>

FreeMeshData::FreeMeshData() = default;

FreeMeshData::~FreeMeshData() = default;

unsigned int FreeMeshData::objectType() const
{
    return 0x1004101u;
}

GraphicsData* FreeMeshData::createData() const
{
    return new FreeMeshData;
}

TFreeMesh::TFreeMesh() : TStrokesGroup(new FreeMeshData) {}

TFreeMesh TFreeMesh::createInstance()
{
    return TFreeMesh();
}

void TFreeMesh::moveToThread(QThread* thread) const
{
    if (!isNull())
        data()->moveToThread(thread);
}
