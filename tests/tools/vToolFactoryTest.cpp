// Tools made by number for the view.

#include "view/InputTestSupport.h"

#include <gtest/gtest.h>

using namespace inputtest;

namespace {

template <unsigned int Type>
vAbstractTool makeNamed(vGLWidget* view)
{
    return vAbstractTool(new RecordingTool(view, Type, QStringLiteral("made for %1").arg(Type)));
}

} // namespace

TEST(ToolFactory, EachNumberGivesItsToolAndEveryOtherTheSelectionTool)
{
    vGLWidget view;
    // Nothing registered: the view keeps the tool it has.
    {
        MakerScope none(AbstractToolData::SelectionTool, nullptr);
        MakerScope pencil(AbstractToolData::PencilTool, nullptr);
        const vAbstractTool before(new RecordingTool(&view, 9));
        view.setTool(before);
        view.setTool(AbstractToolData::PencilTool);
        EXPECT_EQ(view.tool().data(), before.data());
    }

    MakerScope selection(AbstractToolData::SelectionTool, &makeNamed<1>);
    MakerScope brush(AbstractToolData::MaskBrushTool, &makeNamed<2>);
    MakerScope form(AbstractToolData::FormCreatorTool, &makeNamed<3>);
    MakerScope pencil(AbstractToolData::PencilTool, &makeNamed<4>);
    MakerScope lasso(AbstractToolData::LassoMaskTool, &makeNamed<5>);
    MakerScope ruler(AbstractToolData::RulerTool, &makeNamed<6>);
    MakerScope filler(AbstractToolData::MaskFillerTool, &makeNamed<8>);
    // Numbers without a tool of their own are not asked for one, even when
    // something is registered under them.
    MakerScope hand(AbstractToolData::HandTool, &makeNamed<0>);
    MakerScope zoom(AbstractToolData::ZoomTool, &makeNamed<7>);

    struct Case
    {
        int type;
        unsigned int made;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 1}, {8, 8}, {9, 1}, {-3, 1}};
    for (const Case& c : cases) {
        const TGraphicsBase before = view.tool();
        view.setTool(c.type);
        RecordingTool* tool = recording(view.tool());
        ASSERT_NE(tool, nullptr) << c.type;
        EXPECT_EQ(tool->name, QStringLiteral("made for %1").arg(c.made)) << c.type;
        EXPECT_EQ(tool->view(), &view);
        EXPECT_NE(view.tool().data(), before.data());
        EXPECT_EQ(tool->log, QStringList({"activated"}));
    }

    // A number whose tool is missing falls back to the selection tool.
    MakerScope noRuler(AbstractToolData::RulerTool, nullptr);
    view.setTool(AbstractToolData::RulerTool);
    EXPECT_EQ(recording(view.tool())->name, QStringLiteral("made for 1"));
}
