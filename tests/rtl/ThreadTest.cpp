// TThread with Synchronize, Terminate and WaitFor on the main thread, and TCriticalSection.
#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Runs a lambda as the thread body.
class TLambdaThread : public TThread {
public:
    // The base is told to create the thread suspended: FBody is initialised after the base, and
    // Execute must not run before it exists. Each test calls Start itself.
    explicit TLambdaThread(std::function<void(TLambdaThread&)> Body) : TThread(true), FBody(std::move(Body)) {}
    // Stops the thread here and not in the base class, because FBody is destroyed before the base
    // destructor runs. Tests often have waited already, so a second WaitFor must return at once.
    ~TLambdaThread() override {
        Terminate();
        WaitFor();
    }
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TLambdaThread&)> FBody;
};

TEST(Thread, SynchronizeWhileTheMainThreadWaitsRunsOnTheMainThread) {
    std::vector<std::thread::id> RanOn;  // only touched on the main thread
    TLambdaThread T([&](TLambdaThread& Self) {
        // The main thread is inside WaitFor by then, or on its way there. It must run these calls
        // while it waits, or both threads would block for ever.
        for (int I = 0; I < 3; ++I) Self.Synchronize([&] { RanOn.push_back(std::this_thread::get_id()); });
    });
    EXPECT_FALSE(T.Finished());
    T.Start();
    T.WaitFor();
    EXPECT_TRUE(T.Finished());
    EXPECT_EQ(RanOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    // False means that no call was left in the queue.
    EXPECT_FALSE(CheckSynchronize());
}

TEST(Thread, StopWhileTheWorkerAsksForTheMainThread) {
    // The worker keeps calling Synchronize until it sees the request to stop:
    // the stop must serve those calls instead of waiting for ever.
    int Calls = 0;
    // Calls needs no atomic, since it is read and changed on the main thread only.
    TLambdaThread T([&](TLambdaThread& Self) {
        while (!Self.Terminated()) Self.Synchronize([&] { ++Calls; });
    });
    T.Start();
    while (Calls < 5) CheckSynchronize();
    T.Terminate();
    T.WaitFor();
    EXPECT_TRUE(T.Finished());
    // More than five is possible, because WaitFor may serve further calls before the worker sees
    // the request.
    EXPECT_GE(Calls, 5);
}

TEST(Thread, TerminateIsSeenByTheWorker) {
    std::atomic<bool> Running{false};
    TLambdaThread T([&](TLambdaThread& Self) {
        Running = true;
        while (!Self.Terminated()) std::this_thread::yield();
    });
    T.Start();
    while (!Running) std::this_thread::yield();
    // The worker is known to be in its loop here, so the request below reaches a running body.
    // Terminate only sets the flag; Finished is certain only after WaitFor.
    EXPECT_FALSE(T.Finished());
    T.Terminate();
    EXPECT_TRUE(T.Terminated());
    T.WaitFor();
    EXPECT_TRUE(T.Finished());
}

TEST(Thread, DestroyingARunningThreadStopsIt) {
    // Declared outside the block so that it outlives the thread and can be checked after the
    // destructor.
    std::atomic<bool> Ended{false};
    {
        TLambdaThread T([&](TLambdaThread& Self) {
            while (!Self.Terminated()) std::this_thread::yield();
            Self.Synchronize([] {});  // still served while the destructor waits
            Ended = true;
        });
        T.Start();
    }
    EXPECT_TRUE(Ended);
}

TEST(Thread, ExceptionsAreKeptOrPassedBack) {
    TLambdaThread Failing([](TLambdaThread&) { throw EListError("boom"); });
    Failing.Start();
    Failing.WaitFor();
    // An exception that leaves the body does not end the program: it is kept, with its class,
    // until someone asks for it.
    EXPECT_EQ(Failing.FatalExceptionMessage(), "boom");
    EXPECT_THROW(std::rethrow_exception(Failing.FatalException()), EListError);

    std::string Caught;
    TLambdaThread Asking([&](TLambdaThread& Self) {
        try {
            Self.Synchronize([] { throw ERegistryException("on the main thread"); });
        } catch (const ERegistryException& E) {
            // The exception was raised on the main thread but arrives in the worker that asked for
            // the call. As it is caught there, no fatal one is recorded.
            Caught = E.Message();
        }
    });
    Asking.Start();
    Asking.WaitFor();
    EXPECT_EQ(Caught, "on the main thread");
    EXPECT_FALSE(Asking.FatalException());
}

TEST(Thread, NeverStartedThreadWaitsForNothing) {
    TLambdaThread T([](TLambdaThread&) {});
    // There is no run to wait for, so this must return. The destructor calls it on such a thread
    // as well.
    T.WaitFor();
    EXPECT_FALSE(T.Finished());
}

TEST(Thread, SynchronizeOnTheMainThreadRunsAtOnce) {
    bool Ran = false;
    TThread::Synchronize([&] { Ran = true; });
    EXPECT_TRUE(Ran);
}

TEST(CriticalSection, GuardsASharedCounterAndIsRecursive) {
    TCriticalSection Lock;
    int Counter = 0;
    std::vector<std::thread> Workers;
    for (int W = 0; W < 4; ++W)
        Workers.emplace_back([&] {
            for (int I = 0; I < 1000; ++I) {
                TCriticalSectionLock Guard(Lock);
                // The same thread enters a second time. A lock that is not recursive would block
                // here for ever.
                TCriticalSectionLock Again(Lock);
                ++Counter;
            }
        });
    for (std::thread& W : Workers) W.join();
    EXPECT_EQ(Counter, 4000);
}

}  // namespace
