#pragma once

#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "tools/MaskMode.h"
#include "tools/vAbstractTool.h"

#include <QCursor>
#include <QList>
#include <QPoint>

class QGraphicsSceneMouseEvent;
class QImage;
class QKeyEvent;
class QPainterPath;
class ScanlinesIntf;

// The paint bucket of the raster masks: a click floods, in a blurred copy of
// the picture, the connected area whose grey is within the tolerance of the
// grey under the click, and hands its outline to the mask command: a new form
// masked by it, or added to, cut from or clearing the selected form's mask,
// as Shift and Alt choose.
class FillerToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit FillerToolData(vGLWidget* view);
    ~FillerToolData() override;

    unsigned int objectType() const override;
    QWidget* getToolPanel() override;
    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    GraphicsData* createData() const override;
    bool keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    // A drag is taken and ignored.
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;

    // The single selected free mesh (or the free mesh of the single selected template).
    bool _get_selected_mesh(TStrokesGroup& out);
    // Scene coordinates to the pixels of the picture's image.
    bool getSourceImageToMask(QTransform& out);
    // Floods the area around the scene position and outlines it in scene
    // coordinates, through the picture's placement; false when nothing of
    // more than one pixel was flooded.
    bool _fill_region(const QPointF& position, QPainterPath& path, int tolerance);
    // Marks in `mask` (0 filled, 255 not) the eight-connected pixels of the
    // source whose grey lies in lower..upper, from the seed. Paints the
    // source's outermost pixels white first.
    bool _grow_region(ScanlinesIntf* source, int lower, int upper, const QPoint& seed, QImage* mask);
    bool _visit_pixel(int x, int y, QList<QPoint>& next);

    MaskMode modeFor(Qt::KeyboardModifiers modifiers);
    const QCursor& cursorFor(MaskMode mode) const;

    bool createsForm() const { return _creates_form; }
    const TLrSection& section() const { return _section; }
    const TStrokesGroup& form() const { return _form; }
    const TPict& picture() const { return _picture; }

private:
    bool _creates_form = false;
    TLrSection _section{vxGraphics()};
    TStrokesGroup _form{vxGraphics()};
    TPict _picture;
    QCursor _neutral_cursor;
    QCursor _solid_cursor;
    QCursor _hole_cursor;
    QCursor _remove_cursor;
    int _lower = 0;
    int _upper = 0;
    QImage* _mask = nullptr;
    ScanlinesIntf* _source = nullptr;
    // Row access of the running fill, taken once.
    QVector<const quint32*> _source_rows;
    QVector<quint32*> _mask_rows;
};

class vFillerTool : public vAbstractTool
{
public:
    explicit vFillerTool(vGLWidget* view);
    vFillerTool(const vxGraphics& other) : vAbstractTool(other) {}

    FillerToolData* data() const { return dynamic_cast<FillerToolData*>(tool()); }
    FillerToolData* operator->() const { return data(); }
};
