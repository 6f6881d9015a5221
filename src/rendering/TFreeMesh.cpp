#include "rendering/TFreeMesh.h"

#include "model/PartPasses.h"
#include "view/PaintParams.h"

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

void FreeMeshData::paintGl(PaintParams* params)
{
    // Until the mesh paints its own vertex buffers its templates paint
    // themselves, not through the display lists of a plain group.
    if (params->levelIndex < 0) {
        GraphicsGroupData::paintGl(params);
        return;
    }
    const TGraphicsBase child = childAt(params->levelIndex);
    if (!child.isNull() && child->isVisible())
        paintPartGl(child, params, params->painter);
}

TFreeMesh::TFreeMesh() : TStrokesGroup(new FreeMeshData) {}

TFreeMesh::TFreeMesh(const QRectF& rect) : TStrokesGroup(new FreeMeshData)
{
    data()->setOutline(rect);
}

TFreeMesh TFreeMesh::createInstance()
{
    return TFreeMesh();
}

void TFreeMesh::moveToThread(QThread* thread) const
{
    if (!isNull())
        data()->moveToThread(thread);
}
