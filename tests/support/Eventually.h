#pragma once

// Waiting for a window, a render or a delayed slot, then judging the outcome
// with gtest.
//
// Qt's QTRY_* and QVERIFY/QCOMPARE macros cannot be used inside a gtest case:
// a failing check records the failure in Qt's own test log and leaves the case
// by a bare `return`, which gtest counts as a pass. Including this header turns
// any use of them into a compile error.

#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// Long enough for a window test at a load of thirty on a shared X server; the
// waits end as soon as their condition holds.
constexpr int EventuallyDeadlineMs = 10000;

} // namespace testsupport

#define EVENTUALLY_WITHIN(condition, timeoutMs)                                                                \
    do {                                                                                                       \
        /* The assertion below reads the condition once more and reports it. */                             \
        const bool eventuallyHeld_ = QTest::qWaitFor([&] { return bool(condition); }, (timeoutMs));            \
        Q_UNUSED(eventuallyHeld_);                                                                             \
        ASSERT_TRUE(condition);                                                                                \
    } while (0)

#define EVENTUALLY(condition) EVENTUALLY_WITHIN(condition, ::testsupport::EventuallyDeadlineMs)

#define EVENTUALLY_EQ(actual, expected)                                                                        \
    do {                                                                                                       \
        const bool eventuallyHeld_ =                                                                           \
            QTest::qWaitFor([&] { return (actual) == (expected); }, ::testsupport::EventuallyDeadlineMs);      \
        Q_UNUSED(eventuallyHeld_);                                                                             \
        ASSERT_EQ(actual, expected);                                                                           \
    } while (0)

#undef QVERIFY
#undef QCOMPARE
#undef QTRY_VERIFY
#undef QTRY_COMPARE
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_COMPARE_WITH_TIMEOUT
#define QVERIFY(...) static_assert(false, "QVERIFY passes a failing gtest case: use ASSERT_TRUE")
#define QCOMPARE(...) static_assert(false, "QCOMPARE passes a failing gtest case: use ASSERT_EQ")
#define QTRY_VERIFY(...) static_assert(false, "QTRY_VERIFY passes a failing gtest case: use EVENTUALLY")
#define QTRY_COMPARE(...) static_assert(false, "QTRY_COMPARE passes a failing gtest case: use EVENTUALLY_EQ")
#define QTRY_VERIFY_WITH_TIMEOUT(...) static_assert(false, "use EVENTUALLY_WITHIN")
#define QTRY_COMPARE_WITH_TIMEOUT(...) static_assert(false, "use EVENTUALLY_WITHIN")
