// The editor base: which object an editor shows, and how its list follows
// objects that are replaced.

#include "legacy/PropertiesBasics.h"
#include "templates/TLinearStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class ProbeEditor : public QWidget, public PropertiesBasics
{
public:
    ProbeEditor() : PropertiesBasics(this) {}
    void updateControls(const TGraphicsBase& object) override { shown.append(object); }
    QList<TGraphicsBase> shown;
};

} // namespace

TEST(PropertiesBasics, TheFirstObjectIsShownAndReplacementsKeepTheirPlace)
{
    TLinearStrokesTemplate a, b, c, d;
    ProbeEditor editor;
    editor.appendObject(a);
    editor.appendObject(b);
    editor.appendObject(c);
    ASSERT_EQ(editor.shown.size(), 1);
    EXPECT_EQ(editor.shown.first(), TGraphicsBase(a));
    EXPECT_EQ(editor.objects(), (QList<TGraphicsBase>{a, b, c}));

    // The second is replaced in place; an object not listed changes nothing;
    // neither calls a hook.
    editor.changeObject(b, d);
    EXPECT_EQ(editor.objects(), (QList<TGraphicsBase>{a, d, c}));
    editor.changeObject(b, a);
    EXPECT_EQ(editor.objects(), (QList<TGraphicsBase>{a, d, c}));
    EXPECT_EQ(editor.shown.size(), 1);

    // Listed twice: only the first entry gives way.
    editor.appendObject(a);
    editor.changeObject(a, b);
    EXPECT_EQ(editor.objects(), (QList<TGraphicsBase>{b, d, c, a}));

    editor.setObject(c);
    EXPECT_EQ(editor.objects(), (QList<TGraphicsBase>{c}));
    ASSERT_EQ(editor.shown.size(), 2);
    EXPECT_EQ(editor.shown.last(), TGraphicsBase(c));
}
