// The preset browser as a user meets it: a real frame of tabs under the X
// server, clicks and keys through QTest, judged by what it shows, what it
// emits and what it writes.

#include "BuiltInPackages.h"
#include "PresetTestSupport.h"

#include "library/PresetProperties.h"
#include "library/PresetsFrame.h"
#include "library/PresetsWidget.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace presettest;

namespace {

// Counts the message boxes that open and closes each one as soon as it shows.
class BoxCloser : public QObject
{
public:
    // Installed on the application object, the filter sees the events of widgets the test holds no
    // pointer to, so a box opened deep inside the browser is caught as well. It works for as long
    // as this object lives, which is why tests create it before the step that may warn.
    BoxCloser() { qApp->installEventFilter(this); }
    ~BoxCloser() override { qApp->removeEventFilter(this); }
    int count = 0;
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                ++count;
                texts << box->text();
                // Queued because the Show event arrives before a box run by exec() has started its
                // event loop. Rejecting it right here would hide the box first and then leave the
                // loop with nothing to end it.
                QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
            }
        }
        // False lets the event travel on, so the box still shows normally.
        return false;
    }
};

// Answers the preset properties dialog as soon as it shows: with a new
// caption and Ok, or with Cancel.
class PropertiesAnswer : public QObject
{
public:
    // An empty caption selects Cancel, so this helper cannot be used to confirm the dialog with an
    // empty caption.
    explicit PropertiesAnswer(QString caption = QString()) : _caption(std::move(caption))
    {
        qApp->installEventFilter(this);
    }
    ~PropertiesAnswer() override { qApp->removeEventFilter(this); }
    int shown = 0;
    // Runs while the dialog is showing and before a button is pressed, so it sees the state from
    // before the user's answer.
    std::function<void()> onShow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<PresetProperties*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++shown;
            if (onShow)
                onShow();
            // Through the dialog's own buttons, as a user ends it.
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (_caption.isEmpty()) {
                // A zero timer delays the click until events are processed again, when the dialog
                // is up and able to finish. The dialog is the timer's context object, so the click
                // is dropped if the dialog is destroyed first and the captured button box is not
                // used after it.
                QTimer::singleShot(0, dialog, [buttons] { buttons->button(QDialogButtonBox::Cancel)->click(); });
            } else {
                // The caption goes in at once and only the Ok click waits, so the edit already
                // holds the new text when the dialog is accepted.
                dialog->findChild<QLineEdit*>(QStringLiteral("captionEdit"))->setText(_caption);
                QTimer::singleShot(0, dialog, [buttons] { buttons->button(QDialogButtonBox::Ok)->click(); });
            }
        }
        return false;
    }

private:
    QString _caption;
};

// Returns the pages in tab order, so a package added last is found with last(). Without a tab
// widget the list is empty, and a page of another type would give a null entry.
QList<PresetsWidget*> tabs(PresetsFrame& frame)
{
    auto* tabWidget = frame.findChild<QTabWidget*>(QStringLiteral("presetsTab"));
    QList<PresetsWidget*> out;
    for (int i = 0; tabWidget && i < tabWidget->count(); ++i)
        out << qobject_cast<PresetsWidget*>(tabWidget->widget(i));
    return out;
}

QListWidget* listOf(PresetsWidget* widget)
{
    return widget->findChild<QListWidget*>(QStringLiteral("presetsList"));
}

QStringList tabLabels(PresetsFrame& frame)
{
    QTabBar* bar = frame.findChild<QTabWidget*>(QStringLiteral("presetsTab"))->tabBar();
    QStringList labels;
    for (int i = 0; i < bar->count(); ++i) {
        auto* label = qobject_cast<QLabel*>(bar->tabButton(i, QTabBar::LeftSide));
        labels << (label ? label->text() : QStringLiteral("<none>"));
    }
    return labels;
}

