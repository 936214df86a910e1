#include "platform/rtl/ThreadPool.h"

#include <algorithm>
#include <system_error>

size_t TThreadPool::Cores() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, ThreadCap); }

size_t& TThreadPool::MaxThreads() {
    static size_t Threads = Cores();
    return Threads;
}

size_t TThreadPool::Takers() { return std::clamp<size_t>(MaxThreads(), 1, ThreadCap); }

TThreadPool& TThreadPool::Shared() {
    static TThreadPool Pool;
    return Pool;
}

TThreadPool::TThreadPool() {
    // The caller of a pass is one of its takers.
    for (size_t I = 1; I < Cores(); ++I) try {
            FThreads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // the threads that did start share the parts
        }
}

TThreadPool::~TThreadPool() {
    FStopping.store(true);
    FWake.fetch_add(1);
    FWake.notify_all();
    for (std::thread& Thread : FThreads) Thread.join();
}

void TThreadPool::ForEachPart(size_t Parts, size_t Takers, const std::function<void(size_t, size_t)>& Part) {
    const std::lock_guard<std::mutex> OnePassAtATime(FPassLock);
    Takers = std::min(Takers, FThreads.size() + 1);
    if (Parts <= 1 || Takers <= 1) {
        for (size_t P = 0; P < Parts; ++P) Part(P, 0);
        return;
    }
    FPart = &Part;
    FParts = Parts;
    FNext.store(0, std::memory_order_relaxed);
    FLeft.store(0, std::memory_order_relaxed);
    ++FNumber;
    // Pairs with the acquire exchange that joins the round: the pass above is the joiner's to read.
    FRound.store(uint64_t(FNumber) << NumberShift | Takers << MostShift | 1, std::memory_order_release);
    FWake.store(FNumber, std::memory_order_release);
    FWake.notify_all();
    TakeParts(0);
    // No part is left, so no thread that joins from here on has work; it stays out.
    const uint64_t Round = FRound.fetch_or(Closed, std::memory_order_relaxed);
    const uint32_t Others = uint32_t(Round & Joined) - 1;
    // Pairs with each leaver's release increment: what its parts wrote is the caller's to read.
    for (int Spin = 0; FLeft.load(std::memory_order_acquire) != Others; ++Spin)
        if (Spin >= 1000) {
            const uint32_t Left = FLeft.load(std::memory_order_acquire);
            if (Left != Others) FLeft.wait(Left, std::memory_order_acquire);
        }
    FPart = nullptr;
}

void TThreadPool::TakeParts(size_t Taker) {
    // Relaxed: FNext only hands out numbers; what a part reads was published with the round.
    for (size_t P = FNext.fetch_add(1, std::memory_order_relaxed); P < FParts;
         P = FNext.fetch_add(1, std::memory_order_relaxed))
        (*FPart)(P, Taker);
}

void TThreadPool::Work() {
    uint32_t Seen = 0;
    for (;;) {
        FWake.wait(Seen, std::memory_order_acquire);
        if (FStopping.load()) return;
        Seen = FWake.load(std::memory_order_acquire);
        // Join the round if it is open, has room, and is not one this thread was in.
        uint64_t Round = FRound.load(std::memory_order_relaxed);
        bool In = false;
        while (!(Round & Closed) && (Round & Joined) < ((Round >> MostShift) & Joined) &&
               uint32_t(Round >> NumberShift) == Seen)
            if (FRound.compare_exchange_weak(Round, Round + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
                In = true;
                break;
            }
        if (!In) continue;
        TakeParts(size_t(Round & Joined));
        FLeft.fetch_add(1, std::memory_order_release);
        FLeft.notify_one();
    }
}
