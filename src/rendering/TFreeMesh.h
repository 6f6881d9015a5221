#pragma once

#include "rendering/TStrokesGroup.h"

#include <QObject>

class QThread;

// A strokes group whose templates are mapped through a deformable grid.
// A QObject first, so that its cache can be rebuilt from the event loop.
class FreeMeshData : public QObject, public StrokesGroupData
{
    Q_OBJECT

public:
    FreeMeshData();
    ~FreeMeshData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    // With a level index i >= 0 only template number i is painted, so that a
    // section can interleave the templates of all its meshes.
    void paintGl(PaintParams* params) override;

    const QRectF& outline() const { return _outline; }
    void setOutline(const QRectF& rect) { _outline = rect; }

private:
    QRectF _outline;
};

class TFreeMesh : public TStrokesGroup
{
public:
    // Creates a new free mesh.
    TFreeMesh();
    // A new free mesh whose outline covers the rectangle.
    explicit TFreeMesh(const QRectF& rect);
    TFreeMesh(const vxGraphics& other) : TStrokesGroup(other) {}
    explicit TFreeMesh(FreeMeshData* data) : TStrokesGroup(data) {}

    static TFreeMesh createInstance();

    FreeMeshData* data() const { return static_cast<FreeMeshData*>(static_cast<StrokesGroupData*>(_d)); }
    FreeMeshData* operator->() const { return data(); }

    void moveToThread(QThread* thread) const;
};

Q_DECLARE_METATYPE(TFreeMesh)
