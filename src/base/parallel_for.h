// Work shared out among threads: each index of a range taken by whichever
// thread is free next, the calling thread among them.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(i) once for every i in [0, count), on up to threads threads (0: one a
// core); returns when all are done. With no thread to be had, all run here.
template <class Work>
void parallel_for(size_t count, int threads, Work&& work) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>(count, static_cast<size_t>(std::clamp(threads, 1, 64))) - (count > 0);
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> workers;
    try {
        for (size_t t = 0; t < helpers; ++t) workers.emplace_back(run);
    } catch (const std::system_error&) {
        // Fewer threads than asked: those made and this one share the work.
    }
    run();
    for (std::thread& worker : workers) worker.join();
}
