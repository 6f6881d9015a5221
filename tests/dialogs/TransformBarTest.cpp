// The context bar's form: the buttons it lends to the tool bar, what its
// buttons say they do, and the dark look as the grabbed pixels show it.

#include "ContextBarScene.h"

#include "dialogs/TransformBar.h"
#include "dialogs/YSelector.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

TEST(TransformBarTest, LendsItsEightButtonsAndNothingElse)
{
    TransformBar bar;
    bar.resize(1457, 34);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    const struct
    {
        int which;
        const char* name;
        const char* tip;
        bool panel;
    } lent[] = {
        {0, "panelHistory", "History", true},
        {1, "panelLayers", "Layers", true},
        {2, "panelProperties", "Properties", true},
        {3, "panelPreview", "Preview", true},
        {4, "insertRowLeft", "", false},
        {5, "insertRowRight", "", false},
        {6, "insertRowAbove", "", false},
        {7, "insertRowBelow", "", false},
    };
    QSet<QToolButton*> distinct;
    for (const auto& button : lent) {
        SCOPED_TRACE(button.name);
        QToolButton* got = bar.getButton(TransformBar::Button(button.which));
        ASSERT_TRUE(got);
        distinct.insert(got);
        EXPECT_EQ(got, bar.findChild<QToolButton*>(QString::fromLatin1(button.name)));
        EXPECT_EQ(got->toolTip(), QString::fromLatin1(button.tip));
        EXPECT_EQ(got->isCheckable(), button.panel);
        // The insert buttons wait for a grid under edit.
        EXPECT_EQ(got->isVisible(), button.panel);
        EXPECT_GE(got->minimumWidth(), 26);
        EXPECT_GE(got->minimumHeight(), 24);
        EXPECT_FALSE(got->icon().isNull());
        if (button.panel) {
            EXPECT_TRUE(bar.rect().contains(got->geometry().translated(got->parentWidget()->mapTo(&bar, QPoint()))));
        }
    }
    EXPECT_EQ(distinct.size(), 8);

    for (int outside : {-1, 8, 100})
        EXPECT_EQ(bar.getButton(TransformBar::Button(outside)), nullptr) << outside;

    // A bound button follows the tool bar's action like any tool button.
    QAction history(QStringLiteral("History"), nullptr);
    history.setCheckable(true);
    bool triggered = false;
    QObject::connect(&history, &QAction::triggered, [&triggered] { triggered = true; });
    bar.getButton(TransformBar::PanelHistory)->setDefaultAction(&history);
    QTest::mouseClick(bar.getButton(TransformBar::PanelHistory), Qt::LeftButton);
    EXPECT_TRUE(triggered);
    EXPECT_TRUE(history.isChecked());
}

// Each button's tip names what it does; every picture the bar names exists.
TEST(TransformBarTest, ToolTipsSayWhatTheButtonsDo)
{
    TransformBar bar;
    const struct
    {
        const char* name;
        const char* tip;
    } tips[] = {
        {"buttonMirrorV", "Flip vertically"},   {"buttonMirrorH", "Flip horizontally"},
        {"buttonAlignLeft", "Align horizontally"}, {"buttonAlignH", "Align horizontally"},
        {"buttonAlignRight", "Align horizontally"}, {"buttonAlignTop", "Align vertically"},
        {"buttonAlignV", "Align vertically"},   {"buttonAlignBottom", "Align vertically"},
        {"nodeSmooth", "Smooth node"},          {"nodeUnsmooth", "Unsmooth node"},
        {"openButton", "Open curve"},           {"closeButton", "Close curve"},
        {"buttonCrossStrokes", "Cutting strokes"}, {"maskByForm", "Mask by Form"},
        {"button3d", "3D"},                     {"buttonPenContinue", "Continue drawing"},
    };
    for (const auto& tip : tips) {
        auto* button = bar.findChild<QAbstractButton*>(QString::fromLatin1(tip.name));
        ASSERT_TRUE(button) << tip.name;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(tip.tip)) << tip.name;
        EXPECT_FALSE(button->icon().isNull()) << tip.name;
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << tip.name;
    }
    EXPECT_EQ(bar.objectName(), QStringLiteral("Bar_SingleNode"));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(bar.findChild<YSelector*>(QStringLiteral("unitsW"))->text(), QStringLiteral("mm"));
    EXPECT_EQ(bar.findChild<YSelector*>(QStringLiteral("crossDir"))->text(), QStringLiteral("auto"));
}

