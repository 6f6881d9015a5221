#pragma once

#include "library/WizardRenderedPreviewFormUi.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class PreviewGenerator;
class QGraphicsPixmapItem;
class QGraphicsScene;

// A free mesh rendered over a picture in a zoomable view, beside its
// interval, thickness and skew. After each change of the view or of a
// parameter, once things rest for 300 ms, the mesh is rendered on a worker
// into the visible part of the picture.
class WizardRenderedPreviewForm : public QWidget, public Ui::WizardRenderedPreviewForm
{
    Q_OBJECT

public:
    explicit WizardRenderedPreviewForm(QWidget* parent = nullptr);
    ~WizardRenderedPreviewForm() override;

    void setSourcePict(const TPict& picture);
    void setFreeMesh(const TFreeMesh& mesh);
    void stopRender();
    void checkUpdate();

    QRectF visibleRect() const { return visibleArea; }
    // The picture as last painted, with the rendered strokes over it.
    QPixmap shownPixmap() const;

private slots:
    void _render_preview();
    void _start_preview_generator();
    void _preview_generated(const QImage& image);
    void _center_on();
    void on_intervalEdit_valueChanged(double value);
    void on_thicknessEdit_valueChanged(double value);
    void on_angleEdit_valueChanged(double value);

private:
    QRectF _viewport_in_scene() const;

    TFreeMesh previewMesh;
    TPict previewPicture;
    QTimer* renderTimer = nullptr;
    QRectF visibleArea;
    QGraphicsScene* previewScene = nullptr;
    QGraphicsPixmapItem* pictureItem = nullptr;
    QPointer<PreviewGenerator> generator;
};
