#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

// One swatch of the colour popup: a 16 by 14 cell that shows its colour and
// its name as tool tip, and tells the popup when the mouse is released on it.
class ColorPickerItem : public QFrame
{
    Q_OBJECT

public:
    ColorPickerItem(const QColor& color = Qt::white, const QString& text = QString(), QWidget* parent = nullptr);
    ~ColorPickerItem() override;

    QColor color() const { return _color; }
    QString text() const { return _text; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

public slots:
    void setColor(const QColor& color, const QString& text = QString());

signals:
    void selected();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QString _text;
    bool _selected = false;
};
