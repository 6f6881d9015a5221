#include "dialogs/ColorPickerPopup.h"

#include "dialogs/ColorPickerButton.h"
#include "dialogs/ColorPickerItem.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

ColorPickerPopup::ColorPickerPopup(int columns, bool withColorDialog, QWidget* parent)
    : QFrame(parent, Qt::Popup), _columns(columns)
{
    setFrameStyle(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (withColorDialog) {
        _more = new ColorPickerButton(this);
        _more->setFixedSize(16, 14);
        _more->setFrameRect(QRect(0, 0, 16, 14));
        connect(_more, &ColorPickerButton::clicked, this, &ColorPickerPopup::getColorFromDialog);
    }
    regenerateGrid();
}

ColorPickerPopup::~ColorPickerPopup()
{
    if (_event_loop)
        _event_loop->exit();
}

ColorPickerItem* ColorPickerPopup::find(const QColor& color) const
{
    for (ColorPickerItem* item : _items) {
        if (item->color() == color)
            return item;
    }
    return nullptr;
}

QColor ColorPickerPopup::color(int index) const
{
    if (index < 0 || index >= _items.size())
        return QColor();
    return _items.at(index)->color();
}

ColorPickerItem* ColorPickerPopup::_add(const QColor& color, const QString& text, int index)
{
    ColorPickerItem* existing = find(color);
    ColorPickerItem* last = find(_last_selected);
    if (existing) {
        if (last && last != existing) {
            last->setSelected(false);
        }
        existing->setFocus();
        existing->setSelected(true);
        return nullptr;
    }
    auto* item = new ColorPickerItem(color, text, this);
    if (last)
        last->setSelected(false);
    else
        item->setSelected(true);
    item->setFocus();
    connect(item, &ColorPickerItem::selected, this, &ColorPickerPopup::updateSelected);
    // Callers outside the list's bounds append rather than corrupt it.
    if (index < 0 || index > _items.size())
        _items.append(item);
    else
        _items.insert(index, item);
    _last_selected = color;
    return item;
}

void ColorPickerPopup::insertColor(const QColor& color, const QString& text, int index)
{
    if (_add(color, text, index)) {
        regenerateGrid();
        update();
    }
}

void ColorPickerPopup::insertColors(const QList<QPair<QColor, QString>>& colors)
{
    bool added = false;
    for (const auto& entry : colors)
        added = _add(entry.first, entry.second, -1) || added;
    if (added) {
        regenerateGrid();
        update();
    }
}

void ColorPickerPopup::regenerateGrid()
{
    _widget_at.clear();
    int columns = _columns;
    if (columns == -1)
        columns = int(std::ceil(std::sqrt(double(_items.size()))));
    columns = qMax(columns, 1);

    delete _grid;
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(1, 1, 1, 1);
    _grid->setSpacing(0);

    int row = 0;
    int column = 0;
    for (ColorPickerItem* item : _items) {
        _grid->addWidget(item, row, column);
        _widget_at[row][column] = item;
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
    if (_more) {
        _grid->addWidget(_more, row, column);
        _widget_at[row][column] = _more;
    }
    updateGeometry();
}

QWidget* ColorPickerPopup::widgetAt(int row, int column) const
{
    const auto r = _widget_at.constFind(row);
    if (r == _widget_at.constEnd())
        return nullptr;
    return r->value(column, nullptr);
}

QPoint ColorPickerPopup::cellOf(const QWidget* widget) const
{
    for (auto r = _widget_at.constBegin(); r != _widget_at.constEnd(); ++r) {
        for (auto c = r->constBegin(); c != r->constEnd(); ++c) {
            if (c.value() == widget)
                return QPoint(c.key(), r.key());
        }
    }
    return QPoint(-1, -1);
}

int ColorPickerPopup::rowCount() const
{
    return _grid ? _grid->rowCount() : 0;
}

int ColorPickerPopup::columnCount() const
{
    return _grid ? _grid->columnCount() : 0;
}

void ColorPickerPopup::exec()
{
    show();
    QEventLoop loop;
    _event_loop = &loop;
    loop.exec();
    _event_loop = nullptr;
}

void ColorPickerPopup::_pick(ColorPickerItem* item)
{
    for (ColorPickerItem* other : _items) {
        if (other != item && other->isSelected())
            other->setSelected(false);
    }
    item->setSelected(true);
    _last_selected = item->color();
    _picked = true;
    emit selected(item->color());
    hide();
}

void ColorPickerPopup::updateSelected()
{
    auto* item = qobject_cast<ColorPickerItem*>(sender());
    if (item)
        _pick(item);
}

void ColorPickerPopup::getColorFromDialog()
{
    const QColor chosen = QColorDialog::getColor(_last_selected, parentWidget(), QString(),
                                                 QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid())
        return;
    insertColor(chosen, tr("Custom"), -1);
    _last_selected = chosen;
    _picked = true;
    emit selected(chosen);
}

void ColorPickerPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (!rect().contains(event->pos()))
        hide();
}

void ColorPickerPopup::keyPressEvent(QKeyEvent* event)
{
    const int rows = rowCount();
    const int columns = columnCount();
    int row = 0;
    int column = 0;
    bool found = false;
    for (int r = 0; r < rows && !found; ++r) {
        for (int c = 0; c < columns && !found; ++c) {
            QWidget* w = widgetAt(r, c);
            if (w && w->hasFocus()) {
                row = r;
                column = c;
                found = true;
            }
        }
    }

    switch (event->key()) {
    case Qt::Key_Left:
        if (column > 0) {
            --column;
        } else if (row > 0) {
            --row;
            column = columns - 1;
        }
        break;
    case Qt::Key_Right:
        if (column < columns - 1 && widgetAt(row, column + 1)) {
            ++column;
        } else if (row < rows - 1) {
            ++row;
            column = 0;
        }
        break;
    case Qt::Key_Up:
        if (row == 0)
            column = 0;
        else
            --row;
        break;
    case Qt::Key_Down:
        if (row < rows - 1) {
            ++row;
            if (!widgetAt(row, column)) {
                int empty = 1;
                while (empty < columns && widgetAt(row, empty))
                    ++empty;
                column = empty - 1;
            }
        }
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* item = qobject_cast<ColorPickerItem*>(widgetAt(row, column)))
            _pick(item);
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        event->ignore();
        return;
    }
    if (QWidget* w = widgetAt(row, column))
        w->setFocus();
}

void ColorPickerPopup::showEvent(QShowEvent* event)
{
    focusSelected();
    QFrame::showEvent(event);
}

void ColorPickerPopup::focusSelected()
{
    QWidget* focus = nullptr;
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < rowCount(); ++r) {
            auto* item = qobject_cast<ColorPickerItem*>(widgetAt(r, c));
            if (item && item->isSelected()) {
                focus = item;
                break;
            }
        }
    }
    if (!focus)
        focus = widgetAt(0, 0);
    if (focus)
        focus->setFocus();
    else
        setFocus();
}

void ColorPickerPopup::hideEvent(QHideEvent* event)
{
    if (_event_loop)
        _event_loop->exit();
    setFocus();
    emit hid();
    QFrame::hideEvent(event);
}
