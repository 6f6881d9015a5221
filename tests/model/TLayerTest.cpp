/*
 * Builds small layer trees and checks how the active flag is set, cleared and searched for, how
 * the topmost layer is found, who receives key presses and what an XML round trip keeps. Calls
 * with a dot go through the handle, calls with an arrow reach the data object behind it, and
 * handles to one object see the same state. A change shows as change state 2, so a test sets the
 * state to 0 just before the step whose marking it checks. The later cases create objects from
 * type codes or read them from XML and use a cast to see which data class came out.
 */
#include "model/TLayer.h"

#include "ModelTestKinds.h"
#include "model/StorageData.h"
#include "model/TEngToolsProject.h"
#include "model/TLrWorking.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTemporaryDir>
#include <QKeyEvent>

namespace {

// A leaf that takes every key press it is offered and counts them.
class KeyBoxData : public modeltest::BoxData
{
public:
    bool keyPressed(QKeyEvent*) override
    {
        ++keys;
        return true;
    }
    int keys = 0;
};

// A layer that reports a section's type code, so that the search treats it as one.
class SectionLikeData : public TLayerData
{
public:
    unsigned int objectType() const override { return 0x1000182u; }
};

} // namespace

TEST(Layer, SetActiveMarksChangedOnlyOnChange)
{
    TLayer layer;
    EXPECT_FALSE(layer.isActive());
    // The state is put back to 0 before each step, so a 2 afterwards can only come from the
    // setActive call just made. Setting the value the layer already holds must leave the 0 alone.
    layer->setChangeState(0);
    layer.setActive(false);
    EXPECT_EQ(layer->changeState(), 0);
    layer.setActive(true);
    EXPECT_TRUE(layer.isActive());
    EXPECT_EQ(layer->changeState(), 2);
    layer->setChangeState(0);
    layer.setActive(true);
    EXPECT_EQ(layer->changeState(), 0);
}

TEST(Layer, ClearActiveWalksChildLayersOfAnInactiveLayer)
{
    TLayer top;
    TLayer middle;
    TLayer deep;
    TGraphicsGroup plain;
    TLayer insidePlain;
    top->addChild(middle);
    middle->addChild(deep);
    top->addChild(plain);
    plain->addChild(insidePlain);
    deep.setActive(true);
    insidePlain.setActive(true);
    top->setChangeState(0);
    // setActive(true) has already marked this layer with 2. Without the reset, the check for 2
    // after clearActive would pass even if clearing marked nothing.
    deep->setChangeState(0);

    top.clearActive();
    EXPECT_FALSE(deep.isActive());
    EXPECT_EQ(deep->changeState(), 2);
    // The top layer was inactive all along, so it gets no mark, yet the walk still goes through it
    // and through the inactive middle layer to reach the deep one.
    EXPECT_EQ(top->changeState(), 0);
    // Only layers are walked: a layer below a plain group keeps its flag.
    EXPECT_TRUE(insidePlain.isActive());
}

TEST(Layer, ActiveLayerSearch)
{
    // Tree: root layer { a: layer { box }, b: layer { box }, section { box } }
    struct Case {
        const char* name;
        std::function<void(const QMap<QString, TGraphicsBase>&)> select;
        const char* expected; // null: no result
    };
    // With selections in both a and b the answer is b, which is added to the root after a. A
    // selection inside a plain group counts for the nearest layer above it, here the root.
    const Case cases[] = {
        {"nothing selected", [](const QMap<QString, TGraphicsBase>&) {}, nullptr},
        {"root itself", [](const QMap<QString, TGraphicsBase>& m) { m["root"]->setSelected(true); }, "root"},
        {"object in a", [](const QMap<QString, TGraphicsBase>& m) { m["boxA"]->setSelected(true); }, "a"},
        {"objects in a and b: the upper one",
         [](const QMap<QString, TGraphicsBase>& m) {
             m["boxA"]->setSelected(true);
             m["boxB"]->setSelected(true);
         },
         "b"},
        {"object in the section gives the section",
         [](const QMap<QString, TGraphicsBase>& m) { m["boxS"]->setSelected(true); }, "section"},
        {"object in a plain group of the root",
         [](const QMap<QString, TGraphicsBase>& m) { m["boxG"]->setSelected(true); }, "root"},
    };
    for (const Case& c : cases) {
        QMap<QString, TGraphicsBase> m;
        TLayer root;
        TLayer a;
        TLayer b;
        TLayer section(new SectionLikeData);
        TGraphicsGroup group;
        m["root"] = root;
        m["a"] = a;
        m["b"] = b;
        m["section"] = section;
        // The map and the tree hold handles to the same box, so a case that selects it by name
        // changes the object the search will meet.
        m["boxA"] = modeltest::box(QRectF(0, 0, 1, 1));
        m["boxB"] = modeltest::box(QRectF(0, 0, 1, 1));
        m["boxS"] = modeltest::box(QRectF(0, 0, 1, 1));
        m["boxG"] = modeltest::box(QRectF(0, 0, 1, 1));
        root->addChild(a);
        root->addChild(b);
        root->addChild(section);
        root->addChild(group);
        a->addChild(m["boxA"]);
        b->addChild(m["boxB"]);
        section->addChild(m["boxS"]);
        group->addChild(m["boxG"]);
        c.select(m);

        // This layer is never part of the tree. When nothing is selected the search must return
        // false and leave the output equal to it, which shows that a failed search does not write
        // its result.
        const TLayer untouched;
        TLayer out = untouched;
        const bool found = root.getActiveLayer(out);
        EXPECT_EQ(found, c.expected != nullptr) << c.name;
        EXPECT_EQ(out, c.expected ? m[QString::fromLatin1(c.expected)] : TGraphicsBase(untouched)) << c.name;
    }
}

