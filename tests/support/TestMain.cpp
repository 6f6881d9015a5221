#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <link.h>

namespace {

// The system's GL driver (a "*_dri.so" module) is unloaded when the X
// connection closes, and leaves a few blocks behind that the leak check,
// run after unloading, can no longer name. Pinned in memory, the driver
// stays nameable, so that its suppression matches it and nothing else.
int pinDriver(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && std::strstr(name, "_dri.so"))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// The status CTest reads as "skipped".
const int SkippedStatus = 77;

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Listing tests must not need a display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    if (listing)
        return RUN_ALL_TESTS();

    // Without an X server the tests still run; the ones that need a GL
    // context skip themselves.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    dl_iterate_phdr(pinDriver, nullptr);
    // CTest runs a suite per process: a run whose every case skipped itself
    // (a missing tool, no file to write) says so, rather than passing.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return SkippedStatus;
    return status;
}
