// The bridge as the panels meet it: the QML modules, the panel table, the
// template kinds a page offers, and the bridge's own providers.

#include "PanelTestSupport.h"

#include "plugins/PluginTestSupport.h"

#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>

using namespace paneltest;

namespace {

// The ten built-in kinds, 0x1001101 to 0x100110a, in decimal.
QString builtInKinds()
{
    // Both ends of the range count, so the string runs from "16781569" to "16781578", ten codes
    // with nine commas and none trailing.
    QStringList codes;
    for (unsigned int type = 0x1001101u; type <= 0x100110au; ++type)
        codes << QString::number(type);
    return codes.join(QLatin1Char(','));
}

} // namespace

TEST_F(PanelScene, ModulesImportAndThePanelTableFollowsThePanelOrder)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    EXPECT_EQ(call("panelsCount").toInt(), 8);

    struct Row
    {
        int index;
        int code;
        const char* title;
        const char* state;
    };
    // Rows -1 and 8 lie just outside the valid 0 to 7: the control id is then 0 and the provider
    // null, which panelRow() in the scene turns into the text "null". The codes don't rise with
    // the index: 0x2050000 sits at index 2, before 0x2030000 at index 4.
    const Row rows[] = {
        {-1, 0, "null", "null"},
        {0, 0x2010000, "INTERVAL", "CONTINUITY"},
        {1, 0x2020000, "THICKNESS", "THICKNESS"},
        {2, 0x2050000, "DASHES", "DASHES"},
        {3, 0x2060000, "EMBOSS", "BASRELIEF"},
        {4, 0x2030000, "STYLE", "STYLE"},
        {5, 0x2080000, "MASK", "MASK"},
        {6, 0x2040000, "COLOR", "COLOR"},
        {7, 0x2070000, "PROPERTIES", "PROPERTIES"},
        {8, 0, "null", "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        const QVariantList got = call("panelRow", {row.index}).toList();
        // Asserted, not expected, because at() on a shorter list would abort the test program.
        ASSERT_EQ(got.size(), 3);
        EXPECT_EQ(got.at(0).toInt(), row.code);
        EXPECT_EQ(got.at(1).toString(), QString::fromLatin1(row.title));
        EXPECT_EQ(got.at(2).toString(), QString::fromLatin1(row.state));
    }

    // The enumerations reach QML with their values.
    const QVariantList values = call("enumValues").toList();
    // Same order as the array that enumValues() returns in the scene; a change to one needs the
    // same change in the other.
    const QVariantList expected = {0x2080000, 0x2090000, 0x1001103, 0x1301001f, 2, 3};
    ASSERT_EQ(values.size(), expected.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(values.at(i).toLongLong(), expected.at(i).toLongLong()) << i;
}

TEST_F(PanelScene, ASecondBridgeRegistersNothingAgainAndHasItsOwnProviders)
{
    // The fixture has already made one bridge, so the three types must be known by now. A negative
    // id means an unregistered type, and comparing two of those later would prove nothing.
    const int serverType = qmlTypeId("com.orvane.DataServer", 1, 0, "DataServer");
    const int itemType = qmlTypeId("com.orvane.ModelItem", 1, 0, "ModelItem");
    const int providerType = qmlTypeId("com.orvane.DataProvider", 1, 0, "DataProvider");
    ASSERT_GE(serverType, 0);
    ASSERT_GE(itemType, 0);
    ASSERT_GE(providerType, 0);

    vDataServer second(&view);
    EXPECT_EQ(qmlTypeId("com.orvane.DataServer", 1, 0, "DataServer"), serverType);
    EXPECT_EQ(qmlTypeId("com.orvane.ModelItem", 1, 0, "ModelItem"), itemType);
    EXPECT_EQ(qmlTypeId("com.orvane.DataProvider", 1, 0, "DataProvider"), providerType);
    // Collects the second bridge's providers; a provider handed out for two indexes would leave
    // fewer than eight entries.
    QSet<vDataProvider*> seen;
    for (int index = 0; index < 8; ++index) {
        vDataProvider* mine = bridge->getDataProvider(index);
        vDataProvider* its = second.getDataProvider(index);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(its, nullptr);
        EXPECT_NE(mine, its);
        // As a child of its own bridge, a provider is destroyed together with it.
        EXPECT_EQ(its->parent(), &second);
        EXPECT_EQ(its->getControlId(), second.getControlId(index));
        seen.insert(its);
    }
    EXPECT_EQ(seen.size(), 8);
}

TEST_F(PanelScene, TheKindsOfAPageAreTheBuiltInOnesThenTheLoadedPlugins)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    // The kinds are fixed when a provider is made; the sample plug-ins are
    // loaded into the process-wide host only below.
    if (vPluginsManager::instance()->templateTypes().isEmpty()) {
        EXPECT_EQ(call("templatesStr", {PropertiesPage}).toString(), builtInKinds());
    }

    ASSERT_TRUE(plugintest::samplePluginsDir().exists());
    plugintest::loadedHost();
    ASSERT_TRUE(vPluginsManager::instance()->templateTypes().contains(plugintest::TemplateType));
    // Made directly, without a bridge, and after the loading, so its list must include the plug-in
    // kinds.
    vDataProvider later(PropertiesPage);
    // The host's own table of kinds, after the built-in ones.
    QString expected = builtInKinds();
    for (unsigned int type : vPluginsManager::instance()->templateTypes())
        expected += QLatin1Char(',') + QString::number(type);
    EXPECT_EQ(later.getTemplatesStr(), expected);
    if (vPluginsManager::instance()->templateTypes().size() == 1) {
        EXPECT_TRUE(later.getTemplatesStr().endsWith(QLatin1Char(',') + QString::number(plugintest::TemplateType)));
    }
}

TEST_F(PanelScene, LimitsComeFromTheSettingsAndPagesCountWholePages)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    // An arbitrary key: the limits expected below come from the settings alone.
    const QVariant anyKey(qlonglong(12345));
    EXPECT_DOUBLE_EQ(read(ThicknessPage, "d", anyKey, IntervalMinValue).toDouble(), 0.1);
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before the next read.
    QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("intervalMin"), QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(read(ThicknessPage, "d", anyKey, IntervalMinValue).toDouble(), 0.5);
    // Text that is no number reads as 0.0, not as the 0.1 seen before anything was stored.
    QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("intervalMin"), QStringLiteral("much"));
    EXPECT_DOUBLE_EQ(read(ThicknessPage, "d", anyKey, IntervalMinValue).toDouble(), 0.0);

    // Five keys at two a page make two whole pages; no page size, no pages.
    QMultiMap<qlonglong, TGraphicsBase> five;
    // Keys 100 to 104 reuse the three templates as 0, 1, 2, 0, 1, so pages are counted by keys and
    // not by distinct objects.
    for (int k = 0; k < 5; ++k)
        five.insert(100 + k, templates.at(k % 3));
    provider(ThicknessPage)->setData(five);
    EXPECT_EQ(call("pagesCount", {ThicknessPage, 2}).toInt(), 5 / 2);
    EXPECT_EQ(call("pagesCount", {ThicknessPage, 5}).toInt(), 1);
    // A page size of zero must give 0 and never reach a division.
    EXPECT_EQ(call("pagesCount", {ThicknessPage, 0}).toInt(), 0);
}
