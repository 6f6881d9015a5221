#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The background band of the drawn value scales: a left cap, a middle piece
// stretched across and a right cap, in one of two styles.
class OneStyleBack : public QWidget
{
    Q_OBJECT

public:
    explicit OneStyleBack(QWidget* parent = nullptr);
    ~OneStyleBack() override;

    // 0 and 1 are the two looks; any other value, or the style in force,
    // changes nothing.
    void setStyle(int style);
    int style() const { return _style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _style = -1;
    QImage _left;
    QImage _right;
    QImage _middle;
    // The three pictures put together at the current size: the scales
    // repaint at every drag step, and a plain copy is what that can afford.
    QPixmap _composed;
};
