#pragma once

#include <QWidget>

class QGraphicsScene;
class QGraphicsView;
class QPointF;
class QPushButton;
class QVBoxLayout;

namespace Ui {

// The widgets of the graph preview form, by their object names.
class GraphWinForm
{
public:
    void setupUi(QWidget* form);

    QVBoxLayout* verticalLayout = nullptr;
    QGraphicsView* graphicsView = nullptr;
    QPushButton* startButton = nullptr;
};

} // namespace Ui

// A small preview window: Start paints the current document's model as a
// render at the document's resolution would, collects the filled shapes of
// that painting and shows them, fitted into the view. Alt with the mouse
// wheel zooms.
class GraphWinForm : public QWidget, public Ui::GraphWinForm
{
    Q_OBJECT

public:
    explicit GraphWinForm(QWidget* parent = nullptr);
    ~GraphWinForm() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QGraphicsScene* scene() const { return _scene; }

private slots:
    void on_startButton_clicked();

private:
    void _increase_zoom_to(double delta, const QPointF& point);
    // Whether the object is this form or lies inside it.
    bool isOwn(QObject* object) const;

    QGraphicsScene* _scene = nullptr;
    bool _mouse_moved = false;
    bool _alt_pressed = false;
    double _last_delta = 0.0;
    int _counter = -1;
};