// The dark look paints the bar in the tool bar's colour; switching it off
// leaves the bar with no sheet at all.
TEST(TransformBarTest, DarkLookPaintsTheToolBarColour)
{
    TransformBar bar;
    bar.resize(1457, 34);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QColor dark(0x44, 0x47, 0x51);

    bar.setDarkUI(true);
    EXPECT_TRUE(bar.darkUI());
    QImage picture = bar.grab().toImage();
    // The expanding gap left of the panel switches shows the background.
    const QPoint gap = bar.panelLayers->mapTo(&bar, QPoint(-20, 12));
    EXPECT_EQ(QColor(picture.pixel(gap)), dark);
    EXPECT_EQ(QColor(picture.pixel(2, 1)), dark);
    // The menus of three selectors take the dark colours, the quality's not.
    for (const char* name : {"unitsW", "unitsH", "crossDir"})
        EXPECT_EQ(bar.findChild<YSelector*>(QString::fromLatin1(name))->menuBackgroundColor(), dark) << name;
    EXPECT_NE(bar.quality->menuBackgroundColor(), dark);
    // The panel icons show light ink on that background.
    const QImage button = bar.panelLayers->grab().toImage();
    int light = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            light += qGray(button.pixel(x, y)) > 160 ? 1 : 0;
    EXPECT_GT(light, 5);

    bar.setDarkUI(false);
    EXPECT_FALSE(bar.darkUI());
    EXPECT_TRUE(bar.styleSheet().isEmpty());
    picture = bar.grab().toImage();
    EXPECT_NE(QColor(picture.pixel(gap)), dark);
}

// The columns of a picture that hold ink: pixels far from the background.
struct InkSpan
{
    int first = -1;
    int last = -1;
    int width() const { return first < 0 ? 0 : last - first + 1; }
};

InkSpan inkColumns(const QImage& picture, QRgb background)
{
    InkSpan span;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(background)) > 40) {
                if (span.first < 0)
                    span.first = x;
                span.last = x;
                break;
            }
        }
    }
    return span;
}

// The units labels show their whole text in either look, however the look's
// font differs: the label's inked columns are those of the same text drawn
// freely in the label's font, with room to spare at the right edge.
TEST(TransformBarTest, UnitsLabelsShowTheirWholeTextInEitherLook)
{
    contextbar::Scene s;
    s.select({s.addMesh(QRectF(40, 60, 100, 50))});
    const struct
    {
        const char* look;
        bool dark;
    } looks[] = {{"light", false}, {"dark", true}, {"light again", false}};
    for (const auto& look : looks) {
        s.bar->setDarkUI(look.dark);
        s.settle();
        for (YSelector* label : {s.bar->unitsW, s.bar->unitsH}) {
            for (const char* text : {"mm", "%"}) {
                SCOPED_TRACE(std::string(look.look) + " " + label->objectName().toStdString() + " " + text);
                label->setText(QString::fromLatin1(text));
                EVENTUALLY(label->isVisible() && label->isEnabled());
                const QString whole = QString::fromLatin1(text);
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(whole));

                const QImage shownPicture = label->grab().toImage();
                const QRgb background = shownPicture.pixel(0, 0);
                const InkSpan shownInk = inkColumns(shownPicture, background);

                QImage free(200, shownPicture.height(), QImage::Format_RGB32);
                free.fill(background);
                {
                    QPainter painter(&free);
                    painter.setFont(label->font());
                    painter.setPen(label->palette().color(label->foregroundRole()));
                    const QRect area = label->contentsRect();
                    painter.drawText(QRect(area.left(), area.top(), 200, area.height()), int(label->alignment()),
                                     whole);
                }
                const InkSpan freeInk = inkColumns(free, background);
                ASSERT_GT(freeInk.width(), 3);
                // Antialiased edges may fall either side of the threshold by a column.
                EXPECT_GE(shownInk.width(), freeInk.width() - 1);
                EXPECT_LT(shownInk.last, shownPicture.width() - 1);
            }
        }
    }
}

