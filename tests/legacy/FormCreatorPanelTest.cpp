// The form-creator panel: the shape restored from its own store, choices on
// the panel and from the environment stored and announced once, and the
// shortcut named in each shape's tool tip.

#include "legacy/FormCreatorToolPanel.h"

#include "model/Shape.h"
#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "support/WindowFocus.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a shown panel through its buttons, its init call and the environment's signals, and reads
// the results from the announced shapes, the checked actions, the stored flags and the file on
// disk. A position in this list is also the number of a shape, so storedShapes, checked and only
// all give four flags that compare directly. Tests build panels with makePanel, call init to
// restore the stored shape, and often clear the announcements before the step they look at.
const char* const Keys[] = {"actionSqare", "actionCircle", "actionFree_Form", "actionEmptyRect"};

QVector<bool> storedShapes()
{
    // A QSettings made anew sees what another one in this process has set even before it is on
    // disk, so this gives the store's present answer, not the file's. A key not yet written reads
    // as false.
    QSettings store(QStringLiteral("ui"), QStringLiteral("values"));
    QVector<bool> flags;
    for (const char* key : Keys)
        flags << store.value(QLatin1String(key)).toBool();
    return flags;
}

// The shape must lie in 0 to 3; for example, 2 gives false, false, true, false.
QVector<bool> only(int shape)
{
    QVector<bool> flags(4, false);
    flags[shape] = true;
    return flags;
}

} // namespace

class FormCreatorPanel : public ::testing::Test
{
protected:
    // A shown panel whose announcements are recorded.
    FormCreatorToolPanel* makePanel()
    {
        panels.push_back(std::make_unique<FormCreatorToolPanel>(nullptr));
        FormCreatorToolPanel* panel = panels.back().get();
        // Connected before the caller can run init, so the shape init announces is recorded too.
        // All panels of a test append to the same list.
        QObject::connect(panel, &FormCreatorToolPanel::formMaskChanged,
                         [this](const Shape& shape) { announced << int(shape); });
        EXPECT_TRUE(testsupport::showAndWait(*panel));
        return panel;
    }

    static QAction* action(FormCreatorToolPanel* panel, const char* name)
    {
        return panel->findChild<QAction*>(QLatin1String(name));
    }
    static QToolButton* button(FormCreatorToolPanel* panel, const char* name)
    {
        return panel->findChild<QToolButton*>(QLatin1String(name));
    }
    static QVector<bool> checked(FormCreatorToolPanel* panel)
    {
        QVector<bool> flags;
        for (const char* key : Keys)
            flags << action(panel, key)->isChecked();
        return flags;
    }

    // Declared first and so destroyed last: the panels go while the settings are still in place.
    TempSettings settings;
    std::vector<std::unique_ptr<FormCreatorToolPanel>> panels;
    QVector<int> announced;
};

TEST_F(FormCreatorPanel, AnEmptyStoreRestoresTheRectangle)
{
    FormCreatorToolPanel* panel = makePanel();
    // Before init the panel shows its form's state.
    EXPECT_EQ(checked(panel), only(Shape::EmptyForm));
    // With no key stored, init falls back to shape 0, announces it once and writes it, so the next
    // panel finds a flag set.
    panel->init();
    EXPECT_EQ(announced, QVector<int>{Shape::Rectangle});
    EXPECT_EQ(checked(panel), only(0));
    EXPECT_TRUE(button(panel, "sqareButton")->isChecked());
    EXPECT_FALSE(button(panel, "emptyRectButton")->isChecked());
    EXPECT_EQ(storedShapes(), only(0));
}

TEST_F(FormCreatorPanel, AChosenShapeIsStoredAndRestoredByTheNextPanel)
{
    FormCreatorToolPanel* panel = makePanel();
    panel->init();
    announced.clear();
    QTest::mouseClick(button(panel, "circleButton"), Qt::LeftButton);
    EXPECT_EQ(announced, QVector<int>{Shape::Ellipse});
    EXPECT_EQ(storedShapes(), (QVector<bool>{false, true, false, false}));
    EXPECT_TRUE(button(panel, "circleButton")->isChecked());
    EXPECT_FALSE(button(panel, "sqareButton")->isChecked());

    announced.clear();
    FormCreatorToolPanel* next = makePanel();
    next->init();
    // The first panel is still alive and connected, so a single entry also shows that restoring
    // the second makes the first announce nothing.
    EXPECT_EQ(announced, QVector<int>{Shape::Ellipse});
    EXPECT_EQ(checked(next), only(1));
}

TEST_F(FormCreatorPanel, ALaterStoredKeyWinsOverAnEarlierOne)
{
    {
        // The inner block ends this object before the panel reads. Flags 0 and 2 are both true;
        // init takes the later one, and storing it clears flag 0.
        QSettings store(QStringLiteral("ui"), QStringLiteral("values"));
        store.setValue(QStringLiteral("actionSqare"), true);
        store.setValue(QStringLiteral("actionFree_Form"), true);
    }
    FormCreatorToolPanel* panel = makePanel();
    panel->init();
    EXPECT_EQ(announced, QVector<int>{Shape::FreeOutline});
    EXPECT_EQ(storedShapes(), only(2));
}

TEST_F(FormCreatorPanel, FollowsShapesChosenElsewhere)
{
    FormCreatorToolPanel* panel = makePanel();
    panel->init();
    announced.clear();
    // Numbers outside 0 to 3 must change nothing: no announcement, no checked action, no stored
    // flag.
    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(5));
    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(-1));
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(checked(panel), only(0));
    EXPECT_EQ(storedShapes(), only(0));

    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(Shape::FreeOutline));
    EXPECT_EQ(announced, QVector<int>{Shape::FreeOutline});
    EXPECT_EQ(checked(panel), only(2));
    EXPECT_TRUE(button(panel, "freeFormButton")->isChecked());
    EXPECT_EQ(storedShapes(), only(2));
}

