/*
 * Fills the form's two text lines from the build information and closes the box on a release that
 * no mouse move separated from its press.
 */
#include "app/DlgAbout.h"

#include "app/BuildInfo.h"
#include "app/DlgAboutUi.h"

#include <QLabel>

DlgAbout::DlgAbout(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DlgAbout)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    ui->labelVersion->setText(
        QStringLiteral("%1 %2 %3").arg(QStringLiteral("Quillion"), BuildInfo::version(), BuildInfo::buildPlatform()));
    ui->labelBuild->setText(QStringLiteral("Build %1").arg(BuildInfo::stamp()));
    setFocus();
}

DlgAbout::~DlgAbout()
{
    // The form is no QObject, so no parent frees it; its labels are the dialog's children.
    delete ui;
}

void DlgAbout::mousePressEvent(QMouseEvent*)
{
    _click_started = true;
}

void DlgAbout::mouseMoveEvent(QMouseEvent*)
{
    _click_started = false;
}

void DlgAbout::mouseReleaseEvent(QMouseEvent*)
{
    if (_click_started)
        close();
}
