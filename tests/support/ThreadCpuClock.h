#pragma once

// The processor time this thread has spent. Bounds on how long a step may
// take are put on it rather than on the wall clock: on a loaded machine a
// test also waits for the processor, and that is no fault of the code under
// test.

#include <chrono>
#include <ctime>

namespace testsupport {

class ThreadCpuClock
{
public:
    ThreadCpuClock() : _start(now()) {}

    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now() - _start);
    }

private:
    static std::chrono::nanoseconds now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }

    std::chrono::nanoseconds _start;
};

} // namespace testsupport
