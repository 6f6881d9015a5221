/*
 * Draws a label with a faint underline and turns a press on it into a close request, a plain
 * click, the direct choice of a lone action, or a drop-down menu. A menu given to setMenu takes
 * the place of the label's own actions; otherwise a temporary YMenu is built from them. Choices
 * made in a menu come back through doItemTriggered, which may update the text and then reports
 * them. The menu's style sheet is built from the stored colours at each opening.
 */
#include "dialogs/YSelector.h"

#include "dialogs/YMenu.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

// The text colour stays invalid until setMenuStyleSheet is called; getMenuStyleSheet writes it as
// black until then.
YSelector::YSelector(QWidget* parent)
    : QLabel(parent)
    , _menu_background(palette().color(QPalette::Window))
{
}

YSelector::~YSelector() = default;

void YSelector::setData(const QVariant& data) { _data = data; }

// Not owned: if the menu is deleted elsewhere the guarded pointer turns null, and presses fall
// back to the label's own actions.
void YSelector::setMenu(QMenu* menu) { _menu = menu; }

void YSelector::updateLabel()
{
    const QList<QAction*> own = actions();
    if (!own.isEmpty())
        setText(own.first()->text());
}

void YSelector::clearActions()
{
    // Iterates over a copy, because removeAction changes the label's own list; the actions
    // themselves are not deleted.
    const QList<QAction*> own = actions();
    for (QAction* action : own)
        removeAction(action);
}

void YSelector::setAutoLabel(bool on) { _auto_label = on; }

void YSelector::setCloseButton(bool on) { _close_button = on; }

void YSelector::setUnderlined(bool on)
{
    _underlined = on;
    update();
}

void YSelector::setEnabled(bool on) { QLabel::setEnabled(on); }

void YSelector::setColorBg(const QColor& color) { _menu_background = color; }

void YSelector::setMenuStyleSheet(const QColor& text, const QColor& background)
{
    _menu_text = text;
    _menu_background = background;
    setStyleSheet(getMenuStyleSheet(text, background));
}

QString YSelector::getMenuStyleSheet(const QColor& text, const QColor& background)
{
    // An invalid colour reads as black, component by component.
    const auto parts = [](const QColor& c, int out[3]) {
        out[0] = c.isValid() ? c.red() : 0;
        out[1] = c.isValid() ? c.green() : 0;
        out[2] = c.isValid() ? c.blue() : 0;
    };
    int t[3];
    int b[3];
    parts(text, t);
    parts(background, b);
    int s[3];
    // The separator colour lies three quarters of the way from text to background: text 0 on
    // background 240 gives 180, and text 255 on background 0 gives 255 - 191 = 64, the division
    // dropping the fraction.
    for (int i = 0; i < 3; ++i)
        s[i] = t[i] + (b[i] - t[i]) * 3 / 4;
    // Carries the closing brace of its rule, so the pieces it is appended to must leave theirs
    // open.
    const QString check = QStringLiteral("image: url(:/images/resources/check_menu.png); }\n");
    QString sheet =
        QStringLiteral("QMenu::item {padding: 1px 12px 2px 16px; color: rgb(%1, %2, %3); background-color: rgb(%4, "
                       "%5, %6); border: 1px solid transparent; }\n")
            .arg(t[0])
            .arg(t[1])
            .arg(t[2])
            .arg(b[0])
            .arg(b[1])
            .arg(b[2]);
    sheet += QStringLiteral("QMenu::item:selected { background-color: #1c78f1; color: white;}\n");
    sheet += QStringLiteral("QMenu::right-arrow { padding-right: 3; image: url(:/images/resources/arrow_right.png);}\n");
    sheet += QStringLiteral("QMenu::indicator { padding-left: 2px; }\n");
    sheet += QStringLiteral("QMenu::indicator:checked { ") + check;
    sheet += QStringLiteral("QMenu::indicator:non-exclusive:checked { ") + check;
    sheet += QStringLiteral("QMenu::indicator:non-exclusive:checked:selected { ") + check;
    sheet += QStringLiteral("QMenu::indicator:exclusive:checked { ") + check;
    sheet += QStringLiteral("QMenu::indicator:exclusive:checked:selected { ") + check;
    sheet += QStringLiteral("QMenu::separator{height: 1px;background: rgb(%1, %2, %3);margin-top: 4px;margin-bottom: "
                            "4px;}\n")
                 .arg(s[0])
                 .arg(s[1])
                 .arg(s[2]);
    sheet += QStringLiteral("QMenu{padding: 4 0 4 0;color: rgb(%1, %2, %3);background-color: rgb(%4, %5, %6); "
                            "}QMenu::item:disabled{ color: gray; }")
                 .arg(t[0])
                 .arg(t[1])
                 .arg(t[2])
                 .arg(b[0])
                 .arg(b[1])
                 .arg(b[2]);
    return sheet;
}

