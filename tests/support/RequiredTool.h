#pragma once

#include <gtest/gtest.h>

#include <QString>

// Tests that lean on outside programs (Ghostscript, poppler, rsvg, the
// reference clipper) or on an OpenGL context skip themselves where these are
// missing. On CI (CI=true) the same absence fails the test instead, so the
// suite cannot shrink without anyone noticing.
namespace testsupport {

bool onCi();

// Full path of an installed program; empty when it is not on the PATH.
QString findProgram(const char* name);

} // namespace testsupport

// Use in a test body (it returns from it): skips, or on CI fails, with the
// reason when `available` is false.
#define QUILLION_REQUIRE(available, what)                                                         \
    do {                                                                                          \
        if (!(available)) {                                                                       \
            if (::testsupport::onCi())                                                            \
                FAIL() << (what) << " is missing; on CI (CI=true) that fails the run";            \
            else                                                                                  \
                GTEST_SKIP() << (what) << " is missing here (scripts/test provides it)";          \
        }                                                                                         \
    } while (0)
