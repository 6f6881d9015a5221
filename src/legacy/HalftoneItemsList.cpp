#include "legacy/HalftoneItemsList.h"

#include "geometry/vCurve.h"
#include "model/PreviewMapping.h"
#include "model/RenderParameters.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace {

// A copy of an item to draw its preview from, filled with its outline
// colour as the halftone draws it. The item itself is left as it is: showing
// the strip must not change the document.
vCurve filledCopy(const CurveData* item)
{
    vCurve copy = item->clone();
    copy->setThickness(item->thickness());
    copy->setOpacity(item->opacity());
    copy->setRoundCups(item->roundCups());
    copy->setThicknesFunc(item->thicknessFunc());
    copy->setCompensateFunc(item->compensateFunc());
    copy->setThicknessFuncEnbl(item->isEnblThicknessFunc());
    copy->setTransform(item->transform());
    copy->setBrushColor(item->penColor());
    return copy;
}

// Draws the items' previews the way an object's own preview is drawn (its
// box kept in proportion, as high as the preview height and from the left
// edge, then scaled smoothly to fit the strip's preview size), on one canvas
// kept for the whole strip. Asking each copy for its own preview would make
// and cache a large picture per item, convert it and throw both away with the
// copy; with many items that churn of large blocks costs the allocator fresh
// pages on every item and weighs more than the drawing itself. The canvas is
// premultiplied, the form smooth scaling works in, so no item is converted.
class PreviewCanvas
{
public:
    // The preview of one item, or a null pixmap when it cannot be drawn.
    QPixmap draw(const TGraphicsBase& item)
    {
        const auto* curve = item.isNull() ? nullptr : dynamic_cast<const CurveData*>(item.data());
        if (!curve)
            return QPixmap();
        vCurve copy = filledCopy(curve);
        RenderParameters params;
        const int height = params.previewHeight;
        const int width = previewWidth(copy->boundingRect(), height);
        if (_canvas.width() < width || _canvas.height() != height) {
            _canvas = QImage(std::max(width, _canvas.width()), height, QImage::Format_ARGB32_Premultiplied);
            if (_canvas.isNull())
                return QPixmap();
        }
        // The part of the canvas this item uses, on the canvas's own memory.
        QImage view(_canvas.bits(), width, height, _canvas.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::transparent);
        drawPreview(*copy.data(), view, &params);
        const QSize size(HalftoneItemsList::PreviewSize, HalftoneItemsList::PreviewSize);
        return QPixmap::fromImage(view.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

private:
    QImage _canvas;
};

// Stands for an item that has no preview, so that rows and items stay in
// step: a row's index is the index of the item it removes. Made when
// needed rather than kept in a static, which would outlive the application.
QIcon placeholderIcon()
{
    QPixmap pixmap(HalftoneItemsList::IconSize, HalftoneItemsList::IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(150, 150, 150), 1.5));
    const QRectF box(4.5, 4.5, HalftoneItemsList::IconSize - 9, HalftoneItemsList::IconSize - 9);
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.end();
    return QIcon(pixmap);
}

} // namespace

HalftoneItemsList::HalftoneItemsList(const THalftoneStrokesTemplate& halftone, QWidget* parent)
    : QWidget(parent), _template(halftone)
{
    _build_form();
    QMetaObject::connectSlotsByName(this);
    _build_list();
    _update_controls();
}

HalftoneItemsList::~HalftoneItemsList() = default;

void HalftoneItemsList::_build_form()
{
    setObjectName(QStringLiteral("HalftoneItemsList"));
    resize(343, 36);
    setMinimumHeight(36);
    setMaximumHeight(36);
    setWindowTitle(tr("Form"));

    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);

    _items = new QListWidget(this);
    _items->setObjectName(QStringLiteral("itemsList"));
    _items->setMaximumHeight(36);
    _items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _items->setAutoScroll(true);
    _items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _items->setProperty("showDropIndicator", false);
    _items->setAlternatingRowColors(false);
    _items->setIconSize(QSize(IconSize, IconSize));
    _items->setMovement(QListView::Static);
    _items->setWrapping(false);
    _items->setLayoutMode(QListView::SinglePass);
    _items->setGridSize(QSize(36, 36));
    _items->setViewMode(QListView::IconMode);
    _items->setUniformItemSizes(false);
    _items->setSortingEnabled(false);
    row->addWidget(_items);

    _add_button = new QToolButton(this);
    _add_button->setObjectName(QStringLiteral("addButton"));
    _add_button->setText(QStringLiteral("+"));
    _add_button->setToolTip(tr("Add Element"));
    row->addWidget(_add_button);

    _remove_button = new QToolButton(this);
    _remove_button->setObjectName(QStringLiteral("removeButton"));
    _remove_button->setText(QStringLiteral("-"));
    _remove_button->setToolTip(tr("Remove"));
    row->addWidget(_remove_button);
}

void HalftoneItemsList::_build_list()
{
    _items->clear();
    if (_template.isNull())
        return;
    const TGraphicsGroup items = _template.basicItems();
    if (items.isNull())
        return;
    const QString text(5, QLatin1Char(' '));
    const int count = items->getChildsCount();
    PreviewCanvas canvas;
    for (int i = 0; i < count; ++i) {
        const QPixmap preview = canvas.draw(items->childAt(i));
        new QListWidgetItem(preview.isNull() ? placeholderIcon() : QIcon(preview), text, _items);
    }
}

void HalftoneItemsList::_update_controls()
{
    _remove_button->setVisible(_items->currentRow() >= 0);
}

void HalftoneItemsList::on_itemsList_currentRowChanged(int currentRow)
{
    _remove_button->setVisible(currentRow >= 0);
}

void HalftoneItemsList::on_addButton_clicked()
{
    if (_template.isNull())
        return;
    const TGraphicsGroup items = _template.basicItems();
    const int row = _items->currentRow();
    const int index = row >= 0 ? row : (items.isNull() ? 0 : items->getChildsCount());
    vEnvironment* hub = vEnvironment::instance();
    // The request opens a file dialog and its own event loop: the panel may
    // rebuild its rows, and delete this strip, before it returns.
    QPointer<HalftoneItemsList> self(this);
    emit hub->addHalftoneItemToRequest(index, _template);
    if (self) {
        _build_list();
        _update_controls();
    }
    emit hub->halftoneItemsChanged();
}

void HalftoneItemsList::on_removeButton_clicked()
{
    const int row = _items->currentRow();
    if (row < 0 || _template.isNull())
        return;
    const TGraphicsGroup items = _template.basicItems();
    if (items.isNull() || row >= items->getChildsCount())
        return;
    vEnvironment* hub = vEnvironment::instance();
    // Taken before the change, so that one undo puts the item back.
    emit hub->storeUndoData(tr("Remove halftone item"), RemoveUndoCode, QList<TGraphicsBase>{_template});
    _template.removeBasicItemAt(row);
    _build_list();
    _update_controls();
    emit hub->halftoneItemsChanged();
    emit hub->startRender();
}
