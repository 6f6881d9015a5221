// Gallery templates applied to forms, kind conversions and source pictures
// replaced, each undone and redone.

#include "UndoTestSupport.h"

#include "commands/commChangeSourcePict.h"
#include "commands/commChangeTemplates.h"
#include "commands/commChangeTypeTemplates.h"
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

using namespace undotest;

namespace {

const unsigned int IntervalProperty = 0x11000001u;

struct TwoForms
{
    SampleDocument sample;
    vGLWidget view;
    TFreeMesh first{QRectF(0, 0, 50, 50)};
    TFreeMesh second{QRectF(60, 0, 50, 50)};
    TLinearStrokesTemplate firstOwn;
    TCircleStrokesTemplate secondOwn;
    TwoForms()
    {
        first->addTemplate(firstOwn);
        second->addTemplate(secondOwn);
        sample.model->addChild(first);
        sample.model->addChild(second);
        view.installDocument(sample.document);
    }
};

} // namespace

// Each form gets copies of its own: changing one form's template leaves the
// other's alone; undo gives back the very objects, in their order.
TEST(commChangeTemplates, FormsGetIndependentCopiesAndUndoGivesTheObjectsBack)
{
    TwoForms t;
    TLinearStrokesTemplate extra;
    t.first->addTemplate(extra);
    const QList<TGraphicsBase> firstBefore = TGraphicsGroup(t.first)->children();
    const QList<TGraphicsBase> secondBefore = TGraphicsGroup(t.second)->children();

    TLinearStrokesTemplate galleryA;
    TCircleStrokesTemplate galleryB;
    const QList<TGraphicsBase> gallery = {galleryA, galleryB};
    t.view.execute(new commChangeTemplates(QStringLiteral("change templates"), {t.first, t.second}, gallery, &t.view),
                   true);
    ASSERT_EQ(t.first->getChildsCount(), 2);
    ASSERT_EQ(t.second->getChildsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TGraphicsBase a = t.first->childAt(i);
        const TGraphicsBase b = t.second->childAt(i);
        EXPECT_EQ(a->objectType(), gallery.at(i)->objectType());
        EXPECT_NE(a, gallery.at(i));
        EXPECT_NE(a, b);
        EXPECT_EQ(a->owner(), TGraphicsBase(t.first));
    }
    const TGraphicsBase a = t.first->childAt(0);
    const TGraphicsBase b = t.second->childAt(0);
    const double was = b->getPropertyDouble(IntervalProperty, -1);
    a->setPropertyDouble(IntervalProperty, was + 1.5);
    EXPECT_EQ(b->getPropertyDouble(IntervalProperty, -1), was);
    EXPECT_EQ(galleryA->getPropertyDouble(IntervalProperty, -1), was);

    t.view.undo();
    EXPECT_EQ(TGraphicsGroup(t.first)->children(), firstBefore);
    EXPECT_EQ(TGraphicsGroup(t.second)->children(), secondBefore);
    t.view.redo();
    EXPECT_EQ(t.first->getChildsCount(), 2);
}

// Converting a selection of one template of the new kind and one of another
// converts only the second; the first stays selected, the new one takes the
// old one's place in its form and in the selection.
TEST(commChangeTypeTemplates, AMixedSelectionConvertsOnlyTheOtherKind)
{
    TwoForms t;
    const unsigned int circleType = t.secondOwn->objectType();
    t.firstOwn->setPropertyDouble(IntervalProperty, 7.25);
    t.view.setSelection({t.secondOwn, t.firstOwn}, false);
    t.view.execute(new commChangeTypeTemplates(QStringLiteral("change templates"), {t.secondOwn, t.firstOwn},
                                               circleType, &t.view),
                   true);
    EXPECT_EQ(TGraphicsBase(t.second->childAt(0)), TGraphicsBase(t.secondOwn));
    const TGraphicsBase converted = t.first->childAt(0);
    ASSERT_FALSE(converted.isNull());
    EXPECT_NE(converted, TGraphicsBase(t.firstOwn));
    EXPECT_EQ(converted->objectType(), circleType);
    EXPECT_EQ(converted->owner(), TGraphicsBase(t.first));
    EXPECT_NEAR(converted->getPropertyDouble(IntervalProperty, -1), 7.25, 1e-6);
    EXPECT_EQ(t.view.selection(false)->children(), (QList<TGraphicsBase>{t.secondOwn, converted}));

    t.view.undo();
    EXPECT_EQ(TGraphicsBase(t.first->childAt(0)), TGraphicsBase(t.firstOwn));
    EXPECT_EQ(t.first->getChildsCount(), 1);
    EXPECT_EQ(t.view.selection(false)->children(), (QList<TGraphicsBase>{t.secondOwn, t.firstOwn}));
    t.view.redo();
    EXPECT_EQ(TGraphicsBase(t.first->childAt(0)), converted);
}

// Undo of a replaced source is exact: a section that inherited its picture
// inherits again, and the inherited picture keeps its own owner; a section
// with a picture of its own gets that one back.
TEST(commChangeSourcePict, UndoGivesTheSectionWhatItHad)
{
    QImage pixels(4, 3, QImage::Format_ARGB32);
    pixels.fill(Qt::gray);
    vDocument document{TPict(pixels, 1.0, 1.0), TLrSection(QStringLiteral("model"))};
    TLrSection inner(QStringLiteral("inner"));
    TGraphicsGroup(document.model())->addChild(inner);
    vGLWidget view;
    view.installDocument(document);
    const TPict inherited = document.documentPict();
    const TGraphicsBase inheritedOwner = inherited->owner();
    ASSERT_EQ(inner.sourcePict(true), inherited);
    ASSERT_TRUE(inner.sourcePict(false).isNull());

    const TPict replacement(pixels, 2.0, 2.0);
    view.execute(new commChangeSourcePict(QStringLiteral("Replace Source"), inner, replacement, &view, true), true);
    EXPECT_EQ(inner.sourcePict(true), replacement);
    view.undo();
    EXPECT_TRUE(inner.sourcePict(false).isNull());
    EXPECT_EQ(inner.sourcePict(true), inherited);
    EXPECT_EQ(inherited->owner(), inheritedOwner);

    // With a picture of its own, that very picture comes back.
    const TPict own(pixels, 1.0, 1.0);
    inner.setSourcePict(own);
    view.execute(new commChangeSourcePict(QStringLiteral("Replace Source"), inner, replacement, &view, false), true);
    view.undo();
    EXPECT_EQ(inner.sourcePict(false), own);
    view.redo();
    EXPECT_EQ(inner.sourcePict(false), replacement);
}
