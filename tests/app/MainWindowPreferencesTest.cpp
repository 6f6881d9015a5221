// The preferences opened from the window's menu: after OK the parts of the
// window that read the settings follow them.

#include "MainWindowTestSupport.h"

#include "dialogs/ColorPickerPopup.h"
#include "dialogs/DlgPreferences.h"
#include "dialogs/PrefEditor.h"
#include "dialogs/QtColorPicker.h"
#include "panels/vDataProvider.h"
#include "view/vGLWidget.h"
#include "support/ViewFramebuffer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace windowtest;

class Preferences : public MainWindowTest
{
};

// Runs `act` on the preferences dialog once it shows.
void onPreferences(std::function<void(DlgPreferences*)> act, int attempts = 6000)
{
    QTimer::singleShot(10, [act, attempts] {
        auto* dialog = qobject_cast<DlgPreferences*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) {
            if (attempts > 0)
                onPreferences(act, attempts - 1);
            return;
        }
        act(dialog);
    });
}

void typeInto(QDoubleSpinBox* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Opens a colour button's popup with a click and picks with the keys.
void pickWithKeys(QtColorPicker* picker, const QList<Qt::Key>& keys)
{
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(waitFor([picker] {
        return picker->popup()->isVisible() && QApplication::focusWidget()
            && QApplication::focusWidget()->parentWidget() == picker->popup();
    }));
    for (Qt::Key key : keys)
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([picker] { return !picker->popup()->isVisible(); }));
}

int pixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return n;
}

TEST_F(Preferences, ReadersFollowWhatOkStored)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    const QColor page(QStringLiteral("#ebebeb"));
    const QStringList maskActions = {"actionMask_Painter", "actionLasso_mask_tool", "actionVectorMask"};
    for (const QString& name : maskActions)
        EXPECT_FALSE(action(name.toLatin1().constData())->isVisible()) << name.toStdString();
    EXPECT_LT(pixelsOf(window->view()->grabFramebuffer(), page.rgb()), 100);

    bool done = false;
    std::shared_ptr<Answered> warning;
    onPreferences([&](DlgPreferences* dialog) {
        pickWithKeys(dialog->findChild<QtColorPicker*>(QStringLiteral("backgroundColor")), {Qt::Key_Right});
        warning = answerNextBox(QMessageBox::Ok);
        auto* raster = dialog->findChild<QCheckBox*>(QStringLiteral("rasterMask"));
        QTest::mouseClick(raster, Qt::LeftButton, Qt::NoModifier, QPoint(20, raster->height() / 2));
        ASSERT_TRUE(waitFor([&] { return warning->seen; }));

        QTreeWidget* list = dialog->pageList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->topLevelItem(1)).center());
        ASSERT_TRUE(waitFor([dialog] { return dialog->editorPage()->isVisible(); }));
        typeInto(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("intervalMin")), QStringLiteral("0.5"));
        typeInto(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("intervalMax")), QStringLiteral("3"));
        typeInto(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("maxTerminalEdit")), QStringLiteral("20"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")), Qt::LeftButton);
        done = true;
    });
    action("actionPreferences")->trigger();
    ASSERT_TRUE(done);

    vDataProvider provider;
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::IntervalMinValue), 0.5);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::IntervalMaxValue), 3.0);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::TerminalNodesMax), 20.0);
    for (const QString& name : maskActions)
        EXPECT_TRUE(action(name.toLatin1().constData())->isVisible()) << name.toStdString();
    EXPECT_EQ(window->view()->background.pageColor(), page);
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    EXPECT_GT(pixelsOf(testsupport::viewFramebuffer(*window->view()), page.rgb()), 1000);
}

} // namespace
