#pragma once

#include <QImage>
#include <QWidget>

class ViewTimer;

namespace Ui {
class OrvaneOvershadowForm;
}

// The translucent cover laid over the main window, as a part of it, while a
// project is read or rendered. It fades in to 0.8 opacity in 200 ms; asked
// for the logo, it starts turning the gear a second after it was made, so
// that short jobs never show it. Its time runs on the view's clock.
class OrvaneOvershadowForm : public QWidget
{
    Q_OBJECT

public:
    explicit OrvaneOvershadowForm(bool logo, QWidget* parent = nullptr);
    ~OrvaneOvershadowForm() override;

    // How opaque the cover is, 0 to 1: the window's opacity when it is a
    // window of its own, otherwise the strength it paints its ground with.
    double opacity() const;
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void _animate();
    void _start_process();
    void _fade_step();

private:
    Ui::OrvaneOvershadowForm* ui;
    double _angle = 0.0;
    QImage _logo_image;
    ViewTimer* _turn_timer = nullptr;
    bool _turning = false;

    ViewTimer* _fade_timer = nullptr;
    qint64 _fade_started = 0;
    double _fade_opacity = 0.0;
    double _opacity = 1.0;
};
