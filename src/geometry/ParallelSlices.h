#pragma once

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs f(begin, end) over [0, n) in up to 4 contiguous slices at once, each
// of at least `grain` items; the CPU filters use it for rows and columns
// that are independent of each other. An exception in any slice is handed
// on to the caller once all slices are done.
template <typename F>
void parallelSlices(int n, int grain, F f)
{
    const int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    const int slices = std::min(threads, n / grain);
    if (slices <= 1) {
        f(0, n);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    auto guarded = [&](int begin, int end) {
        try {
            f(begin, end);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(slices - 1);
    for (int s = 1; s < slices; ++s) {
        const int begin = int((long long)n * s / slices);
        const int end = int((long long)n * (s + 1) / slices);
        try {
            pool.emplace_back(guarded, begin, end);
        } catch (...) {
            // No thread to be had: the slice runs here instead.
            guarded(begin, end);
        }
    }
    guarded(0, int((long long)n / slices));
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
