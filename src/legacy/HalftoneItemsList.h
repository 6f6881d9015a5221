#pragma once

#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QWidget>

class QListWidget;
class QToolButton;

// The basic items of a halftone template as a strip of small previews, with
// a button that adds items from an SVG file at the current row (or at the
// end) and one that removes the current item.
class HalftoneItemsList : public QWidget
{
    Q_OBJECT

public:
    // Undo code of the removal of an item: the items row's property id.
    static constexpr int RemoveUndoCode = 0x1100001e;
    // Size of an item's preview, and of its icon in the strip.
    static constexpr int PreviewSize = 40;
    static constexpr int IconSize = 25;

    explicit HalftoneItemsList(const THalftoneStrokesTemplate& halftone, QWidget* parent = nullptr);
    ~HalftoneItemsList() override;

    // One row per basic item, in order; no row is current afterwards.
    void _build_list();
    // The remove button shows exactly while a row is current.
    void _update_controls();

private slots:
    void on_itemsList_currentRowChanged(int currentRow);
    void on_addButton_clicked();
    void on_removeButton_clicked();

private:
    void _build_form();

    THalftoneStrokesTemplate _template;
    QListWidget* _items = nullptr;
    QToolButton* _add_button = nullptr;
    QToolButton* _remove_button = nullptr;
};
