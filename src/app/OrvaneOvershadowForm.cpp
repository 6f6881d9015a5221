#include "app/OrvaneOvershadowForm.h"

#include "app/OrvaneOvershadowFormUi.h"
#include "view/ViewClock.h"
#include "view/ViewTimer.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {

const double kFullOpacity = 0.8;
const int kFadeInMs = 200;
// A whole number of ticks makes up the fade, so that its last one lands on it.
const int kFadeTickMs = 10;
const int kLogoDelayMs = 1000;
const int kTurnTickMs = 30;
const double kTurnStepDegrees = 3.0;

} // namespace

OrvaneOvershadowForm::OrvaneOvershadowForm(bool logo, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::OrvaneOvershadowForm)
    , _turn_timer(new ViewTimer(this))
    , _fade_timer(new ViewTimer(this))
{
    ui->setupUi(this);
    _angle = 0.0;
    _turning = false;

    if (logo) {
        ViewTimer* delay = new ViewTimer(this);
        delay->setSingleShot(true);
        delay->setInterval(kLogoDelayMs);
        connect(delay, &ViewTimer::timeout, this, &OrvaneOvershadowForm::_start_process);
        connect(delay, &ViewTimer::timeout, delay, &QObject::deleteLater);
        delay->start();
    }

    setOpacity(0.0);
    _fade_started = ViewClock::now();
    _fade_timer->setInterval(kFadeTickMs);
    connect(_fade_timer, &ViewTimer::timeout, this, &OrvaneOvershadowForm::_fade_step);
    _fade_timer->start();
}

OrvaneOvershadowForm::~OrvaneOvershadowForm()
{
    delete ui;
}

double OrvaneOvershadowForm::opacity() const
{
    return isWindow() ? windowOpacity() : _opacity;
}

void OrvaneOvershadowForm::setOpacity(double opacity)
{
    _opacity = std::max(0.0, std::min(1.0, opacity));
    if (isWindow())
        setWindowOpacity(_opacity);
    else
        update();
}

void OrvaneOvershadowForm::_fade_step()
{
    // Whoever changed the opacity meanwhile (the window fading the overlay
    // out) has taken over. A window keeps its opacity in 1/255 steps.
    if (std::abs(opacity() - _fade_opacity) > 2.0 / 255.0) {
        _fade_timer->stop();
        return;
    }
    const qint64 elapsed = ViewClock::now() - _fade_started;
    const double share = std::min(1.0, double(std::max<qint64>(0, elapsed)) / kFadeInMs);
    _fade_opacity = kFullOpacity * share;
    setOpacity(_fade_opacity);
    if (share >= 1.0)
        _fade_timer->stop();
}

void OrvaneOvershadowForm::_start_process()
{
    connect(_turn_timer, &ViewTimer::timeout, this, &OrvaneOvershadowForm::_animate, Qt::UniqueConnection);
    _turn_timer->setInterval(kTurnTickMs);
    _turn_timer->start();
    _logo_image.load(QStringLiteral(":/images/resources/Logo_gear.png"));
    _turning = true;
    update();
}

void OrvaneOvershadowForm::_animate()
{
    _angle += kTurnStepDegrees;
    update();
}

void OrvaneOvershadowForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Inside the main window the cover's own strength stands for the
    // opacity a window of its own gets from the window system.
    const double strength = isWindow() ? 1.0 : _opacity;
    painter.setOpacity(strength);
    // A plain widget paints its style-sheet background only when asked to.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!_turning || _logo_image.isNull())
        return;
    painter.setOpacity(0.5 * strength);
    painter.translate(width() / 2, height() / 2);
    painter.rotate(_angle);
    painter.drawImage(-_logo_image.width() / 2, -_logo_image.height() / 2, _logo_image);
}
