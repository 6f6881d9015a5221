#include "panels/QtQuick2ApplicationViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

QtQuick2ApplicationViewer::QtQuick2ApplicationViewer(QWidget* parent)
    : QQuickWidget(parent)
{
    connect(engine(), &QQmlEngine::quit, this, &QWidget::close);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    // A click anywhere in the panel takes the keyboard from the canvas, so
    // that the keys typed next never reach the forms.
    setFocusPolicy(Qt::StrongFocus);
    // Moved into another window (its dock floats, docks back, or is restored
    // floating), the panel draws with a new context, and each canvas of the
    // scene has dropped the picture it drew with the old one. None asks to
    // draw again by itself: every canvas is asked once the new context stands.
    connect(quickWindow(), &QQuickWindow::sceneGraphInitialized, this, &QtQuick2ApplicationViewer::_repaint_canvases,
            Qt::QueuedConnection);
}

QtQuick2ApplicationViewer::~QtQuick2ApplicationViewer() = default;

void QtQuick2ApplicationViewer::mouseReleaseEvent(QMouseEvent* event)
{
    // The press gave the panel the keyboard, but an edit ending in between
    // (handled late on a busy machine) may have handed it to the canvas. The
    // scene focuses a field on the release, and only a panel holding the
    // keyboard can: without it the field stays dark and the keys typed next
    // reach the forms. What the release itself does may still move the
    // keyboard on, as a button that ends an edit does.
    if (event->button() == Qt::LeftButton && !hasFocus() && (focusPolicy() & Qt::ClickFocus)
        && rect().contains(event->pos()))
        setFocus(Qt::MouseFocusReason);
    QQuickWidget::mouseReleaseEvent(event);
}

void QtQuick2ApplicationViewer::setMainQmlFile(const QString& file)
{
    _main_qml_file = adjustPath(file);
    setSource(QUrl::fromLocalFile(_main_qml_file));
}

void QtQuick2ApplicationViewer::addImportPath(const QString& path)
{
    engine()->addImportPath(adjustPath(path));
}

void QtQuick2ApplicationViewer::showExpanded()
{
    show();
}

void QtQuick2ApplicationViewer::_repaint_canvases()
{
    QList<QQuickItem*> items{quickWindow()->contentItem()};
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeLast();
        if (item->inherits("QQuickCanvasItem"))
            QMetaObject::invokeMethod(item, "requestPaint");
        items += item->childItems();
    }
}

QString QtQuick2ApplicationViewer::adjustPath(const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    return QStringLiteral("%1/../Resources/%2").arg(QCoreApplication::applicationDirPath(), path);
}
