#pragma once
// Folders read ahead on reader threads and handed to one consumer in exactly
// the order they were pushed, so that what the consumer builds does not depend
// on which reader finished first. The consumer pushes, the readers read at
// most a window of folders from the one it takes next, and a reader's
// exception reaches the consumer when it takes that folder.
//
// Push and Next are called on the consumer's thread; Read runs on a reader
// thread, or on the consumer's inside Next for a folder that no reader has
// taken yet (every folder, without readers).
//
// The consumer is the one thread every folder passes through, so its part
// takes no lock and frees nothing: the folders within the window sit in a
// ring of slots, a reader claims the next one with one atomic step and
// publishes its listing with another; the consumer swaps the listing it is
// done with into the slot, where the reader of that slot's next folder frees
// it, with the folder's path.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

template <class TListing>
class TReadAhead {
    static constexpr size_t CacheLine = 64;
    static constexpr std::chrono::microseconds SpinTime{100};

public:
    using TStop = std::function<bool()>;
    // Lists one folder; asks Stop between its steps and answers early when it says so.
    using TRead = std::function<TListing(const std::string& Dir, const TStop& Stop)>;

    // With no readers each folder is read in Next. Stop is the consumer's stop
    // request; the readers also stop when this object goes.
    TReadAhead(int Readers, TRead Read, TStop Stop)
        : FRead(std::move(Read)),
          FStop(std::move(Stop)),
          FMask(std::bit_ceil(uint32_t(16 * Readers + 64)) - 1),
          FSlots(new TSlot[FMask + 1]) {
        // A reader that cannot be started leaves its folders to the others, or to the consumer.
        FReaders.reserve(size_t(Readers));
        try {
            for (int I = 0; I < Readers; ++I) FReaders.emplace_back([this] { ReadFolders(); });
        } catch (const std::system_error&) {}
    }
    ~TReadAhead() {
        FClosing.store(true);
        FWake.fetch_add(1);
        FWake.notify_all();
        for (std::thread& Reader : FReaders) Reader.join();
    }
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    void Push(std::string Dir) {
        Queue(std::move(Dir));
        Publish();
    }
    // Several folders at once, in their order: at most one wake. They are
    // moved out of Dirs, which keeps its memory; a listing's goes back to a
    // reader with the listing.
    void Push(std::vector<std::string>& Dirs) {
        if (Dirs.empty()) return;
        for (std::string& Dir : Dirs) Queue(std::move(Dir));
        Publish();
    }

    // The listing of the next folder in push order, once it is read; false when
    // every pushed folder has been taken. Rethrows the exception of its read.
    // The listing Listing held before is handed to a reader, which frees it.
    bool Next(TListing& Listing) {
        if (FFront == FEnd) return false;
        TSlot& Slot = FSlots[FFront & FMask];
        uint32_t Front = FFront;
        if (Slot.Ready.load() == 0) {
            if (FClaimed.compare_exchange_strong(Front, Front + 1)) {
                // No reader has taken it: read here rather than waited for.
                const std::string Dir = std::move(Slot.Dir);
                Take();
                Listing = FRead(Dir, FStop);
                return true;
            }
            // A reader is at it. Most folders take it tens of microseconds, less
            // than falling asleep and being woken take on some machines.
            const auto Until = std::chrono::steady_clock::now() + SpinTime;
            while (Slot.Ready.load() == 0 && std::chrono::steady_clock::now() < Until) std::this_thread::yield();
            FWaiting.store(true);
            while (Slot.Ready.load() == 0) Slot.Ready.wait(0);
            FWaiting.store(false);
        }
        Slot.Ready.store(0, std::memory_order_relaxed);  // published again only with the slot's next folder
        std::swap(Listing, Slot.Listing);
        const std::exception_ptr Error = std::move(Slot.Error);
        Take();
        if (Error) std::rethrow_exception(Error);
        return true;
    }

private:
    // Aligned to cache lines, so that readers finishing neighbouring folders
    // do not write to the same line.
    struct alignas(CacheLine) TSlot {
        std::string Dir;
        TListing Listing{};
        std::exception_ptr Error;
        std::atomic<uint32_t> Ready{0};
    };

    uint32_t Window() const { return FMask + 1; }

    // Into the ring when it has room, else behind it.
    void Queue(std::string&& Dir) {
        if (FBacklog.empty() && FEnd - FFront < Window())
            FSlots[FEnd++ & FMask].Dir = std::move(Dir);
        else
            FBacklog.push_back(std::move(Dir));
    }

