/*
 * Exercises TGraphFunc as a handle over GraphFuncData: the dot calls reach the typed line
 * properties, while the arrow calls reach the data itself for change state, reference count and
 * XML. The setters work on const handles, so the tests build a new data object for each line to
 * keep cases apart. A round trip through a QDomElement then checks what is written and how missing
 * or unusable attributes read back.
 */
#include "geometry/TGraphFunc.h"
#include "geometry/vCurve.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

namespace {

TEST(TGraphFunc, NewLineDefaults)
{
    const TGraphFunc line(new GraphFuncData());
    EXPECT_EQ(line->objectType(), 0x1000400u);
    EXPECT_EQ(line.thickness(), 0.0);
    EXPECT_EQ(line.opacity(), 1.0);
    EXPECT_EQ(line.penColor(), QColor(Qt::black));
    EXPECT_EQ(line.brushColor(), QColor(0, 0, 0, 0)); // also compares the colour model
    EXPECT_FALSE(line.roundCups());
    EXPECT_TRUE(line.isEnblThicknessFunc());
    EXPECT_FALSE(line.hasThicknessFunc());
    EXPECT_TRUE(line.thicknessFunc().isNull());
    EXPECT_TRUE(line.compensateFunc().isNull());
}

TEST(TGraphFunc, SettersMarkChangesAsTheySay)
{
    struct Case
    {
        const char* name;
        std::function<void(const TGraphFunc&)> set;
        bool marks;
    };
    // The marks column differs by setter. Pen and brush mark a change when the colour differs,
    // even by one step of alpha, while opacity, thickness and caps mark it even when the value
    // stays the same. The thickness function and its switch leave the state alone.
    const Case cases[] = {
        {"same pen", [](const TGraphFunc& l) { l.setPenColor(Qt::black); }, false},
        {"other pen", [](const TGraphFunc& l) { l.setPenColor(Qt::red); }, true},
        {"same brush", [](const TGraphFunc& l) { l.setBrushColor(QColor(0, 0, 0, 0)); }, false},
        {"other brush", [](const TGraphFunc& l) { l.setBrushColor(QColor(0, 0, 0, 1)); }, true},
        {"same opacity", [](const TGraphFunc& l) { l.setOpacity(1.0); }, true},
        {"same thickness", [](const TGraphFunc& l) { l.setThickness(0.0); }, true},
        {"caps", [](const TGraphFunc& l) { l.setRoundCups(false); }, true},
        {"function", [](const TGraphFunc& l) { l.setThicknesFunc(vCurve(0)); }, false},
        {"switch", [](const TGraphFunc& l) { l.setThicknessFuncEnbl(false); }, false},
    };
    for (const Case& c : cases) {
        const TGraphFunc line(new GraphFuncData());
        // Starts from state 3 so that a marking setter shows as 2 and a silent one as an untouched
        // 3.
        line->setChangeState(3);
        c.set(line);
        EXPECT_EQ(line->changeState(), c.marks ? 2 : 3) << c.name;
    }
}

TEST(TGraphFunc, FunctionsAreSharedAndSwitched)
{
    const TGraphFunc line(new GraphFuncData());
    const vCurve func(0);
    line.setThicknesFunc(func);
    // Taken after the first set, so it already includes the line's own reference. Setting the same
    // function again must not add another.
    const int count = int(func->ref.loadRelaxed());
    line.setThicknesFunc(func);
    EXPECT_EQ(int(func->ref.loadRelaxed()), count);
    EXPECT_EQ(line.thicknessFunc(), func);
    EXPECT_TRUE(line.hasThicknessFunc());
    line.setThicknessFuncEnbl(false);
    EXPECT_FALSE(line.hasThicknessFunc());
    line.setCompensateFunc(func);
    EXPECT_EQ(line.compensateFunc(), func);
    line.setThicknesFunc(TGraphFunc());
    line.setCompensateFunc(TGraphFunc());
    // Both slots let go of the function when a null handle replaces it. The compensate slot had
    // raised the number to count + 1, so two releases give count - 1.
    EXPECT_EQ(int(func->ref.loadRelaxed()), count - 1);
}

TEST(TGraphFunc, XmlWidthAndSwitch)
{
    QDomDocument doc;
    const TGraphFunc line(new GraphFuncData());
    line.setThickness(0.123456);
    QDomElement on = doc.createElement(QStringLiteral("Object"));
    line->writeData(on, doc, nullptr);
    EXPECT_EQ(on.attribute(QStringLiteral("width")), QStringLiteral("0.1235"));
    EXPECT_EQ(on.attribute(QStringLiteral("enbl_width_func")), QStringLiteral("1"));

    line.setThicknessFuncEnbl(false);
    QDomElement off = doc.createElement(QStringLiteral("Object"));
    line->writeData(off, doc, nullptr);
    // The switched-off state is written by leaving the attribute out, not as a zero.
    EXPECT_FALSE(off.hasAttribute(QStringLiteral("enbl_width_func")));

    const TGraphFunc back(new GraphFuncData());
    ASSERT_TRUE(back->readData(on, nullptr));
    EXPECT_DOUBLE_EQ(back.thickness(), 0.1235);
    EXPECT_TRUE(back.isEnblThicknessFunc());
    // The earlier read left the switch on, so this shows that a missing attribute actively turns
    // it off.
    ASSERT_TRUE(back->readData(off, nullptr));
    EXPECT_FALSE(back.isEnblThicknessFunc());

    // A width that is no number reads as the default.
    off.setAttribute(QStringLiteral("width"), QStringLiteral("nan"));
    ASSERT_TRUE(back->readData(off, nullptr));
    EXPECT_EQ(back.thickness(), 0.0);
}

} // namespace
