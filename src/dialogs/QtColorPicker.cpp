/*
 * Keeps one current colour and shows it as a painted patch, with a popup of named swatches opened
 * by the button's checked state. Toggling on sizes, places and shows the popup. A pick comes back
 * through its selected signal to setCurrentColor, and its hid signal unchecks the button. The
 * popup holds the swatches, while the button holds the current colour, its name and a cached
 * pixmap of the patch. Code that changes the colour must also set _face_dirty, because paintEvent
 * redraws the pixmap only then.
 */
#include "dialogs/QtColorPicker.h"

#include "dialogs/ColorPickerPopup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace {

// One table row as plain literals, so the table needs no QColor or translation before the program
// runs; setPhotoshopColors converts both parts when it fills the popup.
struct NamedColor
{
    // The untranslated source text. It is marked under the context "QtColorPicker", the one this
    // class's tr() looks in; under another context the name would stay untranslated.
    const char* name;
    // Written as #rrggbb, a form QColor parses from a string; without an alpha part the colour is
    // opaque.
    const char* hex;
};

// Eight rows of sixteen cells: light and dark primaries with the greys,
// then sixteen hues in five lightness levels, then the browns.
const NamedColor LongSet[] = {
    {QT_TRANSLATE_NOOP("QtColorPicker", "RGB Red"), "#ff0000"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "RGB Yellow"), "#ffff00"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "RGB Green"), "#00ff00"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "RGB Cyan"), "#00ffff"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "RGB Blue"), "#0000ff"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "RGB Magenta"), "#ff00ff"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "White"), "#ffffff"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "10% Gray"), "#ebebeb"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "15% Gray"), "#e1e1e1"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "20% Gray"), "#d7d7d7"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "25% Gray"), "#cccccc"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "30% Gray"), "#c2c2c2"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "35% Gray"), "#b7b7b7"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "40% Gray"), "#acacac"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "45% Gray"), "#a1a1a1"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "50% Gray"), "#959595"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "CMYK Red"), "#ee162d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "CMYK Yellow"), "#fff14c"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "CMYK Green"), "#00a65b"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "CMYK Cyan"), "#00afe9"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "CMYK Blue"), "#30328c"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "CMYK Magenta"), "#ed0088"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "55% Gray"), "#898989"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "60% Gray"), "#7d7d7d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "65% Gray"), "#707070"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "70% Gray"), "#636363"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "75% Gray"), "#555555"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "80% Gray"), "#464646"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "85% Gray"), "#363636"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "90% Gray"), "#252525"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "95% Gray"), "#111111"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Black"), "#000000"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Red"), "#f7967e"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Red Orange"), "#faac87"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Yellow Orange"), "#fdc592"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Yellow"), "#fff7a5"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Pea Green"), "#c3dfa3"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Yellow Green"), "#a2d3a2"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Green"), "#81caa0"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Green Cyan"), "#7acdc8"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Cyan"), "#6dd0f2"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Cyan Blue"), "#7ea8d4"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Blue"), "#8494c6"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Blue Violet"), "#8882b9"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Violet"), "#a287ba"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Violet Magenta"), "#bd8cbb"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Magenta"), "#f59abf"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pastel Magenta Red"), "#f6979e"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Red"), "#f26c4f"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Red Orange"), "#f68e56"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Yellow Orange"), "#fbaf5d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Yellow"), "#fff568"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Pea Green"), "#acd373"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Yellow Green"), "#7cc576"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Green"), "#3cb878"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Green Cyan"), "#1cbbb4"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Cyan"), "#00bff3"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Cyan Blue"), "#448ccb"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Blue"), "#5674b9"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Blue Violet"), "#605ca8"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Violet"), "#8560a8"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Violet Magenta"), "#a864a8"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Magenta"), "#f06eaa"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Magenta Red"), "#f26d7d"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Red"), "#ed1c24"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Red Orange"), "#f26522"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Yellow Orange"), "#f7941d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Yellow"), "#fff200"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Pea Green"), "#8dc63f"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Yellow Green"), "#39b54a"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Green"), "#00a651"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Green Cyan"), "#00a99d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Cyan"), "#00aeef"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Cyan Blue"), "#0072bc"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Blue"), "#0054a6"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Blue Violet"), "#2e3192"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Violet"), "#662d91"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Violet Magenta"), "#92278f"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Magenta"), "#ec008c"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pure Magenta Red"), "#ed145b"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Red"), "#9e0b0f"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Red Orange"), "#a0410d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Yellow Orange"), "#a3620a"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Yellow"), "#aba000"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Pea Green"), "#598527"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Yellow Green"), "#197b30"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Green"), "#007236"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Green Cyan"), "#00746b"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Cyan"), "#0076a3"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Cyan Blue"), "#004a80"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Blue"), "#003471"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Blue Violet"), "#1b1464"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Violet"), "#440e62"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Violet Magenta"), "#630460"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Magenta"), "#9e005d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Magenta Red"), "#9e0039"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Red"), "#790000"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Red Orange"), "#7b2e00"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Yellow Orange"), "#7d4900"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Yellow"), "#827b00"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Pea Green"), "#406618"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Yellow Green"), "#005e20"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Green"), "#005826"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Green Cyan"), "#005952"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Cyan"), "#005b7f"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Cyan Blue"), "#003663"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Blue"), "#002157"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Blue Violet"), "#0d004c"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Violet"), "#32004b"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Violet Magenta"), "#4b0049"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Magenta"), "#7b0046"},
    // A darker shade of "Dark Magenta Red", like its neighbours below theirs.
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Magenta Red"), "#7a0026"},

    {QT_TRANSLATE_NOOP("QtColorPicker", "Pale Cool Brown"), "#c7b299"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Cool Brown"), "#998675"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Medium Cool Brown"), "#736357"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Cool Brown"), "#534741"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Cool Brown"), "#362f2d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Pale Warm Brown"), "#c69c6d"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Light Warm Brown"), "#a67c52"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Medium Warm Brown"), "#8c6239"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Dark Warm Brown"), "#754c24"},
    {QT_TRANSLATE_NOOP("QtColorPicker", "Darker Warm Brown"), "#603913"},
};

} // namespace