QRect YSelector::textRect() const
{
    return fontMetrics().boundingRect(contentsRect(), int(alignment()), text());
}

void YSelector::doItemHovered(QAction*) {}

void YSelector::doItemTriggered(QAction* action)
{
    if (!action)
        return;
    if (_auto_label)
        setText(action->text());
    emit actionActivated(action);
}

void YSelector::mousePressEvent(QMouseEvent* event)
{
    // The close zone is the rightmost ten pixels, tested first so that it wins over the menu and
    // the actions: at width 100 it covers x from 90 to 99.
    if (_close_button && rect().contains(event->pos()) && event->pos().x() >= width() - 10) {
        emit closed(_data);
        return;
    }
    const QList<QAction*> own = actions();
    if (own.isEmpty() && !_menu) {
        emit clicked();
        return;
    }
    if (own.size() == 1 && !_menu) {
        QAction* only = own.first();
        emit actionActivated(only);
        only->activate(QAction::Trigger);
        return;
    }
    const QPoint at = mapToGlobal(textRect().bottomLeft()) + QPoint(0, 4);
    // Lives on the stack for one opening, which suffices because exec blocks until the menu
    // closes. Its destruction does not delete the actions added to it.
    YMenu built(this);
    QMenu* shown = _menu ? _menu.data() : &built;
    if (!_menu)
        built.addActions(own);
    shown->setStyleSheet(getMenuStyleSheet(_menu_text, _menu_background));
    // The label may be underlined, bold or letter-spaced; the menu takes its font without those
    // three.
    QFont plain = font();
    plain.setUnderline(false);
    plain.setWeight(QFont::Normal);
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    shown->setFont(plain);
    // A set menu outlives the opening, so it is connected once: each choice
    // is reported once however often it was opened.
    if (shown == &built || _connected_menu != shown) {
        connect(shown, &QMenu::hovered, this, &YSelector::doItemHovered);
        connect(shown, &QMenu::triggered, this, &YSelector::doItemTriggered);
        if (shown != &built)
            _connected_menu = shown;
    }
    // The return value is not needed, since the choice arrives through the triggered signal while
    // exec runs its own event loop.
    shown->exec(at);
}

QLineF YSelector::underline() const
{
    if (!isEnabled() || !_underlined || text().isEmpty() || (actions().isEmpty() && !_menu))
        return QLineF();
    const QRect r = textRect();
    const QFontMetrics metrics = fontMetrics();
    // The baseline plus the font's underline offset, with half a pixel to centre the thin line on
    // a pixel row: top 4, ascent 12 and offset 1 give 17.5.
    const double y = r.top() + 0.5 + metrics.ascent() + metrics.underlinePos();
    return QLineF(r.left(), y, r.right(), y);
}

void YSelector::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    const QLineF line = underline();
    if (line.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::Text);
    ink.setAlpha(int(ink.alpha() * 0.4));
    painter.setPen(QPen(ink, 0.75, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(line);
}
