// The layer list's rows beside a real view: what they show, how clicks
// select, and what their buttons and caption editor write into the objects
// and, through a save, into the project file.

#include "LayersTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "project/vProjectHandler.h"
#include "rendering/TStrokesGroup.h"

#include <QDomDocument>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>

#include <functional>

namespace {

using namespace layerstest;

class LayerList : public LayersFixture
{
protected:
    // A section S holding the meshes M1, M2, M3 (M3 last), a plain strokes
    // group and a curve, under the model's root section.
    void buildScene(int templatesPerMesh = 3)
    {
        TLrSection model(QStringLiteral("root"));
        section = TLrSection(QStringLiteral("S"));
        meshes.clear();
        for (int i = 1; i <= 3; ++i) {
            meshes.append(makeMesh(QStringLiteral("M%1").arg(i), templatesPerMesh));
            section->addChild(meshes.last());
        }
        plainGroup = TStrokesGroup();
        plainGroup->setCaption(QStringLiteral("plain"));
        plainGroup->addTemplate(makeTemplate(QStringLiteral("plain.t1")));
        section->addChild(plainGroup);
        curve = vCurve(QLineF(0, 0, 10, 10));
        section->addChild(curve);
        model->addChild(section);
        install(model);
        section->setExpanded(true);
        emit vEnvironment::instance()->modelChanged();
        QCoreApplication::processEvents();
    }

    // Where the row's content starts, past its indent (whichever of the
    // row's buttons its kind shows).
    int labelX(const TGraphicsBase& object) const
    {
        ListRowWidget* r = row(object);
        if (!r)
            return -1;
        r->layout()->activate();
        return r->layout()->itemAt(1)->geometry().left();
    }

