// The pass threads: every part of a pass is taken once, by no more takers
// than asked for, the caller among them, and passes from several callers
// take turns.
#include "platform/rtl/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace {

TEST(ThreadPool, EveryPartOnceByNoMoreTakersThanAsked) {
    struct TCase {
        size_t Parts, Takers;
    } Cases[] = {{0, 4}, {1, 4}, {7, 1}, {200, 3}, {200, TThreadPool::ThreadCap}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Parts) + " parts, " + std::to_string(Case.Takers) + " takers");
        std::vector<std::atomic<int>> Taken(Case.Parts);
        std::mutex Lock;
        std::set<size_t> Takers;
        std::set<std::thread::id> Threads;
        const std::thread::id Main = std::this_thread::get_id();
        TThreadPool::Shared().ForEachPart(Case.Parts, Case.Takers, [&](size_t Part, size_t Taker) {
            ++Taken[Part];
            const std::lock_guard<std::mutex> Guard(Lock);
            Takers.insert(Taker);
            Threads.insert(std::this_thread::get_id());
            if (Taker == 0) EXPECT_EQ(std::this_thread::get_id(), Main);
        });
        for (size_t Part = 0; Part < Case.Parts; ++Part) EXPECT_EQ(Taken[Part], 1) << Part;
        EXPECT_LE(Takers.size(), Case.Takers);
        EXPECT_EQ(Threads.size(), Takers.size()) << "one thread a taker";
        if (!Takers.empty()) EXPECT_LT(*Takers.rbegin(), Case.Takers);
    }
}

// Passes one right after the other: a thread that woke for one pass too late
// to join it must stay out of it and of the next, or a part would be taken
// twice or a taker's number given to two threads.
TEST(ThreadPool, PassesInARowKeepTheirPartsAndTakersApart) {
    for (int Pass = 0; Pass < 3000; ++Pass) {
        const size_t Parts = 2 + size_t(Pass % 37), Takers = 2 + size_t(Pass % 15);
        std::vector<std::atomic<int>> Taken(Parts);
        std::vector<std::atomic<std::thread::id>> ThreadOf(TThreadPool::ThreadCap);
        std::atomic<bool> Shared{false};
        TThreadPool::Shared().ForEachPart(Parts, Takers, [&](size_t Part, size_t Taker) {
            ++Taken[Part];
            std::thread::id None;
            if (!ThreadOf[Taker].compare_exchange_strong(None, std::this_thread::get_id()) &&
                None != std::this_thread::get_id())
                Shared = true;
        });
        for (size_t Part = 0; Part < Parts; ++Part) ASSERT_EQ(Taken[Part], 1) << "pass " << Pass << ", part " << Part;
        ASSERT_FALSE(Shared) << "pass " << Pass << ": two threads under one taker's number";
        for (size_t Taker = Takers; Taker < TThreadPool::ThreadCap; ++Taker)
            ASSERT_EQ(ThreadOf[Taker].load(), std::thread::id()) << "pass " << Pass << ": taker " << Taker;
    }
}

TEST(ThreadPool, PassesFromSeveralCallersTakeTurns) {
    std::atomic<int> Inside{0}, Most{0}, Done{0};
    std::vector<std::thread> Callers;
    for (int C = 0; C < 4; ++C)
        Callers.emplace_back([&] {
            for (int Pass = 0; Pass < 20; ++Pass)
                TThreadPool::Shared().ForEachPart(1, 1, [&](size_t, size_t) {
                    Most = std::max(Most.load(), ++Inside);
                    --Inside;
                    ++Done;
                });
        });
    for (std::thread& Caller : Callers) Caller.join();
    EXPECT_EQ(Done, 80);
    EXPECT_EQ(Most, 1);
}

TEST(ThreadPool, TakersFollowTheCapAndTheTestsSetting) {
    const size_t Saved = TThreadPool::MaxThreads();
    EXPECT_GE(TThreadPool::Cores(), 1u);
    EXPECT_LE(TThreadPool::Cores(), TThreadPool::ThreadCap);
    for (const auto& [Set, Expected] : {std::pair<size_t, size_t>{0, 1}, {3, 3}, {1000, TThreadPool::ThreadCap}}) {
        TThreadPool::MaxThreads() = Set;
        EXPECT_EQ(TThreadPool::Takers(), Expected) << Set;
    }
    TThreadPool::MaxThreads() = Saved;
}

}  // namespace
