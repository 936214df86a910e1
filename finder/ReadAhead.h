#pragma once
// Folders read ahead on reader threads and handed to one consumer in exactly
// the order they were pushed, so that what the consumer builds does not depend
// on which reader finished first. The consumer pushes, the readers read at
// most Window folders beyond the one it waits for, and a reader's exception
// reaches the consumer when it takes that folder.
//
// Push and Next are called on the consumer's thread; Read runs on a reader
// thread, or on the consumer's inside Next for a folder that no reader has
// taken yet (every folder, without readers).
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

template <class TListing>
class TReadAhead {
public:
    using TStop = std::function<bool()>;
    // Lists one folder; asks Stop between its steps and answers early when it says so.
    using TRead = std::function<TListing(const std::string& Dir, const TStop& Stop)>;

    // With no readers each folder is read in Next. Stop is the consumer's stop
    // request; the readers also stop when this object goes.
    TReadAhead(int Readers, TRead Read, TStop Stop)
        : FRead(std::move(Read)), FStop(std::move(Stop)), FWindow(size_t(16 * Readers + 64)), FReaderCount(Readers) {
        for (int I = 0; I < Readers; ++I) FReaders.emplace_back([this] { ReadFolders(); });
    }
    ~TReadAhead() {
        {
            std::lock_guard<std::mutex> Lock(FLock);
            FClosing = true;
        }
        FWork.notify_all();
        for (std::thread& Reader : FReaders) Reader.join();
    }
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    void Push(std::string Dir) {
        std::vector<std::string> One;
        One.push_back(std::move(Dir));
        Push(std::move(One));
    }
    // Several folders at once, in their order: one lock, at most one wake.
    void Push(std::vector<std::string> Dirs) {
        if (Dirs.empty()) return;
        {
            std::lock_guard<std::mutex> Lock(FLock);
            for (std::string& Dir : Dirs) FSlots.push_back(std::make_shared<TSlot>(TSlot{std::move(Dir)}));
            if (!AllIdle()) return;  // a reader awake takes them and wakes the others
        }
        FWork.notify_one();
    }

    // The listing of the next folder in push order, once it is read; false when
    // every pushed folder has been taken. Rethrows the exception of its read.
    bool Next(TListing& Listing) {
        std::shared_ptr<TSlot> Slot;
        bool Wake = false;
        {
            std::unique_lock<std::mutex> Lock(FLock);
            // The memory of the listing taken before was mostly allocated by a
            // reader; a reader frees it too, which costs the consumer nothing.
            if (FReaderCount > 0) FSpent.push_back(std::move(Listing));
            if (FSlots.empty()) return false;
            if (FSlots.front()->Reading && !FSlots.front()->Ready) {
                FWaiting = true;
                FReady.wait(Lock, [this] { return FSlots.front()->Ready; });
                FWaiting = false;
            }
            Slot = std::move(FSlots.front());
            FSlots.pop_front();
            if (Slot->Reading)
                --FTaken;
            else
                Slot->Reading = true;  // read below, by this thread
            // The window moved on: a folder for the readers, if none is awake to take it.
            Wake = AllIdle() && FSlots.size() >= FWindow;
        }
        if (Wake) FWork.notify_one();
        // A folder no reader has taken yet is read here rather than waited for.
        if (!Slot->Ready) return Listing = FRead(Slot->Dir, FStop), true;
        if (Slot->Error) std::rethrow_exception(Slot->Error);
        Listing = std::move(Slot->Listing);
        return true;
    }

private:
    struct TSlot {
        std::string Dir;
        bool Reading = false;
        bool Ready = false;
        TListing Listing{};
        std::exception_ptr Error;
    };

    // Waking a reader costs the waker a system call and more; the consumer does
    // it only when no reader is awake. A reader that takes a folder wakes the
    // next one while there are more, and one that finishes looks for more
    // before it sleeps, so the wakes are the readers' own work.
    bool AllIdle() const { return FIdle == FReaderCount; }

    // The first slot no reader has taken, within the window; null when none.
    // Slots are taken in order, so the taken ones are the first FTaken.
    std::shared_ptr<TSlot> NextToRead() { return FTaken < std::min(FSlots.size(), FWindow) ? FSlots[FTaken] : nullptr; }

    void ReadFolders() {
        const TStop Stop = [this] { return FClosing.load() || FStop(); };
        std::unique_lock<std::mutex> Lock(FLock);
        for (;;) {
            std::shared_ptr<TSlot> Slot;
            ++FIdle;
            FWork.wait(Lock, [&] { return FClosing || (Slot = NextToRead()) != nullptr; });
            --FIdle;
            if (FClosing) return;
            Slot->Reading = true;
            ++FTaken;
            const std::string Dir = Slot->Dir;
            const bool More = FIdle > 0 && NextToRead();
            std::vector<TListing> Spent;
            Spent.swap(FSpent);
            Lock.unlock();
            if (More) FWork.notify_one();
            Spent.clear();
            TListing Listing{};
            std::exception_ptr Error;
            try {
                Listing = FRead(Dir, Stop);
            } catch (...) {
                Error = std::current_exception();
            }
            Lock.lock();
            Slot->Listing = std::move(Listing);
            Slot->Error = Error;
            Slot->Ready = true;
            // Wakes the consumer only for the folder it waits for.
            if (FWaiting && !FSlots.empty() && Slot == FSlots.front()) FReady.notify_one();
        }
    }

    const TRead FRead;
    const TStop FStop;
    const size_t FWindow;
    const int FReaderCount;
    std::mutex FLock;
    std::condition_variable FWork;              // a folder to read, or the end
    std::condition_variable FReady;             // a folder was read
    std::deque<std::shared_ptr<TSlot>> FSlots;  // from the one the consumer takes next
    std::vector<TListing> FSpent;               // taken by the consumer, for a reader to free
    size_t FTaken = 0;                          // slots from the first on that a reader has taken
    int FIdle = 0;                              // readers waiting for a folder
    bool FWaiting = false;                      // the consumer waits for the first folder
    std::atomic<bool> FClosing{false};          // changed under FLock, read by a reading reader without it
    std::vector<std::thread> FReaders;          // last: they start once everything above exists
};