    TLrSection section{vxGraphics()};
    QList<TFreeMesh> meshes;
    TStrokesGroup plainGroup{vxGraphics()};
    vCurve curve{QLineF(0, 0, 10, 10)};
};

TEST_F(LayerList, SectionShowsItsMeshesLastFirstEachLevelFurtherIn)
{
    buildScene();
    // The plain strokes group and the curve get no rows; the meshes start
    // collapsed, so no template row either.
    EXPECT_EQ(captions(), (QStringList{"root", "S", "M3", "M2", "M1"}));
    ASSERT_TRUE(row(meshes.at(0)));
    EXPECT_EQ(row(plainGroup), nullptr);
    EXPECT_EQ(labelX(section) - labelX(root), ListRowWidget::IndentStep);
    for (const TFreeMesh& mesh : meshes)
        EXPECT_EQ(labelX(mesh) - labelX(section), ListRowWidget::IndentStep);

    ListRowWidget* top = row(root);
    EXPECT_FALSE(button(top, "expandButton")->isVisibleTo(top));
    EXPECT_FALSE(button(top, "visibleButton")->isEnabled());
    EXPECT_FALSE(button(top, "lockedButton")->isEnabled());
    EXPECT_TRUE(button(row(section), "expandButton")->isVisibleTo(row(section)));
    EXPECT_TRUE(button(row(section), "visibleButton")->isEnabled());

    // Nothing selected: the panel reports so, at the bottom of the list's frame.
    QSignalSpy attach(panel.get(), &LayersWidget::attachInfoChanged);
    emit vEnvironment::instance()->modelChanged();
    ASSERT_GE(attach.count(), 1);
    const QWidget* frame = list()->parentWidget();
    EXPECT_TRUE(attach.last().at(0).toBool());
    EXPECT_EQ(attach.last().at(1).toInt(), frame->mapToGlobal(QPoint(0, frame->height() - 1)).y());
}

TEST_F(LayerList, CollapsingAMeshDeletesItsTemplateRows)
{
    buildScene();
    ListRowWidget* m2 = row(meshes.at(1));
    clickButton(button(m2, "expandButton"));
    EXPECT_EQ(captions(), (QStringList{"root", "S", "M3", "M2", "M2.t3", "M2.t2", "M2.t1", "M1"}));
    const TGraphicsBase t1 = meshes.at(1)->childAt(0);
    EXPECT_EQ(labelX(t1) - labelX(meshes.at(1)), ListRowWidget::IndentStep);
    QPointer<ListRowWidget> templateRow = row(t1);
    ASSERT_TRUE(templateRow);

    clickButton(button(row(meshes.at(1)), "expandButton"));
    EXPECT_EQ(captions(), (QStringList{"root", "S", "M3", "M2", "M1"}));
    EXPECT_TRUE(templateRow.isNull());
    EXPECT_FALSE(meshes.at(1)->isExpanded());
}

// A rebuild leaves rows whose object did not change alone, so it must still
// notice every move: each step here rebuilds once and the list must then
// show the tree as it is, every row at its own depth.
TEST_F(LayerList, RebuildsFollowObjectsThatMovedLeavingTheOthersAsTheyWere)
{
    buildScene();
    TFreeMesh m4 = makeMesh(QStringLiteral("M4"), 1);
    TFreeMesh m5 = makeMesh(QStringLiteral("M5"), 1);
    TLrSection sub(QStringLiteral("T"));
    sub->setExpanded(true);
    struct Step
    {
        const char* name;
        std::function<void()> apply;
        QStringList shown;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, {"root", "S", "M3", "M2", "M1"}},
        {"order reversed", [&] { TGraphicsGroup(section)->reverse(); }, {"root", "S", "M1", "M2", "M3"}},
        {"a mesh removed", [&] { section->removeChild(meshes.at(1)); }, {"root", "S", "M1", "M3"}},
        {"a mesh added on top", [&] { section->addChild(m4); }, {"root", "S", "M4", "M1", "M3"}},
        {"a mesh moved into a new sub-section", [&] {
             section->removeChild(meshes.at(2));
             sub->addChild(meshes.at(2));
             section->addChild(sub);
         },
         {"root", "S", "T", "M3", "M4", "M1"}},
        {"the sub-section collapsed", [&] { sub->setExpanded(false); }, {"root", "S", "T", "M4", "M1"}},
        // As many rows as before, all but one where they were: the row of
        // the mesh taken out must still go.
        {"a mesh swapped for another in its place", [&] {
             const int at = section->getChildIndex(meshes.at(0));
             section->removeChild(meshes.at(0));
             section->insertChild(at, m5);
         },
         {"root", "S", "T", "M4", "M5"}},
    };
    QPointer<ListRowWidget> rootRow = row(root);
    ASSERT_TRUE(rootRow);
    const int rootStyles = rootRow->restyleCount();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        emit vEnvironment::instance()->modelChanged();
        QCoreApplication::processEvents();
        EXPECT_EQ(captions(), step.shown);
        // The layout holds exactly the shown rows, in order, and the spacer.
        const QList<ListRowWidget*> rows = list()->rows();
        EXPECT_EQ(rows.size(), step.shown.size());
        EXPECT_EQ(list()->layout()->count(), step.shown.size() + 1);
        for (ListRowWidget* r : rows)
            EXPECT_EQ(r, row(r->object()));
        EXPECT_EQ(rootRow.data(), row(root));
        EXPECT_EQ(rootRow->restyleCount(), rootStyles);
    }
    EXPECT_EQ(row(meshes.at(0)), nullptr);
    EXPECT_EQ(labelX(sub) - labelX(section), ListRowWidget::IndentStep);
    EXPECT_EQ(labelX(m4) - labelX(section), ListRowWidget::IndentStep);
    EXPECT_EQ(row(meshes.at(1)), nullptr);
    EXPECT_EQ(row(meshes.at(2)), nullptr);
    sub->setExpanded(true);
    emit vEnvironment::instance()->modelChanged();
    EXPECT_EQ(labelX(meshes.at(2)) - labelX(section), 2 * ListRowWidget::IndentStep);
}

