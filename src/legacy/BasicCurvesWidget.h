#pragma once

#include "geometry/vCurve.h"
#include "legacy/vPathComponent.h"
#include "model/vxGraphics.h"

#include <QList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QSlider;
class QVBoxLayout;
class QHBoxLayout;

// A gallery of basic curve shapes as icons sized by a slider. A double click
// offers the chosen shape to the open path-component panels.
class BasicCurvesWidget : public QWidget
{
    Q_OBJECT

public:
    // Item data role of a gallery entry's stored curve id.
    static constexpr int CurveIdRole = Qt::UserRole + 10;

    explicit BasicCurvesWidget(QWidget* parent = nullptr);
    ~BasicCurvesWidget() override;

    void setCurves(const QList<vCurve>& curves);

    const QList<vCurve>& curves() const { return _curves; }
    const vCurve& currentCurve() const { return _current; }
    QListWidget* listWidget() const { return _list; }
    QSlider* slider() const { return _slider; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void _item_clicked(QListWidgetItem* item);
    void _slider_value_changed(int value);
    void _basic_component_selected(const vxGraphics& object, bool group);
    void on_listWidget_doubleClicked(const QModelIndex& index);

private:
    void _build_form();
    void _update_icons();

    QList<vCurve> _curves;
    vCurve _current;
    QListWidget* _list = nullptr;
    QSlider* _slider = nullptr;
};
