#include "commands/vProperties.h"

#include <gtest/gtest.h>

#include <QString>

TEST(vProperties, GroupSettingAndParameterIdsGetTheirCaptions)
{
    struct Row {
        unsigned int id;
        const char* composite;
        const char* own;
    };
    const Row rows[] = {
        {0x2010000u, "Interval", "Break of line"},
        {0x2020000u, "Thickness", "Line thickness"},
        {0x2030000u, "Style", "Line style"},
        {0x2040000u, "Color", "Color"},
        {0x2050000u, "Dashes", "Dashed line"},
        {0x2060000u, "Emboss", "Emboss"},
        {0x2070000u, "Template", ""},
        {0x2080000u, "Mask", ""},
        // Settings of a group answer with the group's caption.
        {0x13010011u, "Interval", ""},
        {0x13010012u, "Interval", ""},
        {0x13050026u, "Dashes", ""},
        {0x13060034u, "Emboss", ""},
        // The ninth slot shares the template text; past it the id speaks for itself.
        {0x2090000u, "Template", ""},
        {0x20a0000u, "", ""},
        {0x20f0000u, "", ""},
        // Template parameters mask to no group and pass through to their own caption.
        {0x11000001u, "Interval", "Interval"},
        {0x11000002u, "Angle", "Angle"},
        {0x11000040u, "Color mode", "Color mode"},
        {0x11000053u, "Type", "Type"},
        {0x11000057u, "Type", "Type"},
        {0x11000061u, "Cup end", "Cup end"},
        {0x11000011u, "", ""},
        {0x11000062u, "", ""},
        {0u, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::number(row.id, 16).toStdString());
        const QString composite = vProperties::compositeCaption(row.id);
        const QString own = vProperties::caption(row.id);
        EXPECT_EQ(composite.toStdString(), row.composite);
        EXPECT_EQ(own.toStdString(), row.own);
        EXPECT_FALSE(composite.isNull());
        EXPECT_FALSE(own.isNull());
    }
}

TEST(vProperties, TheSlotOfAnIdFollowsItsGroupBitsAlone)
{
    // Every group number under every kind of high and low bits: groups 1 to 9
    // name their page, the rest speak for themselves.
    const char* const pages[] = {"Interval", "Thickness", "Style", "Color", "Dashes",
                                 "Emboss",   "Template",  "Mask",  "Template"};
    for (unsigned int high : {0x0u, 0x11000000u, 0x13000000u, 0xfc000000u}) {
        for (unsigned int group = 0; group < 16; ++group) {
            for (unsigned int low : {0x0u, 0x1u, 0xffffu}) {
                const unsigned int id = high | 0x2000000u | (group << 16) | low;
                SCOPED_TRACE(QString::number(id, 16).toStdString());
                if (group >= 1 && group <= 9)
                    EXPECT_EQ(vProperties::compositeCaption(id).toStdString(), pages[group - 1]);
                else
                    EXPECT_EQ(vProperties::compositeCaption(id), vProperties::caption(id));
            }
        }
    }
    // Without bit 0x2000000 no id lands in a slot.
    EXPECT_EQ(vProperties::compositeCaption(0x10000u), QString());
}

TEST(vProperties, UndoTextOfAThicknessSetting)
{
    EXPECT_EQ(QStringLiteral("edit %1").arg(vProperties::compositeCaption(0x13020013u).toLower()),
              QStringLiteral("edit thickness"));
}
