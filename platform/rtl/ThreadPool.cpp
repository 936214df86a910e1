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
    {
        const std::lock_guard<std::mutex> Lock(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& Thread : FThreads) Thread.join();
}

void TThreadPool::ForEachPart(size_t Parts, size_t Takers, const std::function<void(size_t, size_t)>& Part) {
    const std::lock_guard<std::mutex> OnePassAtATime(FPassLock);
    std::unique_lock<std::mutex> Lock(FLock);
    FPart = &Part;
    FParts = Parts;
    FNext = FFinished = 0;
    FTakers = 1;
    FMaxTakers = Takers;
    // Woken under the lock, the threads would only wait for it.
    Lock.unlock();
    FWake.notify_all();
    Lock.lock();
    TakeParts(Lock, 0);
    FDone.wait(Lock, [&] { return FFinished == FParts; });
    FPart = nullptr;
    FParts = FNext = FFinished = 0;
}

void TThreadPool::TakeParts(std::unique_lock<std::mutex>& Lock, size_t Taker) {
    while (FNext < FParts) {
        const size_t Part = FNext++;
        Lock.unlock();
        (*FPart)(Part, Taker);
        Lock.lock();
        if (++FFinished == FParts) FDone.notify_all();
    }
}

void TThreadPool::Work() {
    std::unique_lock<std::mutex> Lock(FLock);
    for (;;) {
        FWake.wait(Lock, [&] { return FStopping || (FNext < FParts && FTakers < FMaxTakers); });
        if (FStopping) return;
        TakeParts(Lock, FTakers++);
    }
}