QList<int> tabLabelWidths(PresetsFrame& frame)
{
    QTabBar* bar = frame.findChild<QTabWidget*>(QStringLiteral("presetsTab"))->tabBar();
    QList<int> widths;
    for (int i = 0; i < bar->count(); ++i)
        widths << bar->tabButton(i, QTabBar::LeftSide)->width();
    return widths;
}

// visualItemRect() answers in viewport coordinates, so the click must go to the viewport and not
// to the list itself. The row has to be scrolled into view for the point to hit it.
void clickItem(QListWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void showFrame(PresetsFrame& frame, int width = 402)
{
    frame.resize(width, 305);
    frame.show();
    // A failed ASSERT leaves this helper only; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(testsupport::activateAndWait(frame));
}

TEST(PresetsBrowser, TabsShowTheBuiltInPackagesWithStoredPreviews)
{
    PresetsFrame frame;
    frame.init(PresetsFrame::WizardMode);
    showFrame(frame);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Frame"));
    EXPECT_EQ(tabLabels(frame), (QStringList{"Lines", "Wavy", "Random", "Trace"}));
    const QList<PresetsWidget*> widgets = tabs(frame);
    ASSERT_EQ(widgets.size(), 4);
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        // What the package file says, read on its own.
        const vPresetsPackage file = readPackage(widgets[t]->packagePath());
        QListWidget* list = listOf(widgets[t]);
        // Stops the test on a mismatch, since the loop below uses the list's row numbers to index
        // the children read from the file.
        ASSERT_EQ(list->count(), file->children().size());
        EXPECT_GT(list->count(), 0);
        for (int i = 0; i < list->count(); ++i) {
            const vPresetTemplate stored(file->children()[i]);
            EXPECT_EQ(list->item(i)->text(), stored->caption());
            ASSERT_FALSE(stored->preview().isNull());
            // The icon is the stored preview, not a fresh render.
            const vPresetTemplate shown(widgets[t]->package()->children()[i]);
            const QImage icon = TPict(shown->preview())->image();
            EXPECT_EQ(icon.size(), TPict(stored->preview())->image().size());
            EXPECT_FALSE(list->item(i)->icon().isNull());
            // And what the icon shows at the list's size is that preview's
            // pixels, scaled as any picture is.
            const QImage drawn = list->item(i)->icon().pixmap(list->iconSize()).toImage();
            const QImage expected =
                icon.scaled(list->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Both sides are brought to one pixel format first, because a picture that went
            // through a pixmap can come back in a different one.
            EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
            // The item carries the object id of its preset under UserRole + 1, which ties a row to
            // the object in the widget's package and not to its caption.
            const unsigned int id = list->item(i)->data(Qt::UserRole + 1).toUInt();
            EXPECT_EQ(id, shown->objectId());
        }
    }

    // The first tab's icons reach the screen: every visible item shows dark
    // strokes on the list's own background.
    const QImage shot = frame.grab().toImage();
    // Saving the picture is optional: without the environment variable nothing is written and the
    // checks are the same.
    const QString keep = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
    if (!keep.isEmpty())
        shot.save(keep + QStringLiteral("/presets_frame.png"));
    QListWidget* list = listOf(widgets.first());
    int drawn = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        // Items cut off or scrolled out are skipped, as the grab does not hold all of their
        // pixels.
        if (!list->viewport()->rect().contains(r))
            continue;
        // The picture was taken of the whole frame, so the item's rectangle is moved from viewport
        // to frame coordinates before pixels are read.
        const QRect inFrame(list->viewport()->mapTo(&frame, r.topLeft()), r.size());
        int dark = 0;
        for (int y = inFrame.top(); y <= inFrame.bottom(); ++y)
            for (int x = inFrame.left(); x <= inFrame.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 60)
                    ++dark;
        // More than a twentieth of the cell must be dark: a cell of 100 x 100 pixels needs over
        // 500 dark ones. Blank or very faint icons fail.
        EXPECT_GT(dark, r.width() * r.height() / 20) << i;
        ++drawn;
    }
    // Guards against a loop that skipped its items and so checked nothing.
    EXPECT_GE(drawn, 3);
}

