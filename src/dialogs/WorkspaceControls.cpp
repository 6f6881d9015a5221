/*
 * Builds a narrow frame with one icon button and turns its click into a signal emitted by the
 * shared vEnvironment object.
 */
#include "dialogs/WorkspaceControls.h"

#include "model/vEnvironment.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

WorkspaceControls::WorkspaceControls(QWidget* parent) : QFrame(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    // The 26 pixel button and the two 6 pixel side margins fill this width exactly.
    setFixedWidth(38);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(6, 0, 6, 0);
    _bookmark_button = new QToolButton(this);
    _bookmark_button->setObjectName(QStringLiteral("bookmarkButton"));
    _bookmark_button->setFixedWidth(26);
    _bookmark_button->setIcon(QIcon(QStringLiteral(":/images/resources/bookmark.png")));
    layout->addWidget(_bookmark_button);
    // Pairs on_bookmarkButton_clicked with the child named bookmarkButton, so the button must
    // exist and carry that name before this call.
    QMetaObject::connectSlotsByName(this);

    setObjectName(QStringLiteral("frameZoom"));
    // The fixed width wins over the 76 given here, so the frame stays 38 wide.
    setGeometry(432, 408, 76, 24);
    setStyleSheet(QStringLiteral(
        "QFrame#frameZoom{border: none;background: #803a3d48;}"
        "QToolButton{border: none;background: transparent;}"
        "QToolButton:pressed, QToolButton:checked{background-color: #3a3d48;border: none;border-radius: 4px;"
        "color: white;}"));
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
}

WorkspaceControls::~WorkspaceControls() = default;

void WorkspaceControls::on_bookmarkButton_clicked()
{
    emit vEnvironment::instance()->bookmarkWorkspace();
}
