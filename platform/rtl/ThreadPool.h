#pragma once
// Threads kept for passes over large data (a filter's pass over a large
// catalogue, placing many files in one), started on the first pass and kept
// until the process ends: starting a dozen threads for every keystroke cost as
// much as the pass over a million names itself.
//
// A pass is one round. Its caller publishes the pass and the round's number
// in FRound and wakes the threads with one call; each thread that wakes in
// time joins the round by counting itself in FRound, which numbers it, and
// takes parts until none are left. The caller closes the round when it finds
// none left either, so that a thread that wakes late stays out of it, and
// returns once those that joined have left. Nothing is locked on the way:
// with a lock, the threads woken together queued up for it one by one, and
// fifteen parts of ten microseconds each on fifteen threads took 130.
#include "platform/rtl/Platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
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

    void TakeParts(size_t Taker);
    void Work();

    // FRound: the round's number, whether it is closed, the most threads it
    // takes and how many joined it, the caller first.
    static constexpr uint64_t Joined = 0xFF, MostShift = 8, Closed = uint64_t(1) << 16, NumberShift = 32;

    std::mutex FPassLock;
    // The pass, written by its caller before it opens the round (the release
    // store of FRound) and read by the threads that joined it (an acquire
    // exchange on FRound); not written again until they have left.
    const std::function<void(size_t, size_t)>* FPart = nullptr;
    size_t FParts = 0;
    uint32_t FNumber = 0;  // of the last round, the caller's alone
    std::atomic<size_t> FNext{0};
    std::atomic<uint64_t> FRound{0};
    // The number of the round to wake for, what the threads wait on.
    std::atomic<uint32_t> FWake{0};
    // How many of the threads that joined the round have left it.
    std::atomic<uint32_t> FLeft{0};
    std::atomic<bool> FStopping{false};
    std::vector<std::thread> FThreads;
};
