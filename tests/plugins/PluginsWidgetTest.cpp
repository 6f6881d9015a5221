/*
 * Checks the page that lists the loaded plug-ins. Each case builds the page from a folder path and
 * a list of file names, which is what its constructor takes; in the first they come from a host of
 * the test's own that has loaded the sample folder. The tree is then compared row by row with that
 * same list, one top-level item for a library and its additions grouped beneath it. The second
 * case gives it an empty folder and no names.
 */
#include "PluginTestSupport.h"

#include "plugins/PluginsWidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace plugintest;

namespace {

QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

} // namespace

TEST(PluginsWidget, ListsEachLoadedPluginWithWhatItAdds)
{
    vPluginsManager host;
    ASSERT_TRUE(host.loadPlugins(samplePluginsDir()));
    PluginsWidget page(host.pluginsDir().path(), host.pluginFileNames());
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Plugins"));
    EXPECT_EQ(page.folderLabel()->text(), QDir::toNativeSeparators(samplePluginsDir().path()));

    QTreeWidget* tree = page.treeWidget();
    // The loop below uses a row's number as an index into the host's list, so unequal counts have
    // to end the test here.
    ASSERT_EQ(tree->topLevelItemCount(), host.pluginFileNames().size());
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        const QString file = item->text(0);
        EXPECT_EQ(file, host.pluginFileNames().at(i));
        EXPECT_TRUE(item->isExpanded());
        EXPECT_TRUE(item->font(0).bold());
        // Rows are told apart by file name, so the order of loading does not matter. A name that
        // matches neither branch must be the bare sample, which adds nothing and so has no
        // children.
        if (file == libraryFile(QStringLiteral("quillion_sample_template"))) {
            ASSERT_EQ(childTexts(item), QStringList{QStringLiteral("Templates")});
            // The kind's name without its trailing dots.
            EXPECT_EQ(childTexts(item->child(0)), QStringList{QStringLiteral("SamplePaths")});
            EXPECT_FALSE(item->child(0)->icon(0).isNull());
        } else if (file == libraryFile(QStringLiteral("quillion_sample_rosette"))) {
            ASSERT_EQ(childTexts(item), QStringList{QStringLiteral("Forms")});
            EXPECT_EQ(childTexts(item->child(0)), QStringList{RosetteCaption});
        } else {
            EXPECT_EQ(file, libraryFile(QStringLiteral("quillion_sample_bare")));
            EXPECT_EQ(item->childCount(), 0);
        }
    }
}

TEST(PluginsWidget, WithNoPluginTheTreeIsEmptyAndTheFolderShown)
{
    QTemporaryDir empty;
    PluginsWidget page(empty.path(), QStringList());
    EXPECT_EQ(page.treeWidget()->topLevelItemCount(), 0);
    EXPECT_EQ(page.folderLabel()->text(), QDir::toNativeSeparators(empty.path()));
    EXPECT_TRUE(page.treeWidget()->isHeaderHidden());
    EXPECT_EQ(page.treeWidget()->selectionMode(), QAbstractItemView::NoSelection);
}
