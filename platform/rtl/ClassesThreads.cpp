// TThread and the main thread's queue of synchronized calls.
#include "platform/rtl/Classes.h"

#include <QCoreApplication>
#include <QMetaObject>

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

// Initialised while libplatform.so is being loaded, on the loading thread.
std::atomic<std::thread::id> GMainThreadId{std::this_thread::get_id()};

void WakeMainThread() {
  if (QCoreApplication* App = QCoreApplication::instance())
    QMetaObject::invokeMethod(App, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

}  // namespace

std::thread::id MainThreadId() { return GMainThreadId.load(); }
void SetMainThreadId(std::thread::id Id) { GMainThreadId.store(Id); }
bool IsMainThread() { return std::this_thread::get_id() == GMainThreadId.load(); }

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
