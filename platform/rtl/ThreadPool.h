#pragma once
// Threads kept for passes over large data (a filter's pass over a large
// catalogue, placing many files in one), started on the first pass and kept
// until the process ends: starting a dozen threads for every keystroke cost as
// much as the pass over a million names itself.
#include "platform/rtl/Platform.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PLATFORM_API TThreadPool {
public:
    // No pass, nor the scan's reading, gains from more threads than this.
    static constexpr size_t ThreadCap = 16;
    // The machine's cores, at least one and at most ThreadCap.
    static size_t Cores();
    // A seam for the tests: how many threads a pass may take, the caller's
    // own among them; Cores() unless a test sets it.
    static size_t& MaxThreads();
    // MaxThreads() held to 1..ThreadCap.
    static size_t Takers();

    static TThreadPool& Shared();

    // Runs Part(0, Taker) to Part(Parts - 1, Taker) on at most Takers
    // threads, this one (Taker 0) among them, each taking the next part when
    // done with one, and returns when all are done. A thread held up elsewhere
    // keeps only the part it is on from the others. Without threads to be had
    // this thread does them all. One pass at a time: a second caller waits.
    void ForEachPart(size_t Parts, size_t Takers, const std::function<void(size_t Part, size_t Taker)>& Part);

private:
    TThreadPool();
    ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    // The parts nobody took yet, one at a time, outside the lock.
    void TakeParts(std::unique_lock<std::mutex>& Lock, size_t Taker);
    void Work();

    std::mutex FPassLock;
    std::mutex FLock;
    std::condition_variable FWake, FDone;
    const std::function<void(size_t, size_t)>* FPart = nullptr;
    size_t FParts = 0, FNext = 0, FFinished = 0, FTakers = 0, FMaxTakers = 0;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};
