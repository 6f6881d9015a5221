/*
 * Keeps the swatches as a data list and builds their widgets and grid on first need; calls that
 * ask for a widget or a cell trigger that step themselves. From then on the data and widget lists
 * run in parallel, and each insertion has to reach both at the same index. Picks by mouse and
 * keyboard meet in _pick, which updates the marks, emits selected() and hides the popup. Hiding is
 * also what ends a running exec(). The colour dialog takes its own path and leaves the popup's
 * visibility alone.
 */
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
    // Unlike the swatches, this button is made at once; it gets its cell when the grid is laid
    // out.
    if (withColorDialog) {
        _more = new ColorPickerButton(this);
        _more->setFixedSize(16, 14);
        _more->setFrameRect(QRect(0, 0, 16, 14));
        connect(_more, &ColorPickerButton::clicked, this, &ColorPickerPopup::getColorFromDialog);
    }
}

ColorPickerPopup::~ColorPickerPopup()
{
    if (_event_loop)
        _event_loop->exit();
}

int ColorPickerPopup::indexOf(const QColor& color) const
{
    for (int i = 0; i < _swatches.size(); ++i) {
        if (_swatches.at(i).color == color)
            return i;
    }
    return -1;
}

ColorPickerItem* ColorPickerPopup::find(const QColor& color) const
{
    // Looked up in the data first, so asking for an absent colour builds no widgets.
    const int index = indexOf(color);
    if (index < 0)
        return nullptr;
    // Fills _items, which makes the data index valid for the widget list too.
    const_cast<ColorPickerPopup*>(this)->makeSwatches();
    return _items.at(index);
}

QColor ColorPickerPopup::color(int index) const
{
    if (index < 0 || index >= _swatches.size())
        return QColor();
    return _swatches.at(index).color;
}

QString ColorPickerPopup::text(int index) const
{
    if (index < 0 || index >= _swatches.size())
        return QString();
    return _swatches.at(index).text;
}

void ColorPickerPopup::select(int index)
{
    if (index >= 0 && index < _swatches.size())
        _set_selected(index, true);
}

// The index must be in range. The data is written first, so a mark set before the widgets exist is
// kept and handed over by _make_item.
void ColorPickerPopup::_set_selected(int index, bool selected)
{
    _swatches[index].selected = selected;
    if (_made)
        _items.at(index)->setSelected(selected);
}

ColorPickerItem* ColorPickerPopup::_make_item(int index)
{
    const Swatch& swatch = _swatches.at(index);
    auto* item = new ColorPickerItem(swatch.color, swatch.text, this);
    item->setSelected(swatch.selected);
    connect(item, &ColorPickerItem::selected, this, &ColorPickerPopup::updateSelected);
    return item;
}

// Returns true only if a swatch was added. Adding red to an empty list marks red; adding blue next
// clears red and leaves blue unmarked, with _last_selected now blue.
bool ColorPickerPopup::_add(const QColor& color, const QString& text, int index)
{
    const int existing = indexOf(color);
    // Both positions are taken before the insertion, which would shift them.
    const int last = indexOf(_last_selected);
    if (existing >= 0) {
        if (last >= 0 && last != existing)
            _set_selected(last, false);
        if (_made)
            _items.at(existing)->setFocus();
        _set_selected(existing, true);
        return false;
    }
    Swatch swatch{color, text, false};
    if (last >= 0)
        _set_selected(last, false);
    else
        swatch.selected = true;
    // Callers outside the list's bounds append rather than corrupt it.
    const int at = index < 0 || index > _swatches.size() ? _swatches.size() : index;
    // The data goes in first because _make_item reads the swatch at this index.
    _swatches.insert(at, swatch);
    if (_made) {
        ColorPickerItem* item = _make_item(at);
        _items.insert(at, item);
        item->setFocus();
    }
    _last_selected = color;
    return true;
}

void ColorPickerPopup::insertColor(const QColor& color, const QString& text, int index)
{
    // Before the widgets are made there is nothing to lay out; makeSwatches does it later for the
    // whole list.
    if (_add(color, text, index) && _made) {
        _lay_out();
        update();
    }
}

void ColorPickerPopup::insertColors(const QList<QPair<QColor, QString>>& colors)
{
    bool added = false;
    // _add stands before the || so that it runs for each entry; the other way round, the first
    // success would skip the rest.
    for (const auto& entry : colors)
        added = _add(entry.first, entry.second, -1) || added;
    if (added && _made) {
        _lay_out();
        update();
    }
}

void ColorPickerPopup::makeSwatches()
{
    if (_made)
        return;
    _made = true;
    _items.reserve(_swatches.size());
    for (int i = 0; i < _swatches.size(); ++i)
        _items.append(_make_item(i));
    _lay_out();
}

void ColorPickerPopup::regenerateGrid()
{
    if (_made)
        _lay_out();
    else
        makeSwatches();
}

void ColorPickerPopup::setVisible(bool visible)
{
    // Measured and laid out with its swatches, however it is shown.
    if (visible)
        makeSwatches();
    QFrame::setVisible(visible);
}

