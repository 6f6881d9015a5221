#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QToolButton>

class ColorPickerPopup;

// A tool button that shows a colour; pressed, it opens a popup grid of named
// swatches (with an entry for the colour dialog) from which a person picks.
// The button text holds the current swatch's name; colours outside the
// swatches are added as "Custom".
class QtColorPicker : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(bool colorDialog READ colorDialogEnabled WRITE setColorDialogEnabled)

public:
    // columns: swatch columns of the popup, -1 for automatic; the colour
    // dialog flag is kept for the popup.
    explicit QtColorPicker(QWidget* parent = nullptr, int columns = -1, bool enableColorDialog = true);
    ~QtColorPicker() override;

    // Appends (index -1) or inserts a swatch; a colour already among the
    // swatches adds nothing. The first colour ever inserted becomes the
    // current colour, its name the button text, without a signal.
    void insertColor(const QColor& color, const QString& text = QString(), int index = -1);
    void setStandardColors();
    void setPhotoshopColors();

    // The swatch colour at a position in insertion order; invalid outside.
    QColor color(int index) const;
    QColor currentColor() const { return _current; }
    // Makes the colour current as setCurrentColor does, without colorChanged:
    // for a form that shows a stored colour, which is no pick.
    void showColor(const QColor& color);
    int columns() const { return _columns; }
    // The popup's entry is made or left out once, when the button is built.
    bool colorDialogEnabled() const { return _color_dialog; }
    void setColorDialogEnabled(bool enabled) { _color_dialog = enabled; }
    ColorPickerPopup* popup() const { return _popup; }

    // A modal pick from the standard set at a screen point; an invalid
    // colour when the popup closes without a pick.
    static QColor getColor(const QPoint& point, bool allowCustomColors = true);

public slots:
    // Ignores invalid colours and the current one; a colour not among the
    // swatches is first appended as "Custom".
    void setCurrentColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void buttonPressed(bool toggled);
    void popupClosed();

private:
    static QList<QPair<QColor, QString>> standardColors();
    void _first(const QColor& color, const QString& text);
    bool _make_current(const QColor& color);
    void _draw_face();

    ColorPickerPopup* _popup = nullptr;
    QColor _current = Qt::black;
    QPixmap _face;
    int _columns;
    bool _color_dialog;
    bool _face_dirty = true;
    bool _first_inserted = false;
};
