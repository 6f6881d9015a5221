#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QToolButton>

// A tool button that shows a colour and keeps a list of named swatches. What
// stands here is the part the option panels use: the swatch sets, the
// current colour with its swatch name as the button text, colours outside
// the swatches added as "Custom", and the painted face. The popup grid that
// lets a person pick a swatch grows on this class.
class QtColorPicker : public QToolButton
{
    Q_OBJECT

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
    bool colorDialogEnabled() const { return _color_dialog; }

public slots:
    // Ignores invalid colours and the current one; a colour not among the
    // swatches is first appended as "Custom".
    void setCurrentColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Swatch
    {
        QColor color;
        QString text;
    };

    int _find(const QColor& color) const;
    bool _make_current(const QColor& color);
    void _draw_face();

    QList<Swatch> _swatches;
    QColor _current = Qt::black;
    QPixmap _face;
    int _columns;
    bool _color_dialog;
    bool _face_dirty = true;
    bool _first_inserted = false;
};
