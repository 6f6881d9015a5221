// The project parameters page driven as a person uses it: values typed into
// its fields, the Image and Page buttons and the Resample box clicked, and
// what it reports to its owner.

#include "library/ProjectParams.h"
#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// What the page told its owner, in order: a plain notice, or a record.
struct Heard
{
    bool withRecord;
    ZevuroDiziziProjectData record;
};

class Params : public ::testing::Test
{
protected:
    void SetUp() override { open(); }

    void open()
    {
        heard.clear();
        page.reset(new ProjectParams);
        QObject::connect(page.get(), QOverload<>::of(&ProjectParams::parametersChanged),
                         [this] { heard.push_back({false, ZevuroDiziziProjectData()}); });
        QObject::connect(page.get(), QOverload<ZevuroDiziziProjectData&>::of(&ProjectParams::parametersChanged),
                         [this](ZevuroDiziziProjectData& record) { heard.push_back({true, record}); });
        ASSERT_TRUE(testsupport::showAndWait(*page));
    }

    // Types into a field as a person does: the field takes the keyboard,
    // its number is selected, the text typed and Enter pressed.
    void type(QAbstractSpinBox* edit, const QString& text, bool enter = true)
    {
        ASSERT_TRUE(testsupport::focusAndWait(*edit));
        // Taking the keyboard may finish another field's edit.
        heard.clear();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Enter);
    }

    double width() const { return page->widthEdit->value(); }
    double height() const { return page->heightEdit->value(); }
    int dpi() const { return page->resolutionDPI->value(); }

    std::unique_ptr<ProjectParams> page;
    std::vector<Heard> heard;
};

