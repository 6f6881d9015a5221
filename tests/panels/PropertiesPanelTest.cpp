// The Properties panel in a real window: its sections in the bridge's order,
// the parameter pages and the template chooser, driven by mouse events.

#include "PanelTestSupport.h"

#include "panels/vImageProvider.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace paneltest;

namespace {

struct PropertiesPanelWindow : PanelScene
{
    PropertiesPanelWindow()
    {
        engine.addImageProvider(QStringLiteral("previews"), new vImageProvider(bridge));
        engine.rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), 1);
        panel = std::make_unique<QQuickView>(&engine, nullptr);
        panel->setResizeMode(QQuickView::SizeRootObjectToView);
        panel->resize(220, 900);
        panel->setSource(QUrl(QStringLiteral("qrc:/qml/resources/qml/GroupPanel.qml")));
        panel->show();
        exposed = QTest::qWaitForWindowExposed(panel.get());
    }
    ~PropertiesPanelWindow() override { panel.reset(); }

    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
    {
        if (!item)
            return;
        if (item->objectName() == name)
            out << item;
        for (QQuickItem* child : item->childItems())
            collect(child, name, out);
    }
    QList<QQuickItem*> all(const QString& name) const
    {
        QList<QQuickItem*> out;
        collect(panel->contentItem(), name, out);
        return out;
    }
    QQuickItem* named(const QString& name) const
    {
        const QList<QQuickItem*> found = all(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The captions of the shown sections, top to bottom.
    QStringList captions() const
    {
        QList<QQuickItem*> items = all(QStringLiteral("sectionCaption"));
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QStringList out;
        for (QQuickItem* item : items) {
            if (item->isVisible() && item->parentItem()->height() > 0)
                out << item->property("text").toString();
        }
        return out;
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < stack()->count(); ++i)
            out << stack()->text(i);
        return out;
    }

    std::unique_ptr<QQuickView> panel;
    bool exposed = false;
};

} // namespace

TEST_F(PropertiesPanelWindow, SectionsFollowTheBridgesOrder)
{
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(panel->errors().isEmpty());
    // Nothing selected: no section has controls, none takes room.
    EXPECT_TRUE(captions().isEmpty()) << captions().join(QLatin1Char(',')).toStdString();
    select({meshes[0], meshes[1]});
    const QStringList expected{QStringLiteral("INTERVAL"), QStringLiteral("THICKNESS"), QStringLiteral("DASHES"),
                               QStringLiteral("EMBOSS"),   QStringLiteral("STYLE"),     QStringLiteral("MASK"),
                               QStringLiteral("COLOR"),    QStringLiteral("PROPERTIES")};
    QTRY_COMPARE(captions(), expected);
}

TEST_F(PropertiesPanelWindow, AKindButtonChangesTheTemplateWithOneHistoryEntry)
{
    ASSERT_TRUE(exposed);
    select({meshes[2]});
    const QString circles = QStringLiteral("template_") + QString::number(CirclesKind);
    QTRY_VERIFY(named(circles) && named(circles)->isVisible() && named(circles)->width() > 0);
    // The chooser rings the group's own kind.
    QTRY_VERIFY(named(QStringLiteral("template_") + QString::number(LinearKind))->property("selected").toBool());
    stack()->clear();
    QQuickItem* button = named(circles);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_COMPARE(entries(), QStringList{QStringLiteral("change template")});
    ASSERT_EQ(meshes[2]->getChildsCount(), 1);
    EXPECT_EQ(meshes[2]->childAt(0)->objectType(), CirclesKind);
    view.undo();
    EXPECT_EQ(meshes[2]->childAt(0)->objectType(), LinearKind);
}
