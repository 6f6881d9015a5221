#pragma once

#include <QPointer>
#include <QWidget>

class HistoryWidgetDelegate;
class QUndoView;
class QVBoxLayout;
class ViewTimer;
class vGLWidget;

// The history panel: the view's undo stack as a list of lower-case texts, to
// step back and forward by a click. A click moves the stack directly, so the
// panel tells the rest of the system that the model changed and refreshes
// the view a short moment after the last step.
class HistoryWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryWidget(vGLWidget* view);
    ~HistoryWidget() override;

    QUndoView* undoView() const { return _undo_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void _index_changed(int index);
    void _rendering_begin(const QString& caption);
    void _rendering_finished(bool success);
    void _application_closed();
    void _update_model();

private:
    QVBoxLayout* _layout;
    // Kept weakly: the panel lives in a dock and may outlast the view.
    QPointer<vGLWidget> _view;
    ViewTimer* _timer;
    QUndoView* _undo_view;
    HistoryWidgetDelegate* _delegate;
};