TEST(PresetsBrowser, SecondFrameSharesPackagesAndRendersNothing)
{
    // A package without previews: the first widget renders them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.prstx"));
    vPresetsPackage package = builtin::build(0);
    // The previews are cleared in memory and also left out by the false passed to writePackage, so
    // the file offers none to load.
    for (const TGraphicsBase& p : package->children())
        p->setPreview(TGraphicsBase());
    ASSERT_TRUE(writePackage(package, path, false));

    PresetsFrame first;
    first.init(PresetsFrame::WizardMode);
    first.addPackage(path);
    // Raw addresses serve as identities here. The first frame stays alive to the end of the test,
    // so an address cannot be reused by a new object.
    QList<const GraphicsData*> previews;
    const vPresetsPackage shown = tabs(first).last()->package();
    for (const TGraphicsBase& p : shown->children()) {
        ASSERT_FALSE(p->preview().isNull());
        EXPECT_EQ(TPict(p->preview())->image().size(), QSize(256, 256));
        previews << p->preview().data();
    }
    // Gone from disk: a second read would fail.
    ASSERT_TRUE(QFile::remove(path));

    BoxCloser boxes;
    PresetsFrame second;
    second.init(PresetsFrame::EditMode);
    second.addPackage(path);
    // The file is gone by now, so the absence of a warning shows that the package came from
    // memory.
    EXPECT_EQ(boxes.count, 0);
    const QList<PresetsWidget*> a = tabs(first);
    const QList<PresetsWidget*> b = tabs(second);
    ASSERT_EQ(a.size(), b.size());
    for (int t = 0; t < a.size(); ++t)
        EXPECT_EQ(a[t]->package().data(), b[t]->package().data());
    QList<const GraphicsData*> again;
    for (const TGraphicsBase& p : b.last()->package()->children())
        again << p->preview().data();
    // The same preview objects in the same order: a second rendering would have put new ones in
    // their place.
    EXPECT_EQ(again, previews);
}

TEST(PresetsBrowser, ClicksPerMode)
{
    // The counts are running totals, not per step. In the popup and wizard modes the first click
    // brings the total to 1 and the double click adds nothing; in the edit mode the click adds
    // nothing and the double click brings it to 1.
    struct Case {
        PresetsFrame::Mode mode;
        int afterClick;
        int afterDoubleClick;
        bool visibleAfter;
    };
    const QList<Case> cases = {
        {PresetsFrame::PopupMode, 1, 1, true},
        {PresetsFrame::WizardMode, 1, 1, true},
        {PresetsFrame::EditMode, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        PresetsFrame frame;
        frame.init(c.mode);
        showFrame(frame);
        QSignalSpy chosen(&frame, &PresetsFrame::presetSelected);
        // In the edit mode the dialog opens before the preset is forwarded.
        PropertiesAnswer answer;
        QList<int> chosenWhenShown;
        answer.onShow = [&] { chosenWhenShown << chosen.count(); };
        QListWidget* list = listOf(tabs(frame).first());
        const QString caption = list->item(2)->text();
        clickItem(list, 2);
        EXPECT_EQ(chosen.count(), c.afterClick);
        if (c.mode == PresetsFrame::PopupMode) {
            EXPECT_FALSE(frame.isVisible());
            // The choice has hidden the popup, so it is shown again before the double click can
            // reach the list.
            showFrame(frame);
        }
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualItemRect(list->item(2)).center());
        EXPECT_EQ(chosen.count(), c.afterDoubleClick);
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(chosen.first().first().value<vPresetTemplate>()->caption(), caption);
        // Comparing addresses shows that the signal hands over the package's own preset and not a
        // copy with the same caption.
        EXPECT_EQ(chosen.first().first().value<vPresetTemplate>().data(),
                  tabs(frame).first()->package()->children()[2].data());
        EXPECT_EQ(frame.isVisible(), c.visibleAfter);
        // One entry of 0 means the dialog opened once, before the signal; an empty list means it
        // did not open at all.
        EXPECT_EQ(chosenWhenShown, c.mode == PresetsFrame::EditMode ? QList<int>{0} : QList<int>{});
    }
}

