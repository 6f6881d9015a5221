#pragma once

#include <QGraphicsItem>
#include <QRectF>

class WizardRenderedPreviewForm;

// An invisible item over the preview's picture: each time the view paints
// the picture it tells the form, which renders again once the view rests.
class PreviewUpdaterItem : public QGraphicsItem
{
public:
    PreviewUpdaterItem(WizardRenderedPreviewForm* form, const QRectF& rect);
    ~PreviewUpdaterItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;

private:
    WizardRenderedPreviewForm* _form;
    QRectF _rect;
};