// A rebuild leaves unchanged rows alone without asking them, so it must
// still find every change: to the object, to its owners, and to what a row
// showed by itself since the rebuild before.
TEST_F(LayerList, RebuildsShowEveryChangeMadeInBetweenAndRestyleOnlyThoseRows)
{
    buildScene();
    clickButton(button(row(meshes.at(0)), "expandButton"));
    const TGraphicsBase t1 = meshes.at(0)->childAt(0);
    ASSERT_TRUE(row(t1));
    const auto locked = [&] { return button(row(t1), "lockedButton")->isChecked(); };
    const auto hidden = [&] { return button(row(t1), "visibleButton")->isChecked(); };
    const auto label = [&] { return row(t1)->findChild<QLabel*>(QStringLiteral("label"))->text(); };
    struct Step
    {
        const char* name;
        std::function<void()> change;
        std::function<bool()> shown;
        // Whether the rows of the other meshes are redone too.
        bool othersRestyled;
    };
    const Step steps[] = {
        {"the template locked", [&] { t1->setLocked(true); }, [&] { return locked(); }, false},
        {"the template renamed", [&] { t1->setCaption(QStringLiteral("renamed")); },
         [&] { return label() == QLatin1String("renamed"); }, false},
        {"its section hidden", [&] { section->setVisible(false); }, [&] { return hidden(); }, true},
        {"its section shown again", [&] { section->setVisible(true); }, [&] { return !hidden(); }, true},
        // The row showed the template unlocked by itself; the template was
        // locked again before the rebuild, as the rebuild before had seen it.
        {"a row restyled in between",
         [&] {
             t1->setLocked(false);
             row(t1)->updateStyle();
             EXPECT_FALSE(locked());
             t1->setLocked(true);
         },
         [&] { return locked(); }, false},
        {"nothing changed", [] {}, [&] { return locked() && label() == QLatin1String("renamed"); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int others = row(meshes.at(2))->restyleCount();
        step.change();
        emit vEnvironment::instance()->modelChanged();
        QCoreApplication::processEvents();
        EXPECT_TRUE(step.shown());
        EXPECT_EQ(row(meshes.at(2))->restyleCount() != others, step.othersRestyled);
    }
    // A row whose preview was dropped (its object rendered anew) gets one
    // again at the next rebuild.
    ListRowWidget* r = row(t1);
    const int before = r->restyleCount();
    r->resetPreview();
    emit vEnvironment::instance()->modelChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(r->restyleCount(), before + 1);
    const QPixmap preview = r->findChild<QLabel*>(QStringLiteral("previewLabel"))->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(preview.isNull());
}

TEST_F(LayerList, ClicksSelectOnlyAddOrExtendFromTheAnchor)
{
    buildScene();
    clickButton(button(row(meshes.at(2)), "expandButton"));
    // Rows: 0 root, 1 S, 2 M3, 3 M3.t3, 4 M3.t2, 5 M3.t1, 6 M2, 7 M1.
    const QList<ListRowWidget*> shown = rows();
    ASSERT_EQ(shown.size(), 8);
    auto objectsOf = [&](std::initializer_list<int> indexes) {
        QSet<const void*> result;
        for (int i : indexes)
            result.insert(shown.at(i)->object().data());
        return result;
    };
    auto selectedSet = [&] {
        QSet<const void*> result;
        for (const TGraphicsBase& object : selected())
            result.insert(object.data());
        return result;
    };

    clickRow(shown.at(6));
    EXPECT_EQ(selectedSet(), objectsOf({6}));
    clickRow(shown.at(2));
    EXPECT_EQ(selectedSet(), objectsOf({2}));
    clickRow(shown.at(7), Qt::ControlModifier);
    EXPECT_EQ(selectedSet(), objectsOf({2, 7}));

    clickRow(shown.at(2));
    clickRow(shown.at(5), Qt::ShiftModifier);
    EXPECT_EQ(selectedSet(), objectsOf({2, 3, 4, 5}));
    EXPECT_TRUE(shown.at(3)->isSelected());
    EXPECT_EQ(shown.at(4)->property("selected").toBool(), true);

    // The view is asked to re-announce the details once the click settled.
    QSignalSpy details(vEnvironment::instance(), &vEnvironment::selectionChangedDetailsRequest);
    ViewClock::advance(ListWidget::DetailsDelay);
    EXPECT_EQ(details.count(), 1);
}

TEST_F(LayerList, ShiftClickAfterTheAnchorRowWentSelectsOnlyTheRow)
{
    buildScene();
    // The list alone: the panel would expand the mesh again to show its
    // selected template.
    panel.reset();
    ListWidget bare(nullptr);
    bare.resize(360, 600);
    ASSERT_TRUE(testsupport::showAndWait(bare));
    emit vEnvironment::instance()->documentInstalled(view->document());
    section->setExpanded(true);
    meshes.at(0)->setExpanded(true);
    emit vEnvironment::instance()->modelChanged();
    QCoreApplication::processEvents();
    auto rowIn = [&](const TGraphicsBase& object) { return bare.rowOf(object); };

    const TGraphicsBase t2 = meshes.at(0)->childAt(1);
    clickRow(rowIn(t2));
    // Something shown stays selected, so the rebuild keeps an anchor; then
    // collapsing the mesh deletes the anchor's row.
    view->setSelected(meshes.at(1), true, false);
    clickButton(button(rowIn(meshes.at(0)), "expandButton"));
    ASSERT_EQ(rowIn(t2), nullptr);
    clickRow(rowIn(meshes.at(2)), Qt::ShiftModifier);
    ASSERT_EQ(selected().size(), 1);
    EXPECT_EQ(selected().first().data(), meshes.at(2).data());

    // A replaced template takes its row, the anchor, with it.
    clickButton(button(rowIn(meshes.at(0)), "expandButton"));
    const TGraphicsBase t1 = meshes.at(0)->childAt(0);
    clickRow(rowIn(t1));
    view->setSelected(meshes.at(1), true, false);
    const TStrokesTemplate replacement = makeTemplate(QStringLiteral("new"));
    TStrokesGroup(meshes.at(0))->changeTemplate(replacement, t1);
    emit vEnvironment::instance()->changedTemplate(t1, replacement);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowIn(t1), nullptr);
    clickRow(rowIn(meshes.at(2)), Qt::ShiftModifier);
    ASSERT_EQ(selected().size(), 1);
    EXPECT_EQ(selected().first().data(), meshes.at(2).data());
}

TEST_F(LayerList, VisibilityAndLockFollowTheTree)
{
    buildScene();
    clickButton(button(row(meshes.at(0)), "expandButton"));
    const TGraphicsBase t1 = meshes.at(0)->childAt(0);

    // Hiding touches only the row's object; showing brings the owners back.
    clickButton(button(row(section), "visibleButton"));
    EXPECT_FALSE(section->isVisible());
    EXPECT_TRUE(meshes.at(0)->isVisible());
    EXPECT_TRUE(button(row(meshes.at(0)), "visibleButton")->isChecked());
    EXPECT_TRUE(view->hasChanges());
    // The mesh shows as hidden with its section; unhiding it shows the section.
    clickButton(button(row(meshes.at(0)), "visibleButton"));
    EXPECT_TRUE(meshes.at(0)->isVisible());
    EXPECT_TRUE(section->isVisible());
    EXPECT_FALSE(button(row(section), "visibleButton")->isChecked());
    EXPECT_FALSE(button(row(meshes.at(1)), "visibleButton")->isChecked());
    clickButton(button(row(meshes.at(0)), "visibleButton"));
    EXPECT_FALSE(meshes.at(0)->isVisible());
    EXPECT_TRUE(section->isVisible());

    // Locking a section reaches its groups and templates but no curve.
    clickButton(button(row(section), "lockedButton"));
    EXPECT_TRUE(section->lockedFlag());
    for (const TFreeMesh& mesh : meshes) {
        EXPECT_TRUE(mesh->lockedFlag());
        for (int i = 0; i < mesh->getChildsCount(); ++i)
            EXPECT_TRUE(mesh->childAt(i)->lockedFlag());
    }
    EXPECT_TRUE(plainGroup->lockedFlag());
    EXPECT_FALSE(curve->lockedFlag());
    EXPECT_TRUE(button(row(t1), "lockedButton")->isChecked());

    // Unlocking one template frees its mesh and the sections above it only.
    clickButton(button(row(t1), "lockedButton"));
    EXPECT_FALSE(t1->lockedFlag());
    EXPECT_FALSE(meshes.at(0)->lockedFlag());
    EXPECT_FALSE(section->lockedFlag());
    EXPECT_TRUE(meshes.at(1)->lockedFlag());
    EXPECT_TRUE(meshes.at(0)->childAt(1)->lockedFlag());
}

TEST_F(LayerList, TemplatePageCyclesThroughThreePagesRedoingOnlyTheSources)
{
    buildScene();
    meshes.at(0).setZMaskEnbl(true);
    clickButton(button(row(meshes.at(0)), "expandButton"));
    const TStrokesTemplate t(meshes.at(0)->childAt(0));
    QPushButton* page = button(row(t), "tmplPage");
    ASSERT_TRUE(page->isVisibleTo(row(t)));
    for (int click = 1; click <= 3; ++click) {
        t->needSources = t->needBasrelief = t->needContinuity = false;
        view->setHasChanges(false);
        clickButton(page);
        EXPECT_EQ(t->page_b, click % 3) << click;
        EXPECT_TRUE(t->needSources) << click;
        EXPECT_FALSE(t->needContinuity) << click;
        EXPECT_TRUE(view->hasChanges()) << click;
    }
    // Without the mesh's z-mask the page is not offered.
    meshes.at(0).setZMaskEnbl(false);
    emit vEnvironment::instance()->updateUIRequest();
    EXPECT_FALSE(page->isVisibleTo(row(t)));
}

TEST_F(LayerList, MaskPinAndMoveActOnlyOnStrokesGroups)
{
    buildScene();
    clickButton(button(row(meshes.at(0)), "expandButton"));
    ListRowWidget* meshRow = row(meshes.at(0));
    EXPECT_TRUE(button(meshRow, "linkMaskButton")->isVisibleTo(meshRow));
    EXPECT_TRUE(button(meshRow, "moveButton")->isVisibleTo(meshRow));
    for (const TGraphicsBase& other : {TGraphicsBase(section), meshes.at(0)->childAt(0)}) {
        EXPECT_FALSE(button(row(other), "linkMaskButton")->isVisibleTo(row(other)));
        EXPECT_FALSE(button(row(other), "moveButton")->isVisibleTo(row(other)));
    }
    const bool pinned = meshes.at(0)->isMaskPinned();
    EXPECT_EQ(button(meshRow, "linkMaskButton")->isChecked(), pinned);
    clickButton(button(meshRow, "linkMaskButton"));
    EXPECT_EQ(meshes.at(0)->isMaskPinned(), !pinned);
    EXPECT_TRUE(view->hasChanges());
    view->setHasChanges(false);
    clickButton(button(meshRow, "moveButton"));
    EXPECT_FALSE(meshes.at(0)->enbl_move);
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(LayerList, CaptionEditedInPlaceEscapeKeepsTheOld)
{
    buildScene();
    ListRowWidget* r = row(meshes.at(1));
    QLabel* label = r->findChild<QLabel*>(QStringLiteral("label"));
    QLineEdit* edit = r->findChild<QLineEdit*>(QStringLiteral("edit"));

    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("M2"));
    ASSERT_TRUE(testsupport::focusAndWait(*edit));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Sky"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(meshes.at(1)->caption(), QStringLiteral("M2"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(view->hasChanges());

    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(testsupport::focusAndWait(*edit));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Sky"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(meshes.at(1)->caption(), QStringLiteral("Sky"));
    EXPECT_EQ(label->text(), QStringLiteral("Sky"));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(view->hasChanges());

    // An empty caption is stored; the row then shows the kind's caption.
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(testsupport::focusAndWait(*edit));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(meshes.at(1)->caption().isEmpty());
    emit vEnvironment::instance()->updateUIRequest();
    EXPECT_EQ(label->text(), TObjects::typeToCaption(meshes.at(1)->objectType()));
}

TEST_F(LayerList, SavedProjectCarriesEveryFlagAndCaptionTheRowsWrote)
{
    buildScene();
    meshes.at(2).setZMaskEnbl(true);
    clickButton(button(row(meshes.at(2)), "expandButton"));
    const TGraphicsBase t = meshes.at(2)->childAt(2);
    clickButton(button(row(meshes.at(0)), "visibleButton"));
    clickButton(button(row(meshes.at(1)), "lockedButton"));
    const bool pinnedBefore = meshes.at(2)->isMaskPinned();
    clickButton(button(row(meshes.at(2)), "linkMaskButton"));
    clickButton(button(row(meshes.at(2)), "moveButton"));
    clickButton(button(row(t), "tmplPage"));
    clickButton(button(row(t), "tmplPage"));
    QLabel* label = row(t)->findChild<QLabel*>(QStringLiteral("label"));
    QLineEdit* edit = row(t)->findChild<QLineEdit*>(QStringLiteral("edit"));
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(testsupport::focusAndWait(*edit));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Renamed"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(view->hasChanges());

    const QString file = path(QStringLiteral("rows.strx"));
    ASSERT_TRUE(vProjectHandler::_instance->saveProject(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(&saved));
    // The first element (document order) that matches.
    std::function<QDomElement(const QDomElement&, const std::function<bool(const QDomElement&)>&)> find =
        [&](const QDomElement& from, const std::function<bool(const QDomElement&)>& match) {
            if (match(from))
                return from;
            for (QDomElement e = from.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                const QDomElement found = find(e, match);
                if (!found.isNull())
                    return found;
            }
            return QDomElement();
        };
    auto element = [&](const QString& caption) {
        return find(dom.documentElement(),
                    [&](const QDomElement& e) { return e.attribute(QStringLiteral("caption")) == caption; });
    };
    auto attributeBelow = [&](const QDomElement& e, const QString& name) {
        return find(e, [&](const QDomElement& x) { return x.hasAttribute(name); }).attribute(name);
    };
    ASSERT_FALSE(element(QStringLiteral("M1")).isNull());
    EXPECT_EQ(element(QStringLiteral("M1")).attribute(QStringLiteral("visible")), QStringLiteral("0"));
    EXPECT_EQ(element(QStringLiteral("M2")).attribute(QStringLiteral("locked")), QStringLiteral("1"));
    EXPECT_EQ(element(QStringLiteral("M2.t1")).attribute(QStringLiteral("locked")), QStringLiteral("1"));
    const QDomElement m3 = element(QStringLiteral("M3"));
    EXPECT_EQ(m3.attribute(QStringLiteral("enbl_move")), QStringLiteral("0"));
    EXPECT_EQ(attributeBelow(m3, QStringLiteral("joined_mask")), pinnedBefore ? QStringLiteral("0") : QStringLiteral("1"));
    const QDomElement renamed = element(QStringLiteral("Renamed"));
    ASSERT_FALSE(renamed.isNull());
    EXPECT_EQ(renamed.attribute(QStringLiteral("page_b")), QStringLiteral("2"));
    EXPECT_TRUE(element(QStringLiteral("M3.t3")).isNull());
}

} // namespace
