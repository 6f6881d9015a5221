#include "dialogs/DlgPreferences.h"

#include "model/vEnvironment.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

DlgPreferences::DlgPreferences(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPreferences"));
    setWindowTitle(tr("Preferences"));
    resize(720, 419);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 12);

    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    auto* listFrame = new QFrame(this);
    listFrame->setObjectName(QStringLiteral("frameQuery"));
    listFrame->setFrameShape(QFrame::NoFrame);
    listFrame->setMinimumWidth(40);
    listFrame->setMaximumWidth(220);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(12, 12, 8, 12);
    _list = new QTreeWidget(listFrame);
    _list->setObjectName(QStringLiteral("listPreferences"));
    _list->setColumnCount(1);
    _list->header()->hide();
    _list->setRootIsDecorated(false);
    listLayout->addWidget(_list);
    row->addWidget(listFrame);

    _content = new QFrame(this);
    _content->setObjectName(QStringLiteral("frameContent"));
    _content->setFrameShape(QFrame::NoFrame);
    _content->setLineWidth(0);
    auto* contentLayout = new QVBoxLayout(_content);
    contentLayout->setObjectName(QStringLiteral("layoutContent"));
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_content, 1);
    outer->addLayout(row, 1);
    outer->addSpacing(14);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(14);
    buttons->setContentsMargins(0, 0, 18, 0);
    buttons->addStretch(1);
    _cancel = new QPushButton(tr("Cancel"), this);
    _cancel->setObjectName(QStringLiteral("buttonCancel"));
    buttons->addWidget(_cancel);
    _ok = new QPushButton(tr("OK"), this);
    _ok->setObjectName(QStringLiteral("buttonOK"));
    _ok->setDefault(true);
    buttons->addWidget(_ok);
    outer->addLayout(buttons);

    connect(_ok, &QPushButton::clicked, this, &DlgPreferences::accept);
    connect(_cancel, &QPushButton::clicked, this, &DlgPreferences::reject);
}

DlgPreferences::~DlgPreferences() = default;

void DlgPreferences::fillActions(const QList<QAction*>& actions)
{
    _actions = actions;
}

void DlgPreferences::accept()
{
    emit vEnvironment::instance()->preferencesChanged();
    QDialog::accept();
}
