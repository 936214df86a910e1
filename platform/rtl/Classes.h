#pragma once
// String lists and threads, with the main thread's queue of synchronized calls.
#include "platform/rtl/Platform.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// ---- TStringList ----------------------------------------------------------
// Items compare by CompareText. A bad index raises EListError
// "List index out of bounds (N)".

enum TDuplicates { dupIgnore, dupAccept, dupError };

class PLATFORM_API TStringList {
public:
    TStringList() = default;

    // Sorted: inserted at its place; when an equal item is present, dupIgnore
    // answers its index, dupAccept inserts beside it and dupError raises
    // EListError.
    int Add(const std::string& S);
    void AddStrings(const TStringList& Strings);
    void Assign(const TStringList& Source) { *this = Source; }
    // Insert and Put raise EListError on a sorted list.
    void Insert(int Index, const std::string& S);
    void Delete(int Index);
    void Clear() { FItems.clear(); }

    // Binary search on a sorted list; a linear search otherwise.
    int IndexOf(const std::string& S) const;
    // True and the (first) index of S, or false and the index where S belongs.
    // On an unsorted list: a linear search, the insertion index being Count().
    bool Find(const std::string& S, int& Index) const;

    int Count() const { return int(FItems.size()); }
    const std::string& operator[](int Index) const { return Strings(Index); }
    const std::string& Strings(int Index) const;
    void Put(int Index, const std::string& S);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);  // sorting now; equal items stay
    void Sort();
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

    // Items joined by ',', quoted with '"' when they hold a blank, a control
    // character, a comma or a quote; one empty item is "".
    std::string CommaText() const;
    // Clears, then adds each item (so a sorted list sorts and drops duplicates).
    void SetCommaText(const std::string& Value);

    std::vector<std::string>::const_iterator begin() const { return FItems.begin(); }
    std::vector<std::string>::const_iterator end() const { return FItems.end(); }

private:
    void CheckIndex(int Index, int Limit) const;

    std::vector<std::string> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
};

using TStrings = TStringList;

// ---- The main thread ------------------------------------------------------
// The main thread is the one that loaded libplatform-rtl.so.

PLATFORM_API bool IsMainThread();
// Runs the synchronized calls waiting for the main thread; answers whether
// it ran any. Call it on the main thread. While a QCoreApplication exists,
// every queued call also wakes its event loop, which then runs this.
PLATFORM_API bool CheckSynchronize();
// The descriptor that becomes readable when a synchronized call waits for the
// main thread; whoever runs the main thread's event loop watches it and then
// calls CheckSynchronize. Made on the first call, on the main thread; -1 when
// it cannot be.
PLATFORM_API int SynchronizeWakeFd();

// ---- TThread --------------------------------------------------------------

class PLATFORM_API TThread {
public:
    // Created suspended, Start() runs Execute. Not suspended, the thread starts
    // in AfterConstruction(), which the creator calls once the most derived
    // object is built (a C++ constructor cannot yet run the derived Execute).
    explicit TThread(bool CreateSuspended);
    // If still running: Terminate and WaitFor. A subclass whose Execute uses
    // the subclass's own members must stop the thread in its own destructor.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void AfterConstruction();
    void Start();
    // Sets the termination request that Execute is expected to check.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    // Returns when Execute has ended (at once when never started). On the main
    // thread it keeps running synchronized calls meanwhile.
    void WaitFor();
    bool Finished() const { return FFinished.load(); }

    // The exception that escaped Execute, if any; it never ends the process.
    std::exception_ptr FatalException() const;
    std::string FatalExceptionMessage() const;

    // Runs Method on the main thread and returns when it has run; from the
    // main thread it just runs it. An exception it throws is rethrown here.
    // Usable from any thread, inside or outside a TThread's Execute.
    static void Synchronize(std::function<void()> Method);

protected:
    virtual void Execute() = 0;

private:
    void Run();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFinished{false};
    bool FCreateSuspended;
    std::exception_ptr FFatalException;  // guarded by the queue lock
};
