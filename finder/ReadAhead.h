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
//
// A folder's place in push order, its sequence number, says where it is:
//
//   Queued   Seq < FEnd: its path is in its slot (FSlots[Seq & FMask]); the
//            readers may take it once Seq < FPublished.
//   Claimed  Seq < FClaimed: one thread, a reader or the consumer, moved
//            FClaimed past it and reads it; its slot's State is still Queued.
//   Ready    its slot's State is Ready: the listing (or the exception) is in
//            the slot, for the consumer.
//   Taken    Seq < FFront: the consumer has its listing; the slot's State is
//            Queued again, for the folder Seq + the window.
//
// One folder's life, in a window of 128: the consumer pushes /src/a/ as
// folder 200. Queue puts its path into slot 200 & 127 = 72 (the folder 72
// that was there was taken, else the path waits in FBacklog). Publish stores
// FPublished = 201 or more, and wakes a reader if all sleep. A reader's Claim
// moves FClaimed from 200 to 201, reads /src/a/, frees the listing of folder
// 72 that the consumer left in the slot by moving its own in, and stores
// State = Ready; it notifies only when the consumer said it waits. The
// consumer's Next at FFront = 200 sees Ready, stores Queued, swaps the
// listing out (leaving its previous one for the reader of folder 328 to
// free), and Take moves FFront to 201, filling slot 72 with folder 328 from
// the backlog. Had no reader claimed folder 200 when Next came to it, the
// consumer's own compare-exchange on FClaimed would have claimed it, and it
// would have read the folder itself.
//
// Memory order: every operation on the shared atomics is sequentially
// consistent, as written at each. What each pairs with:
// - FPublished: the consumer's store publishes the paths queued below it;
//   a reader's load in Claim acquires them.
// - FClaimed: a compare-exchange, by a reader or the consumer, gives one
//   thread each folder.
// - State: the reader's store of Ready releases the listing, the exception
//   and the emptied path; the consumer's load acquires them. Its store of
//   Queued needs no order of its own: the slot is next claimed only after
//   the consumer's later store to FPublished.
// - FSleeping and FPublished, FWaiting and State: each side stores one and
//   then loads the other (a reader counts itself sleeping, then looks for a
//   folder; the consumer publishes, then counts the sleepers; the consumer
//   says it waits, then looks at State; the reader stores State, then looks
//   whether it waits). Only sequential consistency orders a store before a
//   later load of another atomic, so that one side always sees the other's
//   step and no wake is lost.
// - FWake: changed before every notify; a sleeper waits on the value it read
//   before its last look, so a change in between is never slept through.
// - FRunning, FClosing: counts and a flag, read with the same order.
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
        FClosing.store(true, std::memory_order_seq_cst);
        FWake.fetch_add(1, std::memory_order_seq_cst);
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
        if (Slot.State.load(std::memory_order_seq_cst) != Ready) {
            if (FClaimed.compare_exchange_strong(Front, Front + 1, std::memory_order_seq_cst)) {
                // No reader has taken it: read here rather than waited for.
                const std::string Dir = std::move(Slot.Dir);
                Take();
                Listing = FRead(Dir, FStop);
                return true;
            }
            // A reader is at it. Most folders take it tens of microseconds, less
            // than falling asleep and being woken take on some machines.
            const auto Until = std::chrono::steady_clock::now() + SpinTime;
            while (Slot.State.load(std::memory_order_seq_cst) != Ready && std::chrono::steady_clock::now() < Until)
                std::this_thread::yield();
            FWaiting.store(true, std::memory_order_seq_cst);
            while (Slot.State.load(std::memory_order_seq_cst) != Ready)
                Slot.State.wait(Queued, std::memory_order_seq_cst);
            FWaiting.store(false, std::memory_order_seq_cst);
        }
        Slot.State.store(Queued, std::memory_order_relaxed);  // claimed again only after a later FPublished store
        std::swap(Listing, Slot.Listing);
        const std::exception_ptr Error = std::move(Slot.Error);
        Take();
        if (Error) std::rethrow_exception(Error);
        return true;
    }

private:
    // What a slot's own flag says; Claimed and Taken are told by the counters.
    enum TState : uint32_t { Queued, Ready };
    // Aligned to cache lines, so that readers finishing neighbouring folders
    // do not write to the same line.
    struct alignas(CacheLine) TSlot {
        std::string Dir;
        TListing Listing{};
        std::exception_ptr Error;
        std::atomic<TState> State{Queued};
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
            FPublished.store(FEnd, std::memory_order_seq_cst);
        } else if (FFront % FBatch != 0) {
            return;  // the readers are looked at once a batch, also when nothing new is queued
        }
        const uint32_t Running = FRunning.load(std::memory_order_seq_cst);
        if (Running == 0 || FSleeping.load(std::memory_order_seq_cst) != Running) return;
        const uint32_t Claimed = FClaimed.load(std::memory_order_seq_cst);
        if (Claimed != FShown && Claimed - FFront < Window() / 2) Wake();
    }
    void Wake() {
        FWake.fetch_add(1, std::memory_order_seq_cst);
        FWake.notify_one();
    }

    // Claims the next published slot no reader has; false when there is none.
    bool Claim(uint32_t& Seq) {
        Seq = FClaimed.load(std::memory_order_seq_cst);
        while (int32_t(FPublished.load(std::memory_order_seq_cst) - Seq) > 0)
            if (FClaimed.compare_exchange_weak(Seq, Seq + 1, std::memory_order_seq_cst)) return true;
        return false;
    }

    void ReadFolders() {
        constexpr auto Order = std::memory_order_seq_cst;
        FRunning.fetch_add(1, Order);
        const TStop Stop = [this] { return FClosing.load(std::memory_order_seq_cst) || FStop(); };
        while (!FClosing.load(Order)) {
            uint32_t Seq;
            if (!Claim(Seq)) {
                const uint32_t Seen = FWake.load(Order);
                FSleeping.fetch_add(1, Order);
                const bool Found = !FClosing.load(Order) && Claim(Seq);
                if (!Found && !FClosing.load(Order)) FWake.wait(Seen, Order);
                FSleeping.fetch_sub(1, Order);
                if (!Found) continue;
            }
            const uint32_t Sleeping = FSleeping.load(Order);
            if (Sleeping > 0 &&
                int32_t(FPublished.load(Order) - FClaimed.load(Order)) > int32_t(FRunning.load(Order) - Sleeping))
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
            Slot.State.store(Ready, Order);
            if (FWaiting.load(Order)) Slot.State.notify_one();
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
