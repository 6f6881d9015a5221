// The renderer's vertex store keeps arrays or the recipes that make them: a
// recipe is run on each read, and whatever it holds goes with its entry.
#include "rendering/VertexStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Arrays = VertexStore::VertexArrays;

Arrays strip(float x)
{
    return Arrays{QVector<float>{x, 0.0f, 0.0f, x + 1.0f, 1.0f, 0.0f}};
}

} // namespace

TEST(VertexStore, RecipesAreMadeOnEveryReadAndReplacedByArraysOrOtherRecipes)
{
    VertexStore store;
    EXPECT_TRUE(store.isEmpty());
    EXPECT_TRUE(store.value(7).isEmpty());

    int runs = 0;
    float x = 1.0f;
    store.insertRecipe(7, [&] {
        ++runs;
        return strip(x);
    });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(store.contains(7));
    EXPECT_EQ(store.value(7), strip(1.0f));
    // A read makes the arrays from what the recipe sees now.
    x = 5.0f;
    EXPECT_EQ(store.value(7), strip(5.0f));
    EXPECT_EQ(runs, 2);

    store.insert(7, strip(9.0f));
    EXPECT_EQ(store.value(7), strip(9.0f));
    EXPECT_EQ(runs, 2);
    store.insertRecipe(7, [] { return strip(3.0f); });
    EXPECT_EQ(store.value(7), strip(3.0f));

    store.insert(8, Arrays());
    EXPECT_EQ(store.size(), 2);
    EXPECT_EQ(store.keys(), (QList<quint32>{7, 8}));
    EXPECT_TRUE(store.value(8).isEmpty());
    EXPECT_TRUE(store.contains(8));
}

TEST(VertexStore, WhatARecipeHoldsGoesWithItsEntry)
{
    auto held = std::make_shared<int>(4);
    std::weak_ptr<int> watch = held;
    VertexStore store;
    store.insertRecipe(1, [held] { return strip(float(*held)); });
    store.insertRecipe(2, [held] { return strip(float(*held) * 2.0f); });
    held.reset();
    EXPECT_FALSE(watch.expired());

    EXPECT_EQ(store.remove(1), 1);
    EXPECT_EQ(store.remove(1), 0);
    EXPECT_FALSE(store.contains(1));
    EXPECT_FALSE(watch.expired());

    // Taken out, the entry still makes its arrays and keeps what it holds
    // until the taker lets it go.
    VertexStore taken = store.take(2);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.value(2), strip(8.0f));
    EXPECT_FALSE(watch.expired());
    taken.clear();
    EXPECT_TRUE(watch.expired());

    // Arrays stored over a recipe let it go too.
    auto more = std::make_shared<int>(1);
    watch = more;
    store.insertRecipe(3, [more] { return strip(float(*more)); });
    more.reset();
    store.insert(3, strip(0.0f));
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(store.take(99).isEmpty());
}