    // The front slot was taken: its place in the ring goes to the next folder waiting.
    void Take() {
        ++FFront;
        if (!FBacklog.empty()) {
            FSlots[FEnd++ & FMask].Dir = std::move(FBacklog.front());
            FBacklog.pop_front();
        }
        Publish();
    }

    // The queued slots become the readers'. Every store here and every look at
    // what the readers share costs the consumer a cache miss, and a wake a
    // system call and more, so it publishes a batch of slots at a time, unless
    // few published ones are left ahead of it, and wakes a reader only when
    // every reader sleeps and less than half the window is read ahead. A
    // reader that takes a folder wakes another while there are more folders
    // than readers awake, and one that finishes looks for more before it
    // sleeps, so most wakes are the readers' own work. No folder waits for a
    // wake: the consumer reads one that no reader has taken itself. A reader
    // counts itself sleeping before it looks a last time, so either it sees
    // the folders or it is counted.
    void Publish() {
        if (FEnd != FShown && (FEnd - FShown >= FBatch || FShown - FFront < FBatch)) {
            FShown = FEnd;
            FPublished.store(FEnd);
        } else if (FFront % FBatch != 0) {
            return;  // the readers are looked at once a batch, also when nothing new is queued
        }
        const uint32_t Running = FRunning.load();
        if (Running == 0 || FSleeping.load() != Running) return;
        const uint32_t Claimed = FClaimed.load();
        if (Claimed != FShown && Claimed - FFront < Window() / 2) Wake();
    }
    void Wake() {
        FWake.fetch_add(1);
        FWake.notify_one();
    }

    // Claims the next published slot no reader has; false when there is none.
    bool Claim(uint32_t& Seq) {
        Seq = FClaimed.load();
        while (int32_t(FPublished.load() - Seq) > 0)
            if (FClaimed.compare_exchange_weak(Seq, Seq + 1)) return true;
        return false;
    }

    void ReadFolders() {
        FRunning.fetch_add(1);
        const TStop Stop = [this] { return FClosing.load() || FStop(); };
        while (!FClosing.load()) {
            uint32_t Seq;
            if (!Claim(Seq)) {
                const uint32_t Seen = FWake.load();
                FSleeping.fetch_add(1);
                const bool Found = !FClosing.load() && Claim(Seq);
                if (!Found && !FClosing.load()) FWake.wait(Seen);
                FSleeping.fetch_sub(1);
                if (!Found) continue;
            }
            const uint32_t Sleeping = FSleeping.load();
            if (Sleeping > 0 && int32_t(FPublished.load() - FClaimed.load()) > int32_t(FRunning.load() - Sleeping))
                Wake();
            TSlot& Slot = FSlots[Seq & FMask];
            TListing Listing{};
            std::exception_ptr Error;
            try {
                Listing = FRead(Slot.Dir, Stop);
            } catch (...) {
                Error = std::current_exception();
            }
            // The listing the consumer left here is freed on this thread.
            Slot.Listing = std::move(Listing);
            Slot.Error = Error;
            std::string().swap(Slot.Dir);
            Slot.Ready.store(1);
            if (FWaiting.load()) Slot.Ready.notify_one();
        }
    }

    const TRead FRead;
    const TStop FStop;
    const uint32_t FMask;  // the window, a power of two, less one
    const std::unique_ptr<TSlot[]> FSlots;
    // The consumer's own: positions in push order, and the folders beyond the window.
    uint32_t FFront = 0;  // the folder Next takes
    uint32_t FEnd = 0;    // the first slot not yet filled
    uint32_t FShown = 0;  // what FPublished holds
    const uint32_t FBatch = Window() / 16;
    std::deque<std::string> FBacklog;
    // Shared with the readers.
    alignas(CacheLine) std::atomic<uint32_t> FPublished{0};
    alignas(CacheLine) std::atomic<uint32_t> FClaimed{0};
    alignas(CacheLine) std::atomic<uint32_t> FSleeping{0};
    alignas(CacheLine) std::atomic<uint32_t> FWake{0};     // changed to wake sleeping readers
    alignas(CacheLine) std::atomic<bool> FWaiting{false};  // the consumer waits for its front slot
    std::atomic<bool> FClosing{false};
    alignas(CacheLine) std::atomic<uint32_t> FRunning{0};  // readers started
    // Last: they start once everything above exists.
    std::vector<std::thread> FReaders;
};
