#pragma once

#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class vGLWidget;

// Holder of the central document view: owns the view and paints its rulers
// in a 16-pixel band along its top and left edges.
class CnetralGlWidget : public QWidget
{
    Q_OBJECT

public:
    // The flags argument plays no part: the view always gets the workspace
    // overlay and the render progress bar.
    explicit CnetralGlWidget(QWidget* parent = nullptr, unsigned int flags = 0);
    ~CnetralGlWidget() override;

    vGLWidget* centralWidget() const { return _center_widget; }
    // The margins change at once; the ruler painting follows 100 ms later.
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return _rulers_visible; }

    static constexpr int RulerBand = 16;
    static constexpr int RulersDelay = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void _view_point_changed();
    void _show_rulers();
    void _hide_rulers();

private:
    QHBoxLayout* _horizontal_layout;
    vGLWidget* _center_widget;
    bool _rulers_visible = true;
    QTimer _show_timer;
    QTimer _hide_timer;
};
