#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>

class ColorPickerButton;
class ColorPickerItem;
class QEventLoop;
class QGridLayout;

// The popup grid of a colour button: named swatches in rows of a fixed
// number of columns, with an optional entry after the last swatch that opens
// the colour dialog. It is navigated with the arrow keys and picks with
// Space, Return or Enter, or a mouse release on a swatch.
class ColorPickerPopup : public QFrame
{
    Q_OBJECT

public:
    // columns: -1 lays the swatches out in a square.
    ColorPickerPopup(int columns, bool withColorDialog, QWidget* parent = nullptr);
    ~ColorPickerPopup() override;

    // Inserts a swatch at index (-1, or any index outside the list, for the
    // end); a colour already there is selected instead and nothing is added.
    void insertColor(const QColor& color, const QString& text, int index);
    // Appends a run of swatches as insertColor does one by one, laying out
    // the grid once at the end.
    void insertColors(const QList<QPair<QColor, QString>>& colors);
    ColorPickerItem* find(const QColor& color) const;
    QColor color(int index) const;
    int count() const { return _items.size(); }
    QColor lastSelected() const { return _last_selected; }
    // Whether the user picked a colour since the popup was built.
    bool picked() const { return _picked; }

    // Shows the popup and returns when it hides.
    void exec();
    void regenerateGrid();

    // The widget in a cell of the grid, or none; the cell of a widget, or
    // (-1, -1). Rows and columns count from 0.
    QWidget* widgetAt(int row, int column) const;
    QPoint cellOf(const QWidget* widget) const;
    int rowCount() const;
    int columnCount() const;
    ColorPickerButton* moreButton() const { return _more; }
    // Gives the focus to the topmost selected swatch of the rightmost column
    // holding one, else to the first cell.
    void focusSelected();

public slots:
    void updateSelected();
    void getColorFromDialog();

signals:
    void selected(const QColor& color);
    void hid();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColorPickerItem* _add(const QColor& color, const QString& text, int index);
    void _pick(ColorPickerItem* item);

    QMap<int, QMap<int, QWidget*>> _widget_at;
    QList<ColorPickerItem*> _items;
    QGridLayout* _grid = nullptr;
    ColorPickerButton* _more = nullptr;
    QEventLoop* _event_loop = nullptr;
    int _columns;
    QColor _last_selected;
    bool _picked = false;
};
