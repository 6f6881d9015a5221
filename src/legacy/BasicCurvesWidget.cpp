/*
 * Shows curves as numbered icons and finds them again through two separate numbers. The item data
 * holds the id under which the curve is stored in vEnvironment, and the curve itself carries its
 * place in the list as "source_object_id". A click resolves the stored id into _current and a
 * double click sends _current out, while a path component selected elsewhere is traced back to its
 * icon by the second number. New curves, slider moves and resizes all end in _update_icons, which
 * discards the items and makes them again.
 */
#include "legacy/BasicCurvesWidget.h"

#include "legacy/vPreview.h"
#include "model/vEnvironment.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QResizeEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MinIconSize = 25;
constexpr int MaxIconSize = 255;

} // namespace

BasicCurvesWidget::BasicCurvesWidget(QWidget* parent) : QWidget(parent)
{
    _build_form();
    connect(_list, &QListWidget::itemClicked, this, &BasicCurvesWidget::_item_clicked);
    connect(_slider, &QSlider::valueChanged, this, &BasicCurvesWidget::_slider_value_changed);
    connect(vEnvironment::instance(), &vEnvironment::selectionChangedDetails, this,
            &BasicCurvesWidget::_basic_component_selected);
    // Connects on_listWidget_doubleClicked by the list's object name, so it must follow
    // _build_form, and renaming "listWidget" would cut the double click off without a compile
    // error.
    QMetaObject::connectSlotsByName(this);
}

BasicCurvesWidget::~BasicCurvesWidget() = default;

void BasicCurvesWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BasicCurvesWidget"));
    resize(492, 396);
    setWindowTitle(QCoreApplication::translate("BasicCurvesWidget", "Form"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(6, 2, 6, 2);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("listWidget"));
    _list->setDragEnabled(true);
    _list->setDefaultDropAction(Qt::CopyAction);
    _list->setViewMode(QListView::IconMode);
    verticalLayout->addWidget(_list);

    auto* horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(-1, 0, -1, -1);
    _slider = new QSlider(this);
    _slider->setObjectName(QStringLiteral("horizontalSlider"));
    _slider->setOrientation(Qt::Horizontal);
    _slider->setMaximumWidth(100);
    _slider->setRange(MinIconSize, MaxIconSize);
    _slider->setValue(80);
    horizontalLayout_3->addWidget(_slider);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_3);
}

void BasicCurvesWidget::setCurves(const QList<vCurve>& curves)
{
    if (curves != _curves)
        _curves = curves;
    // Blocked so that the reset does not rebuild the icons just before the explicit call below
    // does. The slider clamps the 50 to its maximum, which resizeEvent may have set lower.
    const QSignalBlocker block(_slider);
    _slider->setValue(50);
    _update_icons();
}

void BasicCurvesWidget::_update_icons()
{
    _list->clear();
    const int s = _slider->value();
    const QSize size(s, s);
    int i = 0;
    for (vCurve curve : qAsConst(_curves)) {
        // Counts null curves too, so the number is the position in _curves: for a curve, a null
        // and another curve the icons read 1 and 3.
        ++i;
        if (curve.isNull())
            continue;
        const QImage image = vPreview::getPreview(curve, size);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(i));
        // This number, not the stored id, is what _basic_component_selected compares.
        curve->setDynamicProperty("source_object_id", i);
        item->setData(CurveIdRole, vEnvironment::storeObject(curve));
        _list->addItem(item);
    }
    _list->setIconSize(size);
}

// Fits one icon into the shorter side of the list, less 1.8 text lines for the caption. A 300 by
// 200 list with a line height of 15 gives 200 - 27 = 173, which becomes both the slider's maximum
// and its value, replacing a size set by hand.
void BasicCurvesWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double m = std::min(_list->width(), _list->height());
    const double v = std::floor(m - 1.8 * QFontMetricsF(_slider->font()).height());
    // One picture of this size is made per curve: a tiny or huge widget must
    // not ask for negative or enormous icons.
    const int size = int(std::clamp(v, double(MinIconSize), double(MaxIconSize)));
    {
        const QSignalBlocker block(_slider);
        // The maximum goes first because setValue clamps to it: growing from 100 to 173 in the
        // other order would stop at 100.
        _slider->setMaximum(size);
        _slider->setValue(size);
    }
    _update_icons();
}

void BasicCurvesWidget::_item_clicked(QListWidgetItem* item)
{
    if (!item)
        return;
    bool ok = false;
    const unsigned int id = item->data(CurveIdRole).toUInt(&ok);
    if (!ok)
        return;
    // An id that is no longer stored yields a null object, and _current then keeps the curve
    // chosen before.
    const TGraphicsPersistent stored = vEnvironment::_stored_objects.value(id);
    if (!stored.isNull())
        _current = vCurve(TGraphicsBase(stored));
}

void BasicCurvesWidget::_slider_value_changed(int)
{
    _update_icons();
}

// Highlights the icon from which the selected component's curve came. A component without a curve,
// or whose curve has no number, clears the selection; a number that matches no icon leaves it
// alone.
void BasicCurvesWidget::_basic_component_selected(const vxGraphics& object, bool)
{
    if (object.isNull() || object->objectType() != 0x502u)
        return;
    const vPathComponent component(object);
    bool ok = false;
    unsigned int source = 0;
    if (!component->curve().isNull())
        source = component->curve()->dynamicProperty("source_object_id").toUInt(&ok);
    if (!ok) {
        _list->clearSelection();
        return;
    }
    for (int row = 0; row < _list->count(); ++row) {
        QListWidgetItem* item = _list->item(row);
        bool stored = false;
        const unsigned int id = item->data(CurveIdRole).toUInt(&stored);
        if (!stored)
            continue;
        const TGraphicsPersistent curve = vEnvironment::_stored_objects.value(id);
        if (curve.isNull())
            continue;
        bool has = false;
        // toUInt returns 0 for a missing property, so has must confirm the match; it is filled in
        // by the left operand before && reads it.
        if (curve->dynamicProperty("source_object_id").toUInt(&has) == source && has) {
            _list->setCurrentItem(item);
            item->setSelected(true);
            _list->scrollToItem(item, QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

// The first click of the pair has already passed through _item_clicked, so _current is up to date
// here.
void BasicCurvesWidget::on_listWidget_doubleClicked(const QModelIndex&)
{
    emit vEnvironment::instance()->basicComponentChanged(_current);
}
