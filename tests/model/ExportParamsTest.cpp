/*
 * Checks which values an export parameter object takes from its arguments, which are defaults and
 * which it reads from the settings store while it is built. The fixture sends the store to a
 * temporary folder before a test and sets the path back afterwards, because that path applies to
 * the whole process. Tests store a key first and construct the object after it, since existing
 * objects and their copies keep the numbers they were built with.
 */
#include "model/ExportParams.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Points the settings store at a private folder so that no test sees or changes
// the user's own configuration.
class ExportParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        // Both formats are redirected, so the store lands in the temporary folder whichever of the
        // two a settings object uses.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir.path());
    }

    void TearDown() override
    {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home);
    }

    static void store(const char* key, const QVariant& value)
    {
        QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        settings.setValue(QString::fromLatin1(key), value);
        // Writes the value out at once, so that a settings object opened afterwards finds it.
        settings.sync();
    }

    static ExportParams make(ExportFileFormat format = ExportEPS)
    {
        return ExportParams(format, true, 300, QRectF(1, 2, 30, 40), QImage::Format_ARGB32, Qt::white);
    }

private:
    QTemporaryDir _dir;
};

TEST_F(ExportParamsTest, ConstructorFillsArgumentsAndDefaults)
{
    const ExportParams p(ExportPNG, false, 150, QRectF(5, 6, 7, 8), QImage::Format_RGB32, QColor(10, 20, 30));
    EXPECT_EQ(p.format, ExportPNG);
    EXPECT_FALSE(p.optimization);
    EXPECT_TRUE(p.antialiasing);
    EXPECT_EQ(p.resolution, 150);
    EXPECT_EQ(p.area, QRectF(5, 6, 7, 8));
    EXPECT_EQ(p.imageFormat, QImage::Format_RGB32);
    // This test stores nothing in its private folder, so these two are the fallbacks for missing
    // keys.
    EXPECT_DOUBLE_EQ(p.reduceDetails, 1.0);
    EXPECT_DOUBLE_EQ(p.reduceError, 0.001);
    EXPECT_TRUE(p.transform.isIdentity());
    EXPECT_EQ(p.templateIndex, -1);
    EXPECT_EQ(p.strokesMode, 0);
    EXPECT_EQ(p.linesOnMm, 1);
    EXPECT_EQ(p.zigzagOnMm, 1);
    EXPECT_EQ(p.background, QColor(10, 20, 30));
    EXPECT_EQ(p.scaleX, 1.0);
    EXPECT_EQ(p.scaleY, 1.0);
    EXPECT_EQ(p.factor, 1.0);

    // The format numbers are stored and exchanged as plain integers.
    const int numbers[] = {ExportPDF, ExportAI, ExportEPS, ExportSVG, ExportJPG, ExportPNG, ExportOther};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(numbers[i], i);
    EXPECT_EQ(sizeof(ExportFileFormat), 4u);
}

TEST_F(ExportParamsTest, ReductionSettingsAreReadAtConstruction)
{
    const ExportParams before = make();
    store("export_reduce_error", QStringLiteral("0.01"));
    store("export_reduce_details", 2.5);
    const ExportParams after = make();
    EXPECT_DOUBLE_EQ(after.reduceError, 0.01);
    EXPECT_DOUBLE_EQ(after.reduceDetails, 2.5);
    EXPECT_DOUBLE_EQ(make(ExportAI).reduceError, 0.01);
    EXPECT_DOUBLE_EQ(before.reduceError, 0.001);
    EXPECT_DOUBLE_EQ(before.reduceDetails, 1.0);

    ExportParams copy = after;
    store("export_reduce_error", QStringLiteral("0.5"));
    // The store holds 0.5 by now, but the copy carries 0.01 over from its source instead of
    // reading again.
    EXPECT_DOUBLE_EQ(copy.reduceError, 0.01);
    copy.templateIndex = 3;
    EXPECT_EQ(after.templateIndex, -1);
}

TEST_F(ExportParamsTest, StoredValuesThatAreNoNumbersReadAsZero)
{
    // Qt's text conversion accepts nan and inf, so a successful conversion alone does not make a
    // value usable. The expected result is 0, not the 0.001 and 1.0 that stand in for missing
    // keys.
    for (const char* bad : {"abc", "", "nan", "inf", "-inf"}) {
        store("export_reduce_error", QString::fromLatin1(bad));
        store("export_reduce_details", QString::fromLatin1(bad));
        const ExportParams p = make();
        EXPECT_EQ(p.reduceError, 0.0) << bad;
        EXPECT_EQ(p.reduceDetails, 0.0) << bad;
    }
}

} // namespace
