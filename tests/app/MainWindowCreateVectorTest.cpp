// Mask ▸ Create Vector chosen from the menu bar after a row of the Layers
// panel was clicked, in the real window: a form's row, or the row of one of
// its templates, gives that form its vector mask as one step of the History,
// which Undo takes back; a layer's row (a new empty one, or the group the
// form was put in) or no row at all gives no form to act on, and the entry
// is disabled.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "commands/HistoryWidget.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "rendering/TFreeMesh.h"
#include "view/vGLWidget.h"

#include <QQuickItem>
#include <QUndoStack>
#include <QUndoView>

#include <ostream>

namespace createvector {

using paneltest::inLayers;
using paneltest::laidOut;
using windowtest::MainWindowTest;
using windowtest::settle;
using windowtest::firstFormIn;

enum class Row { None, NewLayer, GroupOfTheForm, Form, Template };

struct RowCase
{
    const char* name;
    Row row;
    // The entry is offered and gives the form its mask.
    bool makesMask;
};

std::ostream& operator<<(std::ostream& out, const RowCase& c)
{
    return out << c.name;
}

class CreateVectorFromLayers : public MainWindowTest, public ::testing::WithParamInterface<RowCase>
{
protected:
    void open()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        for (const TGraphicsBase& child : TGraphicsGroup(form)->children())
            if (strokes.isNull() && !child.isNull() && TObjects::isStrokesTemplate(child->objectType()))
                strokes = child;
        ASSERT_FALSE(strokes.isNull());
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        windowtest::awaitRender();
        dock("layers")->show();
        dock("history")->show();
        settle();
    }

    // The row of an object once the Layers panel shows it where a click
    // reaches it.
    static QQuickItem* shownRow(const TGraphicsBase& object)
    {
        const QString name = QStringLiteral("layerRow_") + QString::number(object->objectId());
        QQuickItem* row = nullptr;
        const bool shown = windowtest::waitFor(
            [&] {
                settle();
                return laidOut(row = inLayers(name));
            },
            20000);
        return shown ? row : nullptr;
    }

    // The object's row chosen with the pointer, the rows between it and the
    // layer's own (the panel's first, which shows its forms) opened with
    // their arrows first; only the object is then selected.
    void chooseRow(const TGraphicsBase& object)
    {
        QList<TGraphicsBase> above;
        for (TGraphicsBase o = object; o != view->model(); o = o->owner()) {
            ASSERT_FALSE(o.isNull()) << "the object is not in the layer";
            if (o != object)
                above.prepend(o);
        }
        QQuickItem* row = paneltest::openRowsAndChoose(above, object, shownRow);
        ASSERT_TRUE(row);
        ASSERT_TRUE(windowtest::waitFor(
            [&] {
                settle();
                const QList<TGraphicsBase> selected = view->selection(false)->children();
                return row->property("selectedRow").toBool() && selected.size() == 1
                       && selected.first().data() == object.data();
            },
            20000))
            << "the click did not choose the row alone";
    }

    // The rows of the History dock as it shows them, the opened project's
    // own first.
    QStringList historyRows() const
    {
        auto* panel = window->findChild<HistoryWidget*>();
        QStringList rows;
        if (!panel || !panel->undoView())
            return rows;
        const QAbstractItemModel* model = panel->undoView()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            rows << model->index(i, 0).data(Qt::DisplayRole).toString();
        return rows;
    }

    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
    TGraphicsBase strokes;
};

TEST_P(CreateVectorFromLayers, TheEntryActsOnTheFormOfTheRowOrIsDisabled)
{
    ASSERT_NO_FATAL_FAILURE(open());
    switch (GetParam().row) {
    case Row::None:
        break;
    case Row::NewLayer: {
        // Ziduviv ▸ New Layer puts an empty layer beside the form.
        ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionNew_section")));
        settle();
        TGraphicsBase layer;
        for (const TGraphicsBase& child : TGraphicsGroup(view->model())->children())
            if (!child.isNull() && TObjects::isSection(child->objectType()))
                layer = child;
        ASSERT_FALSE(layer.isNull()) << "no layer was made";
        ASSERT_NO_FATAL_FAILURE(chooseRow(strokes));
        ASSERT_NO_FATAL_FAILURE(chooseRow(layer));
        break;
    }
    case Row::GroupOfTheForm:
        // The form's row chosen, then Ziduviv ▸ Group: the form now lies in
        // a layer of its own, whose row is chosen after another row.
        ASSERT_NO_FATAL_FAILURE(chooseRow(form));
        ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionGroup")));
        settle();
        ASSERT_TRUE(TObjects::isSection(form->owner()->objectType()));
        ASSERT_NE(form->owner(), view->model());
        ASSERT_NO_FATAL_FAILURE(chooseRow(strokes));
        ASSERT_NO_FATAL_FAILURE(chooseRow(form->owner()));
        break;
    case Row::Form:
        ASSERT_NO_FATAL_FAILURE(chooseRow(form));
        break;
    case Row::Template:
        ASSERT_NO_FATAL_FAILURE(chooseRow(strokes));
        break;
    }
    if (GetParam().row == Row::None) {
        ASSERT_EQ(view->selection(false)->getChildsCount(), 0);
    }
    ASSERT_TRUE(form->vectorMask().isEmpty());
    QUndoStack* history = view->undoStack();
    const int steps = history->index();
    const QStringList rows = historyRows();
    ASSERT_EQ(rows.size(), steps + 1);
    QAction* entry = action("actionAdd_Vector_2");
    EXPECT_EQ(entry->isEnabled(), GetParam().makesMask);

    if (!GetParam().makesMask) {
        // A click on the disabled entry, where the Mask menu opens at all,
        // changes nothing.
        QMenu* mask = menu("menuMask_2");
        if (mask->isEnabled()) {
            ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, mask, entry));
            settle();
            if (mask->isVisible())
                mask->close();
        }
        settle();
        EXPECT_TRUE(form->vectorMask().isEmpty());
        EXPECT_EQ(history->count(), steps);
        EXPECT_EQ(historyRows(), rows);
        return;
    }

    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), entry));
    windowtest::awaitRender();
    settle();
    EXPECT_FALSE(form->vectorMask().isEmpty());
    ASSERT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->index(), steps + 1);
    EXPECT_EQ(historyRows(), rows + QStringList{QStringLiteral("create vector")});

    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionUndo")));
    windowtest::awaitRender();
    settle();
    EXPECT_TRUE(form->vectorMask().isEmpty());
    EXPECT_EQ(history->index(), steps);
}

INSTANTIATE_TEST_SUITE_P(
    LayersRows, CreateVectorFromLayers,
    ::testing::Values(RowCase{"TheFormsTemplateRow", Row::Template, true}, RowCase{"TheFormsRow", Row::Form, true},
                      RowCase{"ANewLayersRow", Row::NewLayer, false},
                      RowCase{"TheRowOfTheGroupHoldingTheForm", Row::GroupOfTheForm, false},
                      RowCase{"NoRow", Row::None, false}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

} // namespace createvector