// The position and size fields show their whole values in either look,
// however the look's font differs: the first digit is not scrolled away, the
// last keeps clear of the frame, and the units label keeps its distance from
// the size field's text. No field is narrower than the designed 30 and 40;
// they widen to hold the largest page's values with their sign.
TEST(TransformBarTest, PositionAndSizeFieldsShowTheirWholeValuesInEitherLook)
{
    contextbar::Scene s;
    s.select({s.addMesh(QRectF(40, 60, 100, 50))});
    const struct
    {
        const char* look;
        bool setLook;
        bool dark;
    } looks[] = {{"as built", false, false}, {"dark", true, true}, {"light", true, false}, {"dark again", true, true}};
    for (const auto& look : looks) {
        if (look.setLook)
            s.bar->setDarkUI(look.dark);
        s.settle();
        const QString keep = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        if (!keep.isEmpty())
            s.bar->grab().save(keep + QStringLiteral("/bar_%1.png").arg(QString::fromLatin1(look.look).replace(' ', '_')));
        const struct
        {
            QLineEdit* field;
            int designed;
            const char* value;
            YSelector* units;
        } fields[] = {{s.bar->editX, 30, "14.1", nullptr},
                      {s.bar->editY, 30, "20.1", nullptr},
                      {s.bar->editW, 40, "184.8", s.bar->unitsW},
                      {s.bar->editH, 40, "98.9", s.bar->unitsH}};
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(look.look) + " " + f.field->objectName().toStdString() + " " + f.value);
            const QString value = QString::fromLatin1(f.value);
            f.field->setText(value);
            f.field->setCursorPosition(value.size());
            f.field->clearFocus();
            EVENTUALLY(f.field->isVisible());
            EXPECT_GE(f.field->width(), f.designed);
            // The groups hold the wider fields whole.
            const QRect inBar(f.field->mapTo(s.bar.get(), QPoint(0, 0)), f.field->size());
            EXPECT_TRUE(f.field->parentWidget()->rect().contains(f.field->geometry()));
            EXPECT_TRUE(s.bar->rect().contains(inBar));

            const QImage shown = f.field->grab().toImage();
            const QRgb background = shown.pixel(shown.width() / 2, shown.height() - 4);
            // The frame lies at the edges: look inside it.
            const QImage inner = shown.copy(2, 3, shown.width() - 4, shown.height() - 6);
            const InkSpan shownInk = inkColumns(inner, background);
            QImage free(200, inner.height(), QImage::Format_RGB32);
            free.fill(background);
            {
                QPainter painter(&free);
                painter.setFont(f.field->font());
                painter.setPen(f.field->palette().color(QPalette::Text));
                painter.drawText(QRect(0, 0, 200, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, value);
            }
            const InkSpan freeInk = inkColumns(free, background);
            ASSERT_GT(freeInk.width(), 3);
            EXPECT_GE(shownInk.width(), freeInk.width() - 1);
            EXPECT_GT(shownInk.first, 0);
            EXPECT_LT(shownInk.last, inner.width() - 1);

            if (f.units) {
                // The units' text starts clear of the field's last digit.
                const QImage bar = s.bar->grab().toImage();
                const QRect units(f.units->mapTo(s.bar.get(), QPoint(0, 0)), f.units->size());
                const QRgb barBackground = bar.pixel(units.right(), units.top());
                const InkSpan unitsInk = inkColumns(bar.copy(units), barBackground);
                ASSERT_GT(unitsInk.width(), 3);
                const int digitsEnd = inBar.left() + 3 + shownInk.last;
                EXPECT_GE(units.left() + unitsInk.first - digitsEnd, 6);
            }
        }
    }
}

} // namespace