// A field of two decimals shows a value rounded so.
double shown(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

TEST_F(Params, AFreshPageHandsOutItsFieldsAndLeavesTheRestOfTheRecord)
{
    ZevuroDiziziProjectData record;
    record.interval = 7.5;
    record.blur = 3;
    page->fillData(&record);
    EXPECT_DOUBLE_EQ(record.size.width(), 85.6);
    EXPECT_DOUBLE_EQ(record.size.height(), 53.98);
    EXPECT_EQ(record.dpi, 300);
    EXPECT_FALSE(record.pageDocument);
    EXPECT_DOUBLE_EQ(record.interval, 7.5);
    EXPECT_EQ(record.blur, 3);

    EXPECT_TRUE(page->buttonImageDoc->isChecked());
    EXPECT_TRUE(page->resample->isChecked());
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(page->resolutionDPI->suffix(), QStringLiteral(" dpi"));
    EXPECT_EQ(page->widthEdit->suffix(), QStringLiteral(" mm"));
}

// Before the owner hands over a base, a resampled edit starts from what the
// fields show: the number of pixels of 85.6 x 53.98 mm at 300 dpi stays.
TEST_F(Params, AnEditBeforeAnyBaseResamplesFromTheFields)
{
    type(page->resolutionDPI, QStringLiteral("600"));
    EXPECT_DOUBLE_EQ(width(), shown(85.6 * 300 / 600));
    EXPECT_DOUBLE_EQ(height(), shown(53.98 * 300 / 600));
    EXPECT_EQ(dpi(), 600);
}

// From a base of 150 x 100 mm at 300 dpi, proportional, with Image and
// Resample on: size and resolution trade so that the pixels stay.
TEST_F(Params, SizeAndResolutionTradeAgainstEachOther)
{
    const double baseW = 150.0, baseH = 100.0;
    const int baseDpi = 300;
    struct Case
    {
        const char* name;
        enum { Width, Height, Resolution } field;
        // Typed key by key, or set in one step (as the arrows or the owner do).
        bool typed;
        double value;
    };
    const Case cases[] = {
        {"resolution 600 typed", Case::Resolution, true, 600},
        {"width 300 typed", Case::Width, true, 300},
        {"height 50 typed", Case::Height, true, 50},
        {"width 1000 in one step", Case::Width, false, 1000},
        {"height 20 in one step", Case::Height, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        page->setData(QSizeF(baseW, baseH), baseDpi, true);
        ASSERT_DOUBLE_EQ(width(), baseW);
        ASSERT_DOUBLE_EQ(height(), baseH);
        ASSERT_EQ(dpi(), baseDpi);

        double w = baseW, h = baseH;
        int r = baseDpi;
        if (c.field == Case::Resolution) {
            r = int(c.value);
            w = baseW * baseDpi / r;
            h = baseH * baseDpi / r;
        } else {
            const bool across = c.field == Case::Width;
            const double side = c.value;
            (across ? w : h) = side;
            (across ? h : w) = across ? side * baseH / baseW : side * baseW / baseH;
            const double resampled = baseDpi * (across ? baseW : baseH) / side;
            // Under 72 dpi the resolution keeps its value.
            if (resampled >= 72)
                r = int(resampled);
        }
        QAbstractSpinBox* edit = c.field == Case::Resolution
                                     ? static_cast<QAbstractSpinBox*>(page->resolutionDPI)
                                     : c.field == Case::Width ? static_cast<QAbstractSpinBox*>(page->widthEdit)
                                                              : page->heightEdit;
        if (c.typed) {
            type(edit, QString::number(c.value));
        } else if (c.field == Case::Width) {
            page->widthEdit->setValue(c.value);
        } else {
            page->heightEdit->setValue(c.value);
        }
        EXPECT_DOUBLE_EQ(width(), shown(w));
        EXPECT_DOUBLE_EQ(height(), shown(h));
        EXPECT_EQ(dpi(), r);
    }
    // The table's own figures, as a check on the rule written above.
    EXPECT_EQ(int(300 * 150.0 / 300), 150);
    EXPECT_DOUBLE_EQ(shown(1000 * 100.0 / 150), 666.67);
}

// Without Resample the resolution is its own; checking the box makes what
// the fields show the new base.
TEST_F(Params, CheckingResampleTakesTheShownValuesAsTheBase)
{
    page->setData(QSizeF(150, 100), 300, true);
    QTest::mouseClick(page->resample, Qt::LeftButton);
    ASSERT_FALSE(page->resample->isChecked());
    type(page->resolutionDPI, QStringLiteral("600"));
    EXPECT_DOUBLE_EQ(width(), 150.0);
    EXPECT_DOUBLE_EQ(height(), 100.0);

    QTest::mouseClick(page->resample, Qt::LeftButton);
    ASSERT_TRUE(page->resample->isChecked());
    EXPECT_EQ(page->baseResolution, 600.0);
    EXPECT_EQ(page->baseSize, QSizeF(150, 100));
    type(page->resolutionDPI, QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(width(), 150.0 * 600 / 300);
    EXPECT_DOUBLE_EQ(height(), 100.0 * 600 / 300);

    // Unchecking changes no base.
    QTest::mouseClick(page->resample, Qt::LeftButton);
    EXPECT_EQ(page->baseResolution, 600.0);
}

// A base with a side under a millimetre (a tiny picture's whole
// millimetres) or no resolution gives no proportion or no ratio: the edits
// keep the other field as it is and never divide by zero.
TEST_F(Params, ABaseWithoutAreaOrResolutionDividesByNothing)
{
    struct Case
    {
        const char* name;
        QSizeF base;
        int dpi;
    };
    const Case cases[] = {
        {"zero by zero", QSizeF(0, 0), 300},
        {"zero wide", QSizeF(0, 40), 300},
        {"zero high", QSizeF(40, 0), 300},
        {"no resolution", QSizeF(40, 20), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        page->setData(c.base, c.dpi, true);
        const bool area = c.base.width() > 0 && c.base.height() > 0;
        for (bool across : {true, false}) {
            SCOPED_TRACE(across ? "width typed" : "height typed");
            const double typed = 20.0;
            const double other = across ? height() : width();
            const int before = dpi();
            type(across ? static_cast<QAbstractSpinBox*>(page->widthEdit) : page->heightEdit,
                 QString::number(typed));
            double expectedOther = other;
            if (area)
                expectedOther = across ? typed * c.base.height() / c.base.width()
                                       : typed * c.base.width() / c.base.height();
            const double resampled = c.dpi * (across ? c.base.width() : c.base.height()) / typed;
            const int expectedDpi = resampled >= 72 ? int(resampled) : before;
            EXPECT_DOUBLE_EQ(across ? width() : height(), typed);
            EXPECT_DOUBLE_EQ(across ? height() : width(), shown(expectedOther));
            EXPECT_EQ(dpi(), expectedDpi);
        }
        type(page->resolutionDPI, QStringLiteral("600"));
        for (double side : {width(), height()}) {
            EXPECT_TRUE(std::isfinite(side));
            EXPECT_GE(side, 1.0);
            EXPECT_LE(side, 9999.0);
        }
    }
}

// A page reports every step of an edit, and the finished edit again; the
// Page button itself only says that something changed.
TEST_F(Params, APageReportsEveryStepWithItsPageFlag)
{
    QTest::mouseClick(page->buttonPageDoc, Qt::LeftButton);
    ASSERT_TRUE(page->buttonPageDoc->isChecked());
    EXPECT_FALSE(page->buttonImageDoc->isChecked());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].withRecord);
    EXPECT_FALSE(page->resolutionDPI->isEnabled());
    EXPECT_FALSE(page->resample->isEnabled());
    EXPECT_FALSE(page->labelResolution->isEnabled());
    EXPECT_TRUE(page->widthEdit->isEnabled());

    type(page->widthEdit, QStringLiteral("120"), false);
    const double steps[] = {1, 12, 120};
    ASSERT_EQ(heard.size(), 2 * std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(heard[2 * i].withRecord);
        ASSERT_TRUE(heard[2 * i + 1].withRecord);
        EXPECT_TRUE(heard[2 * i + 1].record.pageDocument);
        EXPECT_DOUBLE_EQ(heard[2 * i + 1].record.size.width(), steps[i]);
        // A page keeps no proportion.
        EXPECT_DOUBLE_EQ(heard[2 * i + 1].record.size.height(), 53.98);
        EXPECT_EQ(heard[2 * i + 1].record.dpi, 300);
    }
    heard.clear();
    QTest::keyClick(page->widthEdit, Qt::Key_Enter);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_FALSE(heard[0].withRecord);
    EXPECT_TRUE(heard[1].withRecord);
    EXPECT_DOUBLE_EQ(heard[1].record.size.width(), 120.0);
    EXPECT_TRUE(heard[1].record.pageDocument);

    // Handing over a base reports the width and the height, each that changed.
    heard.clear();
    page->setData(QSizeF(120, 70), 300, false);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_DOUBLE_EQ(heard[1].record.size.height(), 70.0);

    // Back to Image: the resolution returns, and a picture reports only
    // finished edits.
    QTest::mouseClick(page->buttonImageDoc, Qt::LeftButton);
    EXPECT_TRUE(page->resolutionDPI->isEnabled());
    EXPECT_TRUE(page->resample->isEnabled());
    type(page->widthEdit, QStringLiteral("90"));
    ASSERT_GE(heard.size(), 2u);
    EXPECT_TRUE(heard[1].withRecord);
    EXPECT_FALSE(heard[1].record.pageDocument);
    EXPECT_DOUBLE_EQ(heard[1].record.size.width(), 90.0);
}

TEST_F(Params, TheResolutionFieldsFollowTheDocumentKind)
{
    struct Case
    {
        bool page;
        bool enabled;
        bool resolutionEnabled;
    };
    const Case cases[] = {{false, true, true}, {false, false, false}, {true, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " enabled " << c.enabled);
        open();
        QTest::mouseClick(c.page ? page->buttonPageDoc : page->buttonImageDoc, Qt::LeftButton);
        page->setEnabledImageProps(c.enabled);
        EXPECT_EQ(page->widthEdit->isEnabled(), c.enabled);
        EXPECT_EQ(page->heightEdit->isEnabled(), c.enabled);
        EXPECT_EQ(page->labelWidth->isEnabled(), c.enabled);
        EXPECT_EQ(page->resolutionDPI->isEnabled(), c.resolutionEnabled);
        EXPECT_EQ(page->resample->isEnabled(), c.resolutionEnabled);
    }
    // Resample's switch sets its check, not whether it can be used.
    page->setResampleEnbl(false);
    EXPECT_FALSE(page->resample->isChecked());
    page->setResampleEnbl(true);
    EXPECT_TRUE(page->resample->isChecked());
}
