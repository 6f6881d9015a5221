/*
 * Builds the dock's form in the constructor: a grey contents widget that fills the dock and,
 * inside it, the empty container that takes the panel.
 */
#include "legacy/PropertiesDockWidget.h"

#include <QPalette>
#include <QVBoxLayout>

PropertiesDockWidget::PropertiesDockWidget(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PropertiesDockWidget"));
    resize(236, 250);
    setFloating(false);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setWindowTitle(tr("Properties"));

    // Made without a parent, because setWidget below hands it over to the dock.
    _contents = new QWidget;
    _contents->setObjectName(QStringLiteral("dockWidgetContents"));
    // Without this a plain child widget would not paint the Window brush set below.
    _contents->setAutoFillBackground(true);
    QPalette palette;
    const QBrush white(QColor(255, 255, 255), Qt::SolidPattern);
    const QBrush grey(QColor(0x54, 0x54, 0x54), Qt::SolidPattern);
    // Both groups get the same brushes, so the colours stay put when the window loses focus. In
    // the disabled group Base is grey as well, which lets disabled fields blend into the panel.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Base, white);
        palette.setBrush(group, QPalette::Window, grey);
    }
    palette.setBrush(QPalette::Disabled, QPalette::Base, grey);
    palette.setBrush(QPalette::Disabled, QPalette::Window, grey);
    _contents->setPalette(palette);

    _layout = new QVBoxLayout(_contents);
    _layout->setObjectName(QStringLiteral("verticalLayout"));
    _layout->setSpacing(4);
    _layout->setContentsMargins(0, 0, 0, 0);
    _container = new QWidget(_contents);
    _container->setObjectName(QStringLiteral("container"));
    _container->setMinimumSize(100, 60);
    _container_layout = new QVBoxLayout(_container);
    _container_layout->setObjectName(QStringLiteral("verticalLayout_2"));
    _container_layout->setSpacing(0);
    _container_layout->setContentsMargins(0, 4, 0, 0);
    _layout->addWidget(_container);
    _layout->setStretch(0, 100);
    // Comes after the layout is in place, as QDockWidget requires for the contents to be visible.
    setWidget(_contents);
}

PropertiesDockWidget::~PropertiesDockWidget() = default;
