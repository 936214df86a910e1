// TThread and the main thread's queue of synchronized calls.
#include "platform/rtl/Classes.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct TSyncCall {
    std::function<void()> Method;
    std::exception_ptr Error;
    bool Done = false;
};

// One lock and one condition for the queue and for every thread's end, so
// that the main thread's WaitFor wakes for either.
std::mutex QueueMutex;
std::condition_variable QueueChanged;
std::deque<TSyncCall*> Queue;

// Initialised while libplatform-rtl.so is being loaded, on the loading thread.
const std::thread::id GMainThreadId = std::this_thread::get_id();

// Workers wake the main thread's event loop through an eventfd, which the
// toolkit's side watches (platform/vcl): they never touch a toolkit object, and
// the runtime needs nothing of the toolkit. The descriptor lives as long as
// the process.
std::atomic<int> WakeFd{-1};

void WakeMainThread() {
    int Fd = WakeFd.load();
    if (Fd < 0) return;
    const uint64_t One = 1;
    ssize_t Ignored = write(Fd, &One, sizeof One);
    (void)Ignored;
}

}  // namespace

int SynchronizeWakeFd() {
    if (WakeFd.load() < 0) WakeFd.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    return WakeFd.load();
}

bool IsMainThread() { return std::this_thread::get_id() == GMainThreadId; }

bool CheckSynchronize() {
    if (!IsMainThread()) return false;
    bool Ran = false;
    // One call at a time: a call that runs an event loop of its own lets the
    // next calls run from there.
    for (;;) {
        TSyncCall* Call = nullptr;
        {
            std::lock_guard Lock(QueueMutex);
            if (Queue.empty()) return Ran;
            Call = Queue.front();
            Queue.pop_front();
        }
        try {
            Call->Method();
        } catch (...) {
            Call->Error = std::current_exception();
        }
        {
            std::lock_guard Lock(QueueMutex);
            Call->Done = true;
        }
        QueueChanged.notify_all();
        Ran = true;
    }
}

void TThread::Synchronize(std::function<void()> Method) {
    if (IsMainThread()) {
        Method();
        return;
    }
    TSyncCall Call;
    Call.Method = std::move(Method);
    {
        std::lock_guard Lock(QueueMutex);
        Queue.push_back(&Call);
    }
    QueueChanged.notify_all();
    WakeMainThread();
    {
        std::unique_lock Lock(QueueMutex);
        QueueChanged.wait(Lock, [&] { return Call.Done; });
    }
    if (Call.Error) std::rethrow_exception(Call.Error);
}

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}

TThread::~TThread() {
    if (FStarted.load() && !FFinished.load()) {
        Terminate();
        WaitFor();
    }
    if (FThread.joinable()) FThread.join();
}

void TThread::AfterConstruction() {
    if (!FCreateSuspended && !FStarted.load()) Start();
}

void TThread::Start() {
    if (FStarted.exchange(true)) throw Exception("Cannot call Start on a running or terminated thread");
    FThread = std::thread(&TThread::Run, this);
}

void TThread::Run() {
    std::exception_ptr Error;
    try {
        Execute();
    } catch (...) {
        Error = std::current_exception();
    }
    {
        std::lock_guard Lock(QueueMutex);
        FFatalException = Error;
        FFinished.store(true);
    }
    QueueChanged.notify_all();
}

void TThread::WaitFor() {
    if (!FStarted.load() || std::this_thread::get_id() == FThread.get_id()) return;
    if (!IsMainThread()) {
        std::unique_lock Lock(QueueMutex);
        QueueChanged.wait(Lock, [&] { return FFinished.load(); });
        return;
    }
    for (;;) {
        CheckSynchronize();
        std::unique_lock Lock(QueueMutex);
        if (FFinished.load()) return;
        QueueChanged.wait(Lock, [&] { return FFinished.load() || !Queue.empty(); });
    }
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard Lock(QueueMutex);
    return FFatalException;
}

std::string TThread::FatalExceptionMessage() const {
    std::exception_ptr E = FatalException();
    if (!E) return std::string();
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& X) {
        return X.what();
    } catch (...) {
        return "Unknown exception";
    }
}
