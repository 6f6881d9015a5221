/*
 * Turns clicks on the two labels into a request for the wizard, by filtering their mouse events
 * and by answering their links. The constructor builds the form first, since the filter is
 * installed on labels that setupUi creates.
 */
#include "app/WelcomePage.h"

#include "app/WelcomePageUi.h"
#include "model/vEnvironment.h"

#include <QEvent>
#include <QLabel>

WelcomePage::WelcomePage(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui::WelcomePage)
{
    ui->setupUi(this);
    setAcceptDrops(true);
    setMouseTracking(true);
    ui->label->installEventFilter(this);
    ui->label_2->installEventFilter(this);
}

WelcomePage::~WelcomePage()
{
    // The labels are freed by Qt as children of the page, not through ui.
    delete ui;
}

bool WelcomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui->label && watched != ui->label_2)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A single move event before the release, however short, turns the press into a drag.
        _press_moved = false;
        return true;
    case QEvent::MouseMove:
        _press_moved = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (!_press_moved)
            emit vEnvironment::instance()->actionWizardRequest(true);
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void WelcomePage::on_label_linkActivated(const QString&)
{
    emit vEnvironment::instance()->actionWizardRequest(true);
}

void WelcomePage::on_label_2_linkActivated(const QString&)
{
    emit vEnvironment::instance()->actionWizardRequest(true);
}