// Rebuilds the grid and the cell map from _items, so both always describe the same arrangement.
// The extra button is not counted when a square is asked for: 9 swatches give 3 columns and 3 full
// rows, and the button starts a fourth. 10 swatches give 4 columns, the root 3.16 rounded up.
void ColorPickerPopup::_lay_out()
{
    _widget_at.clear();
    int columns = _columns;
    if (columns == -1)
        columns = int(std::ceil(std::sqrt(double(_items.size()))));
    // With 0 columns the wrap test below would never hold and the cells would run on in one row.
    columns = qMax(columns, 1);

    // A widget holds one layout at a time, so the old one goes first. Deleting a layout leaves its
    // widgets alive, ready to be added again.
    delete _grid;
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(1, 1, 1, 1);
    _grid->setSpacing(0);

    int row = 0;
    int column = 0;
    for (ColorPickerItem* item : qAsConst(_items)) {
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
    const_cast<ColorPickerPopup*>(this)->makeSwatches();
    const auto r = _widget_at.constFind(row);
    if (r == _widget_at.constEnd())
        return nullptr;
    return r->value(column, nullptr);
}

// The column is x and the row is y: a widget in row 2, column 1 gives (1, 2).
QPoint ColorPickerPopup::cellOf(const QWidget* widget) const
{
    const_cast<ColorPickerPopup*>(this)->makeSwatches();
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
    const_cast<ColorPickerPopup*>(this)->makeSwatches();
    return _grid ? _grid->rowCount() : 0;
}

int ColorPickerPopup::columnCount() const
{
    const_cast<ColorPickerPopup*>(this)->makeSwatches();
    return _grid ? _grid->columnCount() : 0;
}

// The loop lives on this stack frame; the member only lets hideEvent reach it, and is cleared
// before the frame goes.
void ColorPickerPopup::exec()
{
    show();
    QEventLoop loop;
    _event_loop = &loop;
    loop.exec();
    _event_loop = nullptr;
}

// The index must be valid. Every other mark is cleared, not just the last one, because select()
// can leave several. The state is complete before selected() is emitted, so a receiver can read
// lastSelected() and picked().
void ColorPickerPopup::_pick(int index)
{
    for (int i = 0; i < _swatches.size(); ++i) {
        if (i != index && _swatches.at(i).selected)
            _set_selected(i, false);
    }
    _set_selected(index, true);
    const QColor color = _swatches.at(index).color;
    _last_selected = color;
    _picked = true;
    emit selected(color);
    hide();
}

void ColorPickerPopup::updateSelected()
{
    // sender() is set only while a signal is being delivered. Called directly, the cast gives
    // null, indexOf gives -1 and nothing happens.
    const int index = _items.indexOf(qobject_cast<ColorPickerItem*>(sender()));
    if (index >= 0)
        _pick(index);
}

void ColorPickerPopup::getColorFromDialog()
{
    const QColor chosen = QColorDialog::getColor(_last_selected, parentWidget(), QString(),
                                                 QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, which leaves the list and the last selection
    // as they were.
    if (!chosen.isValid())
        return;
    insertColor(chosen, tr("Custom"), -1);
    // Needed when the colour was already in the list, since _add then leaves _last_selected
    // unchanged.
    _last_selected = chosen;
    _picked = true;
    emit selected(chosen);
}

void ColorPickerPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // Swatches handle their own releases; one that arrives here from inside the popup leaves it
    // open.
    if (!rect().contains(event->pos()))
        hide();
}

void ColorPickerPopup::keyPressEvent(QKeyEvent* event)
{
    // Finds the focused cell first; if none has the focus, movement starts from row 0, column 0.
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
            // Only the last row can be short, so the row above is full and its last column holds a
            // widget.
            column = columns - 1;
        }
        break;
    case Qt::Key_Right:
        // At the end of a row, or before an empty cell, the move wraps to the start of the next
        // row; on the last cell it stays put.
        if (column < columns - 1 && widgetAt(row, column + 1)) {
            ++column;
        } else if (row < rows - 1) {
            ++row;
            column = 0;
        }
        break;
    case Qt::Key_Up:
        // From the top row, Up goes to the first cell instead of leaving the grid.
        if (row == 0)
            column = 0;
        else
            --row;
        break;
    case Qt::Key_Down:
        if (row < rows - 1) {
            ++row;
            if (!widgetAt(row, column)) {
                // The first cell of a row is filled, so the scan starts at 1. With 4 columns and 2
                // widgets in the last row, Down from column 3 stops at empty = 2 and lands on
                // column 1.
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
        // The cast gives null for the colour dialog button, which acts on these keys itself.
        if (auto* item = qobject_cast<ColorPickerItem*>(widgetAt(row, column))) {
            const int index = _items.indexOf(item);
            if (index >= 0)
                _pick(index);
        }
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        // Left for the parent to handle; returning here also keeps the focus where it is.
        event->ignore();
        return;
    }
    if (QWidget* w = widgetAt(row, column))
        w->setFocus();
}

void ColorPickerPopup::showEvent(QShowEvent* event)
{
    // The swatches and grid exist by now, since setVisible makes them before the base class shows
    // the popup.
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
                // Leaves only the row loop, so a match in a later column replaces this one.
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