TEST(Layer, RootLayerFollowsLayerOwnersOnly)
{
    TLayer top;
    TLayer middle;
    TLayer deep;
    top->addChild(middle);
    middle->addChild(deep);
    EXPECT_EQ(deep.rootLayer(), top);
    EXPECT_EQ(top.rootLayer(), top);

    // The climb stops at the first owner that is no layer, so a layer directly below a plain group
    // is its own root.
    TGraphicsGroup plain;
    TLayer underPlain;
    plain->addChild(underPlain);
    EXPECT_EQ(underPlain.rootLayer(), underPlain);
}

TEST(Layer, WorkingLayerAndProjectKeepKeysFromChildren)
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    struct Case {
        const char* name;
        TLayer layer;
        bool passes;
    };
    // The three handles are all stored as TLayer, but each data object keeps its own class, and
    // that class decides whether a key press goes on to the children.
    const Case cases[] = {
        {"layer", TLayer(), true},
        {"working layer", TLrWorking(), false},
        {"project root", TEngToolsProject(), false},
    };
    for (const Case& c : cases) {
        // The raw pointer is kept only to read the counter. The child list of the layer keeps the
        // box alive for the rest of the round.
        auto* box = new KeyBoxData;
        c.layer->addChild(TGraphicsBase(box));
        EXPECT_EQ(c.layer->keyPressed(&event), c.passes) << c.name;
        // A count of 0 shows that the child was not even asked, which a false return value alone
        // would not prove.
        EXPECT_EQ(box->keys, c.passes ? 1 : 0) << c.name;
    }
}

TEST(Layer, KindsCodesAndHitTransparency)
{
    struct Case {
        unsigned int code;
        unsigned int reported;
        bool transparent;
    };
    // The factory also makes plain layers: they are written as "Layer", and
    // would otherwise vanish, with all they hold, when a file is loaded.
    const Case cases[] = {
        {0x1000181u, 0x1000181u, false},
        {0x1000185u, 0x1000181u, false},
        {0x1000110u, 0x1000110u, true},
        {0x1000184u, 0x1000184u, false},
        {0x1000180u, 0x1000180u, false},
    };
    for (const Case& c : cases) {
        const TGraphicsPersistent object = TObjects::createObject(c.code);
        ASSERT_FALSE(object.isNull()) << std::hex << c.code;
        EXPECT_EQ(object->objectType(), c.reported);
        auto* layer = dynamic_cast<TLayerData*>(object.data());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->isTransparentForHit(), c.transparent);
        // The project root is a layer by class, not by its code.
        EXPECT_EQ(TObjects::isLayer(layer->objectType()), c.code != 0x1000110u);
    }
    // These are indexes for the second factory function, a numbering apart from the type codes
    // above. Each must still give an object of a layer class.
    const int legacy[] = {5, 6, 16, 17, 31};
    for (int index : legacy)
        EXPECT_NE(dynamic_cast<TLayerData*>(TObjects::_create_persistent(index).data()), nullptr) << index;
    EXPECT_EQ(TLayer()->objectType(), 0x1000180u);
}

TEST(Layer, PlainLayersComeBackFromAFileWithTheirContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layers.xml"));
    TGraphicsGroup root;
    TLayer layer;
    layer->setCaption(QStringLiteral("plain"));
    TGraphicsGroup inner;
    inner->setCaption(QStringLiteral("inside"));
    layer->addChild(inner);
    root->addChild(layer);
    root->addChild(inner); // a second reference into the layer
    ASSERT_TRUE(root.writeDataToFile(path, QStringLiteral("Root")));

    TGraphicsGroup back;
    ASSERT_TRUE(back->readDataFromFile(path));
    ASSERT_EQ(back->getChildsCount(), 2);
    const TGraphicsBase layerBack = back->childAt(0);
    ASSERT_NE(dynamic_cast<TLayerData*>(layerBack.vxGraphics::data()), nullptr);
    EXPECT_EQ(layerBack->objectType(), 0x1000180u);
    EXPECT_EQ(layerBack->caption(), QStringLiteral("plain"));
    ASSERT_EQ(layerBack->getChildsCount(), 1);
    EXPECT_EQ(layerBack->childAt(0)->caption(), QStringLiteral("inside"));
    // The inner group was written from two places, so both places must come back as one shared
    // object and not as two equal copies.
    EXPECT_EQ(back->childAt(1), layerBack->childAt(0));
    back->clearAll();
    root->clearAll();
}

TEST(Layer, XmlIsTheGroupsAndForgetsTheActiveFlag)
{
    TLrWorking layer;
    // The flag is set before writing, so the inactive layer read back shows that the XML does not
    // carry it.
    layer.setActive(true);
    layer->setCaption(QStringLiteral("work"));
    layer->addChild(modeltest::box(QRectF(0, 0, 2, 2), QStringLiteral("b")));
    QDomDocument doc;
    StorageData storage;
    QDomElement element = layer->createDomElement(TObjects::typeToStr(layer->objectType()), doc, &storage);
    EXPECT_EQ(element.tagName(), QStringLiteral("LrWorking"));
    StorageData readStorage;
    const TLrWorking back(vEnvironment::readObject(element, &readStorage));
    ASSERT_NE(dynamic_cast<LrWorkingData*>(back.vxGraphics::data()), nullptr);
    EXPECT_FALSE(back.isActive());
    EXPECT_EQ(back->caption(), QStringLiteral("work"));
}
