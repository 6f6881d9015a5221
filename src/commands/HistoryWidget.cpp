#include "commands/HistoryWidget.h"

#include "commands/HistoryWidgetDelegate.h"
#include "model/vEnvironment.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

HistoryWidget::HistoryWidget(vGLWidget* view)
    : QWidget(view), _view(view), _timer(new ViewTimer(this)), _undo_view(nullptr), _delegate(nullptr)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("HistoryWidget"));
    resize(200, 285);
    setWindowTitle(QCoreApplication::translate("HistoryWidget", "Form"));
    setStyleSheet(QStringLiteral("QListView{\n\tfont-size: 11pt;\n\tselection-background-color: #9fb1cb;\n"
                                 "\talternate-background-color: rgb(245, 245, 245);\n\tselection-color: black;\n"
                                 "\tborder: 0px;\n\tbackground-color: #434650;\n}"));
    _layout = new QVBoxLayout(this);
    _layout->setObjectName(QStringLiteral("verticalLayout_2"));
    _layout->setSpacing(0);
    _layout->setContentsMargins(0, 0, 0, 0);
    QMetaObject::connectSlotsByName(this);

    _timer->setInterval(200);
    _timer->setSingleShot(true);
    _undo_view = new QUndoView(this);
    if (view)
        _undo_view->setStack(view->undoStack());
    _undo_view->setFocusPolicy(Qt::NoFocus);
    _delegate = new HistoryWidgetDelegate(_undo_view);
    _undo_view->setItemDelegate(_delegate);
    _layout->addWidget(_undo_view);
    // A step chosen in the list is undone or redone to: its strokes are drawn
    // anew as with the Undo and Redo commands.
    connect(_undo_view, &QAbstractItemView::clicked, this, [] { emit vEnvironment::instance()->startRender(); });
    // A transform pending on the frame is newer than every step of the list:
    // a row chosen takes it back first, or it would be applied over the step
    // chosen and drop the steps after it.
    _undo_view->viewport()->installEventFilter(this);

    vEnvironment* hub = vEnvironment::instance();
    connect(_timer, SIGNAL(timeout()), this, SLOT(_update_model()));
    if (view)
        connect(view->undoStack(), SIGNAL(indexChanged(int)), this, SLOT(_index_changed(int)));
    connect(hub, SIGNAL(renderingBegin(QString)), this, SLOT(_rendering_begin(QString)));
    connect(hub, SIGNAL(renderingFinished(bool)), this, SLOT(_rendering_finished(bool)));
    connect(hub, SIGNAL(applicationClosed()), this, SLOT(_application_closed()));
}

HistoryWidget::~HistoryWidget() = default;

bool HistoryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (_view && _undo_view && watched == _undo_view->viewport() && event->type() == QEvent::MouseButtonPress)
        _view->cancelPendingTransform();
    return QWidget::eventFilter(watched, event);
}

void HistoryWidget::_index_changed(int)
{
    _timer->stop();
    _timer->start();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->modelChanged();
    emit hub->historyIndexChanged();
}

void HistoryWidget::_update_model()
{
    // The view may be gone by the time a late refresh fires.
    if (!_view)
        return;
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void HistoryWidget::_rendering_begin(const QString&)
{
    _undo_view->setEnabled(false);
}

void HistoryWidget::_rendering_finished(bool)
{
    _undo_view->setEnabled(true);
}

void HistoryWidget::_application_closed()
{
    if (_view)
        disconnect(_view->undoStack(), SIGNAL(indexChanged(int)), this, SLOT(_index_changed(int)));
    vEnvironment* hub = vEnvironment::instance();
    disconnect(hub, SIGNAL(renderingBegin(QString)), this, SLOT(_rendering_begin(QString)));
    disconnect(hub, SIGNAL(renderingFinished(bool)), this, SLOT(_rendering_finished(bool)));
    disconnect(hub, SIGNAL(applicationClosed()), this, SLOT(_application_closed()));
}