TEST_F(FormCreatorPanel, ToolTipsNameTheShortcuts)
{
    FormCreatorToolPanel* panel = makePanel();
    // Nothing is followed before init.
    emit vEnvironment::instance()->shortcutChanged(QStringLiteral("actionCircle"), QKeySequence(Qt::CTRL + Qt::Key_E));
    EXPECT_EQ(action(panel, "actionCircle")->toolTip(), QStringLiteral("Circle Mask"));
    // Running init twice must leave the tool tips as one run would; a shortcut added twice to the
    // text would break the exact comparisons below.
    panel->init();
    panel->init();

    struct Case {
        const char* tag;
        QKeySequence keys;
        const char* action;
        const char* text;
    };
    const Case cases[] = {
        {"actionCircle", QKeySequence(Qt::CTRL + Qt::Key_E), "actionCircle", "Circle Mask (%1)"},
        {"actionSqare", QKeySequence(Qt::Key_R), "actionSqare", "Rectangle Mask (%1)"},
        {"actionFree_Form", QKeySequence(Qt::SHIFT + Qt::Key_F), "actionFree_Form", "Shape Mask (%1)"},
        {"actionEmptyRect", QKeySequence(Qt::ALT + Qt::Key_1), "actionEmptyRect", "Empty Layer (%1)"},
    };
    for (const Case& c : cases) {
        emit vEnvironment::instance()->shortcutChanged(QLatin1String(c.tag), c.keys);
        EXPECT_EQ(action(panel, c.action)->toolTip(),
                  QString::fromLatin1(c.text).arg(c.keys.toString(QKeySequence::NativeText)))
            << c.tag;
    }
    // Checked again after the three other tags have been sent, since a change meant for one action
    // must not touch another's text.
    EXPECT_EQ(action(panel, "actionCircle")->toolTip(),
              QStringLiteral("Circle Mask (") + QKeySequence(Qt::CTRL + Qt::Key_E).toString(QKeySequence::NativeText) +
                  QStringLiteral(")"));

    // Tags are matched exactly; another tag leaves every tool tip alone.
    QStringList before;
    for (const char* key : Keys)
        before << action(panel, key)->toolTip();
    for (const char* tag : {"actioncircle", "actionCircle2", "circleButton", ""})
        emit vEnvironment::instance()->shortcutChanged(QLatin1String(tag), QKeySequence(Qt::Key_Q));
    QStringList after;
    for (const char* key : Keys)
        after << action(panel, key)->toolTip();
    EXPECT_EQ(after, before);
}

TEST_F(FormCreatorPanel, ABurstOfChoicesReachesTheDiskOnce)
{
    FormCreatorToolPanel* panel = makePanel();
    panel->init();
    // Lets the write that init left pending reach the file; the settled bytes must already hold
    // the rectangle.
    QCoreApplication::processEvents();
    const QString file = settings.path() + QStringLiteral("/ui/values.conf");
    QFile disk(file);
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray settled = disk.readAll();
    disk.close();
    EXPECT_TRUE(settled.contains("actionSqare=true"));

    // No event is processed between the four signals, so the write stays pending. Shape 1 comes
    // twice and ends the run, which shows that the last choice counts, not the highest number.
    for (int shape : {1, 2, 3, 1})
        emit vEnvironment::instance()->formCreatorShapeChanged(Shape(shape));
    // Still on the disk as it was while the choices came; the store already answers the last one.
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    EXPECT_EQ(disk.readAll(), settled);
    disk.close();
    EXPECT_EQ(storedShapes(), only(1));

    QCoreApplication::processEvents();
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    const QByteArray written = disk.readAll();
    EXPECT_TRUE(written.contains("actionCircle=true")) << written.constData();
    EXPECT_TRUE(written.contains("actionSqare=false")) << written.constData();
}

TEST_F(FormCreatorPanel, EachButtonShowsItsShape)
{
    FormCreatorToolPanel* panel = makePanel();
    panel->init();
    const QImage whole = panel->grab().toImage();
    if (qEnvironmentVariableIsSet("QUILLION_GRAB_DIR"))
        whole.save(qEnvironmentVariable("QUILLION_GRAB_DIR") + QStringLiteral("/form_creator_panel.png"));
    // Blue fill over its bounding box: none for the empty form's frame, all
    // of it for the rectangle, a quarter of pi for the ellipse, some for the
    // free outline.
    struct Case {
        const char* button;
        double least;
        double most;
    };
    const Case cases[] = {
        {"emptyRectButton", 0.0, 0.0},
        {"sqareButton", 0.9, 1.0},
        {"circleButton", 0.7, 0.87},
        {"freeFormButton", 0.4, 0.85},
    };
    for (const Case& c : cases) {
        const QImage image = button(panel, c.button)->grab().toImage();
        QRect box;
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A pixel counts as blue when blue leads red by more than 40; greys and white have
                // equal channels and stay out.
                if (qBlue(p) > qRed(p) + 40) {
                    ++blue;
                    box |= QRect(x, y, 1, 1);
                }
            }
        // A box of 20 by 20 with 314 blue pixels gives 0.785, within the ellipse's range. Without
        // any blue the box is empty and the division is skipped.
        const double fill = box.isEmpty() ? 0.0 : double(blue) / (box.width() * box.height());
        EXPECT_GE(fill, c.least) << c.button;
        EXPECT_LE(fill, c.most) << c.button;
        // A single blue pixel fills its own box completely and would pass as a rectangle, so a
        // shape with ink must also be wider than 12 pixels.
        if (c.least > 0) {
            EXPECT_GT(box.width(), 12) << c.button;
        }
    }
}
