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
    // The swatch widget of a colour, or none; makes the swatch widgets.
    ColorPickerItem* find(const QColor& color) const;
    // The position of a colour among the swatches, or -1.
    int indexOf(const QColor& color) const;
    QColor color(int index) const;
    QString text(int index) const;
    // Marks the swatch at a position selected; other marks stay.
    void select(int index);
    int count() const { return _swatches.size(); }
    QColor lastSelected() const { return _last_selected; }
    // Whether the user picked a colour since the popup was built.
    bool picked() const { return _picked; }

    // Shows the popup and returns when it hides.
    void exec();
    // Makes the swatch widgets, if not yet made, and lays out the grid.
    void regenerateGrid();
    // Makes the swatch widgets once, before the popup is measured or shown.
    void makeSwatches();
    void setVisible(bool visible) override;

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
    // A swatch as data. Its widget is made only when the grid is first
    // needed: a form holding several colour buttons would otherwise build
    // and style every swatch of every popup that may never open.
    struct Swatch
    {
        QColor color;
        QString text;
        bool selected = false;
    };

    bool _add(const QColor& color, const QString& text, int index);
    void _set_selected(int index, bool selected);
    ColorPickerItem* _make_item(int index);
    void _lay_out();
    void _pick(int index);

    QMap<int, QMap<int, QWidget*>> _widget_at;
    QList<Swatch> _swatches;
    // Parallel to _swatches once made, else empty.
    QList<ColorPickerItem*> _items;
    bool _made = false;
    QGridLayout* _grid = nullptr;
    ColorPickerButton* _more = nullptr;
    QEventLoop* _event_loop = nullptr;
    int _columns;
    QColor _last_selected;
    bool _picked = false;
};
