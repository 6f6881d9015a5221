/*
 * Checks that a record of two numbers and a flag survives being written and read back, both as XML
 * text and as attributes of a DOM element. It also checks that text the reader can't use gives
 * fixed fallback values instead of a failure. The text tests read through one helper, which fills
 * the record beforehand so that a field the reader forgot to set shows up as a mismatch.
 */
#include "templates/WrinkleRec.h"
#include "support/ThreadCpuClock.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QString>


namespace {

// The two numbers are set to values that no case expects, and the flag to the opposite of its
// reading default, so leftovers can't pass for a result. Reading is expected to return true even
// for unusable text.
WrinkleRec parsed(const QString& text)
{
    WrinkleRec r;
    r.smooth = -123.0;
    r.shift = -456.0;
    r.active = true;
    EXPECT_TRUE(r.readData(text));
    return r;
}

} // namespace

// A new record is active, whereas text without a usable flag reads as inactive; the two sets of
// defaults differ in this one field.
TEST(WrinkleRec, NewRecordHasItsDefaults)
{
    const WrinkleRec r;
    EXPECT_EQ(r.smooth, 10.0);
    EXPECT_EQ(r.shift, 1.0);
    EXPECT_TRUE(r.active);
}

TEST(WrinkleRec, TextIsAWrinkleDocumentThatReadsBack)
{
    // The comparisons below are exact, so the text must carry enough digits: 123456.125 has nine
    // significant ones, and 1e-3 has no exact binary form.
    const struct
    {
        double smooth, shift;
        bool active;
    } cases[] = {{10.0, 1.0, true}, {0.0, 0.0, false}, {2.5, -3.75, true}, {1e-3, 123456.125, false}};
    for (const auto& c : cases) {
        WrinkleRec r;
        r.smooth = c.smooth;
        r.shift = c.shift;
        r.active = c.active;
        QString text;
        r.writeData(text);

        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(text)) << text.toStdString();
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("wrinkle"));
        EXPECT_EQ(root.attribute(QStringLiteral("active")), c.active ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(root.attribute(QStringLiteral("smooth")).toDouble(), c.smooth);

        const WrinkleRec back = parsed(text);
        EXPECT_EQ(back.smooth, c.smooth);
        EXPECT_EQ(back.shift, c.shift);
        EXPECT_EQ(back.active, c.active);
    }
}

// Texts come from project files: whatever they hold, reading succeeds and
// anything unusable takes the reading defaults (smooth 10, shift 1, inactive).
TEST(WrinkleRec, UnusableTextGivesTheReadingDefaults)
{
    // Each entity from b to g holds ten of the one before, so g stands for a million copies of a.
    const QString bomb = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
        "<wrinkle smooth=\"&g;\" shift=\"&g;\" active=\"1\"/>");
    // Fields fall back one by one: "one good value" keeps shift 2.5 while smooth becomes 10. The
    // oversized text is well-formed, since spaces may follow the root, so its length alone must
    // turn it down.
    const struct
    {
        const char* name;
        QString text;
        double smooth, shift;
        bool active;
    } cases[] = {
        {"empty", QString(), 10.0, 1.0, false},
        {"not xml", QStringLiteral("smooth=3"), 10.0, 1.0, false},
        {"cut short", QStringLiteral("<wrinkle smooth=\"3\""), 10.0, 1.0, false},
        {"other element", QStringLiteral("<fold smooth=\"3\" shift=\"4\" active=\"1\"/>"), 10.0, 1.0, false},
        {"attributes missing", QStringLiteral("<wrinkle/>"), 10.0, 1.0, false},
        {"words for numbers", QStringLiteral("<wrinkle smooth=\"wide\" shift=\"far\" active=\"yes\"/>"), 10.0, 1.0,
         false},
        {"not finite", QStringLiteral("<wrinkle smooth=\"nan\" shift=\"inf\" active=\"1\"/>"), 10.0, 1.0, true},
        {"overflowing", QStringLiteral("<wrinkle smooth=\"1e999\" shift=\"-1e999\"/>"), 10.0, 1.0, false},
        {"one good value", QStringLiteral("<wrinkle smooth=\"x\" shift=\"2.5\" active=\"7\"/>"), 10.0, 2.5, true},
        {"oversized", QStringLiteral("<wrinkle smooth=\"3\" shift=\"4\" active=\"1\"/>")
                          + QString(WrinkleRec::MaxTextLength, QLatin1Char(' ')),
         10.0, 1.0, false},
        {"entity expansion", bomb, 10.0, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ThreadCpuClock clock;
        const WrinkleRec r = parsed(c.text);
        EXPECT_LT(clock.elapsed(), std::chrono::seconds(5));
        EXPECT_EQ(r.smooth, c.smooth);
        EXPECT_EQ(r.shift, c.shift);
        EXPECT_EQ(r.active, c.active);
    }
}

TEST(WrinkleRec, ElementFormWritesAndReadsTheThreeAttributes)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("wrinkle"));
    WrinkleRec r;
    r.smooth = 4.25;
    r.shift = -0.5;
    r.active = false;
    r.writeData(e, doc, nullptr);
    EXPECT_EQ(e.attribute(QStringLiteral("shift")).toDouble(), -0.5);

    // A new record starts active with 10 and 1, so these three results can come only from the
    // attributes.
    WrinkleRec back;
    EXPECT_TRUE(back.readData(e, nullptr));
    EXPECT_EQ(back.smooth, 4.25);
    EXPECT_EQ(back.shift, -0.5);
    EXPECT_FALSE(back.active);
}