// The starting text matches the starting _current, black, although no swatch holds it yet. The
// first inserted colour replaces both.
QtColorPicker::QtColorPicker(QWidget* parent, int columns, bool enableColorDialog)
    : QToolButton(parent), _columns(columns), _color_dialog(enableColorDialog)
{
    // The checked state stands for the popup being open: toggled(true) opens it, and popupClosed
    // clears the state again.
    setCheckable(true);
    setText(tr("Black"));
    _popup = new ColorPickerPopup(columns, enableColorDialog, this);
    // A pick takes the same path as a call from the program, so colorChanged goes out for it only
    // when the colour differs from the current one.
    connect(_popup, &ColorPickerPopup::selected, this, &QtColorPicker::setCurrentColor);
    connect(_popup, &ColorPickerPopup::hid, this, &QtColorPicker::popupClosed);
    connect(this, &QToolButton::toggled, this, &QtColorPicker::buttonPressed);
}

QtColorPicker::~QtColorPicker() = default;

// Takes over the first colour the button is given and ignores later ones. After setStandardColors
// has made black current, for example, setPhotoshopColors adds its swatches but does not switch to
// its own first entry.
void QtColorPicker::_first(const QColor& color, const QString& text)
{
    if (_first_inserted)
        return;
    _first_inserted = true;
    _current = color;
    setText(text);
    // The cached patch still shows the former colour; the next paint event draws it anew.
    _face_dirty = true;
    update();
}

// Goes through _first before the popup, so even a "Custom" colour added by _make_current counts as
// the first one on an empty button.
void QtColorPicker::insertColor(const QColor& color, const QString& text, int index)
{
    _first(color, text);
    _popup->insertColor(color, text, index);
}

// On a button without swatches this makes black, the first entry of the set, current. Otherwise
// the current colour stays.
void QtColorPicker::setStandardColors()
{
    const QList<QPair<QColor, QString>> set = standardColors();
    _first(set.first().first, set.first().second);
    _popup->insertColors(set);
}

