#include "app/PanelSplitter.h"

#include <QMouseEvent>
#include <QPropertyAnimation>

namespace {

const char* const IdleStyle = "QWidget{background-color: '#434650';border: none;}";
const char* const HoverStyle = "QWidget{background-color: '#2e3039';border: none;}";

} // namespace

PanelSplitter::PanelSplitter(QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(4);
    setMaximumWidth(4);
    setStyleSheet(QString::fromLatin1(IdleStyle));
    // A style sheet paints a plain widget's background only with this set.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::SplitHCursor);
}

void PanelSplitter::init(QWidget* content, int fullWidth, int duskyWidth, Alignment alignment)
{
    _content = content;
    _full_width = std::max(0, fullWidth);
    _dusky_width = duskyWidth;
    _alignment = alignment;
    _dusky = false;
    if (_content) {
        _content->setMinimumWidth(0);
        _content->setMaximumWidth(_full_width);
    }
}

void PanelSplitter::animateTo(int width)
{
    if (!_content)
        return;
    // One animation at a time: a second toggle takes over from where the
    // first one got to.
    if (_animation)
        _animation->stop();
    auto* animation = new QPropertyAnimation(_content, "maximumWidth", this);
    animation->setDuration(AnimationDuration);
    animation->setStartValue(_content->maximumWidth());
    animation->setEndValue(width);
    _animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PanelSplitter::hideContent()
{
    animateTo(0);
    emit _notifier.hideContent();
    _dusky = false;
    _shown = false;
}

void PanelSplitter::showContent()
{
    animateTo(_full_width);
    emit _notifier.showContent();
    _dusky = false;
    _shown = true;
}

void PanelSplitter::toggle()
{
    if (_shown)
        hideContent();
    else
        showContent();
}

bool PanelSplitter::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (_content)
            _start_size = _content->size();
        _press_position = mouse->globalPos();
        _dragged = false;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_content || mouse->buttons() == Qt::NoButton || !_start_size.isValid())
            break;
        if (_animation)
            _animation->stop();
        const int dx = mouse->globalPos().x() - _press_position.x();
        int width = _alignment == PanelOnLeft ? _start_size.width() + dx : _start_size.width() - dx;
        width = std::max(0, std::min(width, _full_width));
        _content->setMaximumWidth(width);
        if (width < _dusky_width && !_dusky) {
            _dusky = true;
            emit _notifier.duskyContent();
        } else if (width >= _dusky_width && _dusky) {
            _dusky = false;
            emit _notifier.showContent();
        }
        _dragged = true;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (_dragged && _dusky)
            toggle();
        _dragged = false;
        break;
    case QEvent::MouseButtonDblClick:
        toggle();
        break;
    case QEvent::Enter:
        setStyleSheet(QString::fromLatin1(HoverStyle));
        break;
    case QEvent::Leave:
        setStyleSheet(QString::fromLatin1(IdleStyle));
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