TEST(PresetsBrowser, EditModeRenamesThroughTheDialogAndWritesThePackage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edit.prstx"));
    vPresetsPackage package = vPresetsPackage::createInstance();
    package->setCaption(QStringLiteral("Edit"));
    package->add(builtin::build(3)->children().first());
    ASSERT_TRUE(writePackage(package, path));

    PresetsFrame frame;
    frame.init(PresetsFrame::EditMode);
    frame.addPackage(path);
    showFrame(frame);
    auto* tabWidget = frame.findChild<QTabWidget*>(QStringLiteral("presetsTab"));
    // The built-in packages take tabs 0 to 3, so the added one is at 4. It must be the current tab
    // for its list to be on screen and receive the clicks.
    tabWidget->setCurrentIndex(4);
    QListWidget* list = listOf(tabs(frame).last());
    QSignalSpy chosen(&frame, &PresetsFrame::presetSelected);
    PropertiesAnswer answer(QStringLiteral("Edited"));
    // A user's double click: a click, then the second press.
    clickItem(list, 0);
    EXPECT_EQ(chosen.count(), 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(answer.shown, 1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().value<vPresetTemplate>()->caption(), QStringLiteral("Edited"));
    // Read back from disk, so a rename that changed only the package in memory would fail here.
    EXPECT_EQ(readPackage(path)->children().first()->caption(), QStringLiteral("Edited"));
    EXPECT_EQ(listOf(tabs(frame).last())->item(0)->text(), QStringLiteral("Edited"));
}

TEST(PresetsBrowser, EscapePerMode)
{
    struct Case {
        PresetsFrame::Mode mode;
        bool closes;
    };
    for (const Case& c : {Case{PresetsFrame::PopupMode, true}, Case{PresetsFrame::EditMode, false},
                          Case{PresetsFrame::WizardMode, true}}) {
        SCOPED_TRACE(int(c.mode));
        PresetsFrame frame;
        frame.init(c.mode);
        showFrame(frame);
        QSignalSpy canceled(&frame, &PresetsFrame::presetCanceled);
        // A control: releasing some other key must leave the frame open, so the closing below is
        // due to Escape.
        QTest::keyRelease(&frame, Qt::Key_A);
        EXPECT_TRUE(frame.isVisible());
        QTest::keyRelease(&frame, Qt::Key_Escape);
        EXPECT_EQ(frame.isVisible(), !c.closes);
        EXPECT_EQ(canceled.count(), c.closes ? 1 : 0);
    }
}

TEST(PresetsBrowser, IconSizeFollowsTheHub)
{
    PresetsFrame frame;
    frame.init(PresetsFrame::WizardMode);
    showFrame(frame);
    // The sizes are read straight after the emit with no event processing between, so the widgets
    // have to react within the signal call.
    emit vEnvironment::instance()->iconSizeChanged(64);
    for (PresetsWidget* widget : tabs(frame)) {
        QListWidget* list = listOf(widget);
        EXPECT_EQ(list->iconSize(), QSize(64, 64));
        // The cell is as wide as the icon and 30 pixels taller, 64 + 30 = 94, which leaves room
        // for the caption.
        EXPECT_EQ(list->gridSize(), QSize(64, 94));
    }
    // Laid out on the new grid: neighbours 64 pixels apart.
    QListWidget* list = listOf(tabs(frame).first());
    // A list view may postpone its layout after a size change; this does it now, so the rectangles
    // below belong to the new grid.
    list->doItemsLayout();
    EXPECT_EQ(list->visualItemRect(list->item(1)).left() - list->visualItemRect(list->item(0)).left(), 64);
    // Leaves listeners of the shared hub at 90 instead of 64 when the test ends.
    emit vEnvironment::instance()->iconSizeChanged(90);
}

TEST(PresetsBrowser, TabLabelsShareTheWidth)
{
    struct Case {
        int width;
        int label;
    };
    // A label gets a quarter of the width in whole pixels, but at least 78, less 28. So 402 gives
    // 100 - 28 = 72 and 600 gives 150 - 28 = 122, while 311 gives 77 and 200 gives 50, both raised
    // to 78, for a label of 50.
    for (const Case& c : {Case{402, 402 / 4 - 28}, Case{311, 78 - 28}, Case{200, 78 - 28}, Case{600, 600 / 4 - 28}}) {
        SCOPED_TRACE(c.width);
        PresetsFrame frame;
        frame.init(PresetsFrame::WizardMode);
        showFrame(frame, c.width);
        EXPECT_EQ(tabLabelWidths(frame), QList<int>({c.label, c.label, c.label, c.label}));
    }
    // Without init() the frame has no tabs to share the width, and the tab bar's minimum takes the
    // full 300.
    PresetsFrame empty;
    showFrame(empty, 300);
    EXPECT_EQ(empty.findChild<QTabWidget*>()->tabBar()->minimumWidth(), 300);
}

TEST(PresetsBrowser, ChangedPresetIsWrittenOnceAndResourcesNever)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.prstx"));
    vPresetsPackage package = vPresetsPackage::createInstance();
    package->setCaption(QStringLiteral("Mine"));
    package->add(builtin::build(3)->children().first());
    ASSERT_TRUE(writePackage(package, path));

    PresetsFrame frame;
    // No init() here, so the added package is the only tab and first() finds it. The frame and the
    // separate widget below then both show this package.
    frame.addPackage(path);
    PresetsWidget other;
    ASSERT_TRUE(other.loadPackage(path));
    const vPresetTemplate preset(other.package()->children().first());
    // Changes the preset in memory; the file and the lists are checked after presetChanged
    // announces it.
    preset->setCaption(QStringLiteral("Renamed"));

    // Written: the file holds the new caption, and both lists show it.
    BoxCloser boxes;
    emit vEnvironment::instance()->presetChanged(preset);
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(readPackage(path)->children().first()->caption(), QStringLiteral("Renamed"));
    EXPECT_EQ(listOf(&other)->item(0)->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(listOf(tabs(frame).first())->item(0)->text(), QStringLiteral("Renamed"));

    // A write that fails is told to the user once, not once per widget.
    ASSERT_TRUE(dir.remove());
    emit vEnvironment::instance()->presetChanged(preset);
    EXPECT_EQ(boxes.count, 1);
    EXPECT_TRUE(boxes.texts.value(0).contains(path));

    // A built-in package is never written, so nothing can fail.
    PresetsFrame builtIn;
    builtIn.init(PresetsFrame::WizardMode);
    const vPresetTemplate lines(tabs(builtIn).first()->package()->children().first());
    emit vEnvironment::instance()->presetChanged(lines);
    // Still the one box from the failed write above, as the count runs on through the test.
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(listOf(tabs(builtIn).first())->count(), 9);
}

TEST(PresetsBrowser, UnreadablePackageWarnsAndKeepsAnEmptyTab)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.prstx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both elements are left open, so the text is not well-formed XML and the read fails.
    file.write("<Presets><Objects>");
    // Closing flushes the text to disk before the frame reads it.
    file.close();
    BoxCloser boxes;
    PresetsFrame frame;
    frame.addPackage(path);
    EXPECT_EQ(boxes.count, 1);
    // value(0) gives an empty string when no box was seen, so a missing warning fails the
    // comparison instead of stopping the run.
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Can't open presets file: %1").arg(path));
    EXPECT_EQ(tabLabels(frame), QStringList{QStringLiteral("Form")});
    EXPECT_EQ(listOf(tabs(frame).first())->count(), 0);
    PresetsWidget widget;
    EXPECT_FALSE(widget.loadPackage(path));
    // The second box comes from loadPackage() on a widget without a frame, so the widget itself
    // warns as well as returning false.
    EXPECT_EQ(boxes.count, 2);
}

} // namespace