// Shared by the button's popup and the modal getColor. The order matters: the first entry is the
// one _first may make current. The names are translated at each call, so a list made after a
// language change has the new names.
QList<QPair<QColor, QString>> QtColorPicker::standardColors()
{
    return {
        {Qt::black, tr("Black")},
        {Qt::white, tr("White")},
        {Qt::red, tr("Red")},
        {Qt::darkRed, tr("Dark red")},
        {Qt::green, tr("Green")},
        {Qt::darkGreen, tr("Dark green")},
        {Qt::blue, tr("Blue")},
        {Qt::darkBlue, tr("Dark blue")},
        {Qt::cyan, tr("Cyan")},
        {Qt::darkCyan, tr("Dark cyan")},
        {Qt::magenta, tr("Magenta")},
        {Qt::darkMagenta, tr("Dark magenta")},
        {Qt::yellow, tr("Yellow")},
        {Qt::darkYellow, tr("Dark yellow")},
        {Qt::gray, tr("Gray")},
        {Qt::darkGray, tr("Dark gray")},
        {Qt::lightGray, tr("Light gray")},
    };
}

// On a button without swatches the first table entry, #ff0000, becomes current in place of the
// starting black.
void QtColorPicker::setPhotoshopColors()
{
    QList<QPair<QColor, QString>> set;
    set.reserve(int(sizeof(LongSet) / sizeof(LongSet[0])));
    // The table order becomes the swatch order, which the popup's columns divide into rows.
    for (const NamedColor& entry : LongSet)
        set.append({QColor(QLatin1String(entry.hex)), tr(entry.name)});
    _first(set.first().first, set.first().second);
    _popup->insertColors(set);
}

QColor QtColorPicker::color(int index) const
{
    return _popup->color(index);
}

// Does the work for setCurrentColor and showColor, and returns true only when the current colour
// changed, which decides whether colorChanged is sent.
bool QtColorPicker::_make_current(const QColor& color)
{
    // QColor compares alpha as well, so a half transparent red is a change from an opaque one.
    // Stopping at an equal colour also ends any signal that comes back from the popup for the
    // colour just set.
    if (!color.isValid() || color == _current)
        return false;
    int index = _popup->indexOf(color);
    if (index < 0) {
        insertColor(color, tr("Custom"), -1);
        // insertColor returns no position, so the new swatch is looked up again.
        index = _popup->indexOf(color);
    }
    // Set before the popup is touched below, so that a slot called from there already finds the
    // new colour.
    _current = color;
    // The name comes from the swatch, not from the caller: #ff0000 in the long set reads "RGB
    // Red", and only a colour added above reads "Custom".
    setText(_popup->text(index));
    _face_dirty = true;
    _popup->hide();
    // Paints at once rather than at the next event, so a visible button shows the new colour
    // before slots of colorChanged start work that may take long.
    repaint();
    _popup->select(index);
    return true;
}

// The signal follows the whole update, so its receivers can read currentColor() and the button
// text.
void QtColorPicker::setCurrentColor(const QColor& color)
{
    if (_make_current(color))
        emit colorChanged(color);
}

void QtColorPicker::showColor(const QColor& color)
{
    _make_current(color);
}

// Works without a button: the popup lives on the stack for the length of exec(), and no current
// colour or colorChanged is involved.
QColor QtColorPicker::getColor(const QPoint& point, bool allowCustomColors)
{
    ColorPickerPopup popup(-1, allowCustomColors);
    const QList<QPair<QColor, QString>> set = standardColors();
    // The index equals the number of swatches inserted so far, so each one goes to the end and the
    // set keeps its order.
    for (int i = 0; i < set.size(); ++i)
        popup.insertColor(set.at(i).first, set.at(i).second, i);
    popup.move(point);
    popup.exec();
    // Closed without a pick, nothing was chosen: the caller must not take the
    // last swatch of the set for the user's choice.
    return popup.picked() ? popup.lastSelected() : QColor();
}

// Runs for both directions of the toggle. Switching off needs nothing here, since popupClosed
// unchecks the button after the popup has gone.
void QtColorPicker::buttonPressed(bool toggled)
{
    if (!toggled)
        return;
    // Comes before the size is read, because the placement below relies on the size of the popup
    // as it will be shown.
    _popup->makeSwatches();
    const QSize size = _popup->sizeHint();
    // Starts on the button's last pixel row, so the popup touches the button without a gap.
    QPoint pos = mapToGlobal(QPoint(0, height() - 1));
    // The screen that holds the button, not the whole desktop: beside the
    // right edge of a screen the popup would otherwise open on the next one
    // or beyond every screen.
    QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    // screenAt gives null when the button's centre lies on no screen. Without a primary screen
    // either, the area below is the popup's own rectangle, which none of the following checks
    // moves.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(pos, size);
    if (pos.x() < area.left())
        pos.setX(area.left());
    if (pos.y() < area.top())
        pos.setY(area.top());
    // Uses x() + width(), since QRect::right() is one pixel less. On a screen from 0 to 1920, a
    // popup 200 wide at 1850 would end at 2050 and moves to 1720. This check follows the left one,
    // so a popup wider than the screen keeps its right edge visible.
    if (pos.x() + size.width() > area.x() + area.width())
        pos.setX(area.x() + area.width() - size.width());
    // Near the bottom the popup slides up over the button: 180 high at 1060 on a screen 1080 high,
    // it moves to 900.
    if (pos.y() + size.height() > area.y() + area.height())
        pos.setY(area.y() + area.height() - size.height());
    _popup->move(pos);
    // Marks the current colour each time the popup opens. Should the popup answer with its
    // selected signal, setCurrentColor ignores it as the colour is unchanged.
    _popup->select(_popup->indexOf(_current));
    clearFocus();
    update();
    _popup->setFocus();
    _popup->show();
    // Opening a popup window hands its focus to the popup itself.
    _popup->focusSelected();
}

// Unchecking emits toggled(false), which buttonPressed ignores, so this does not loop. The focus
// given up when the popup opened returns to the button.
void QtColorPicker::popupClosed()
{
    setChecked(false);
    setFocus();
}

// Draws the colour patch into _face at the icon size, so ordinary repaints only copy a pixmap.
void QtColorPicker::_draw_face()
{
    // An empty size would give a null image that no painter can draw on, hence the 16 by 16
    // fallback.
    const QSize size = iconSize().isValid() && !iconSize().isEmpty() ? iconSize() : QSize(16, 16);
    QImage image(size, QImage::Format_RGB32);
    // Only the exact value of Qt::transparent, black with alpha 0, gets the red cross on white.
    // Another colour with alpha 0 shows the bare checkerboard.
    if (_current == QColor(Qt::transparent)) {
        image.fill(Qt::white);
    } else {
        // A checkerboard of 8-pixel squares shows through translucent colours.
        const QRgb light = qRgb(0xe1, 0xe1, 0xe1);
        const QRgb white = qRgb(0xff, 0xff, 0xff);
        for (int y = 0; y < image.height(); ++y) {
            // Format_RGB32 stores each pixel as one 32-bit value, which is what allows a row to be
            // written as QRgb.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Bit 3 of x ^ y tells whether the two coordinates lie in squares of different parity:
            // x 9, y 3 gives 10, whose bit 8 is set, so light; x 9, y 9 gives 0, so white.
            for (int x = 0; x < image.width(); ++x)
                line[x] = ((x ^ y) & 8) ? light : white;
        }
    }
    _face = QPixmap::fromImage(image);
    QPainter painter(&_face);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = _face.width();
    const int h = _face.height();
    if (_current == QColor(Qt::transparent)) {
        painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(0, 0, w, h);
        painter.drawLine(w, 0, 0, h);
    } else {
        // No outline, only the fill, which the painter blends over the checkerboard according to
        // the colour's alpha.
        painter.setPen(Qt::NoPen);
        painter.setBrush(_current);
        painter.drawRect(0, 0, w, h);
    }
    _face_dirty = false;
}

// Replaces the tool button's own painting without calling it, so no frame and no text are drawn;
// the colour's name is held but not painted here.
void QtColorPicker::paintEvent(QPaintEvent*)
{
    if (_face_dirty)
        _draw_face();
    QPainter painter(this);
    // The strip for the icon is 16 pixels wide and ends one pixel before the right edge: in a
    // button 60 wide it covers columns 43 to 58.
    painter.fillRect(QRect(width() - 17, 0, 16, height()), palette().window());
    painter.drawPixmap(0, 0, _face);
    if (!icon().isNull()) {
        const QRect strip(width() - 17, 0, 16, height());
        const QPixmap picture =
            icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        // QRect::center() rounds down, which the added 1 makes up for. With that strip the centre
        // is 50, and a picture 16 wide starts at 50 - 8 + 1 = 43, the strip's left edge.
        painter.drawPixmap(strip.center().x() - picture.width() / 2 + 1, strip.center().y() - picture.height() / 2 + 1,
                           picture);
    }
}
