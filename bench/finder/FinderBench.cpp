// The finder's speed: a whole scan beside `find` and bare one-thread and
// 15-thread getdents64 walks over the same tree, on trees of 10,000 to 1,000,000 files
// and on Free Pascal's sources; the scan thread's share alone (what a scan adds
// to its catalogue, added on one thread); insertion into catalogues of up to
// 4,000,000 names, of the benchmark's own shape and of real unit files' shape;
// one keystroke over up to 4,000,000 names; and how long StopScan takes
// wherever the scan is, also in one folder of 1,000,000 files. Inputs come from
// make_tree.py; the folder is TOLVANE_FINDER_BENCH (default
// /tmp/tolvane-finder-bench). TOLVANE_SCAN_READERS sets the scan's readers
// (0: none), TOLVANE_NO_AVX2 keeps the filter at 16 bytes a step.
#include "finder/TextScan.h"
#include "finder/UnitCatalogue.h"
#include "finder/uUnitFinder.h"
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <thread>

namespace {

std::string InputDir() {
    const char* Env = std::getenv("TOLVANE_FINDER_BENCH");
    return Env && *Env ? Env : "/tmp/tolvane-finder-bench";
}
std::string TreeDir() { return InputDir() + "/tree/"; }
// The trees of the scaling figures, by file count; 200,000 is TreeDir.
std::string TreeDir(int64_t Files) {
    return Files == 200000 ? TreeDir() : InputDir() + "/tree-" + std::to_string(Files) + "/";
}
const std::string FpcSources = "/usr/share/fpcsrc/";

// The CPU time of every thread of the process, in milliseconds: the walks' and
// the scan's threads are not the benchmark's.
double ProcessCpuMs() {
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

std::vector<std::string> Names(int Count) {
    std::vector<std::string> Names;
    std::ifstream In(InputDir() + "/names-" + std::to_string(Count) + ".txt");
    for (std::string Line; std::getline(In, Line);) Names.push_back(Line);
    return Names;
}

// A finder over the generated tree with subfolders and the three default
// extensions, or over nothing; names to add as extra entries, if any.
class TBenchFinder : public TFrmUnitFinder {
public:
    TBenchFinder(std::string Dir, const std::vector<std::string>* Extra = nullptr)
        : TFrmUnitFinder(nullptr), FDir(std::move(Dir)), FExtra(Extra) {}
    using TFrmUnitFinder::AddEntry;
    using TFrmUnitFinder::StartScan;
    using TFrmUnitFinder::StopScan;
    using TFrmUnitFinder::UpdateList;
    void WaitForScan() {
        if (FScanThread) FScanThread->WaitFor();
    }
    void SetAutoComplete() { FAutoComplete = true; }
    size_t Count() {
        TCriticalSectionLock Lock(FCatalogueLock);
        return size_t(FCatalogue->Count());
    }
    size_t MemoryUsed() {
        TCriticalSectionLock Lock(FCatalogueLock);
        return FCatalogue->MemoryUsed();
    }

protected:
    void GetSearchDirs(TStringList& List) override {
        if (!FDir.empty()) List.Add(FDir);
    }
    bool SearchSubDirs() override { return true; }
    void GetExtensions(TStringList& List) override { List.SetCommaText(".pas,.inc,.int"); }
    void AddExtraEntries() override {
        if (!FExtra) return;
        for (const std::string& Name : *FExtra) {
            if (FScanThread->Terminated()) return;  // a subclass adding many entries checks as the scan does
            AddEntry(Name, "/extra/");
        }
    }

private:
    std::string FDir;
    const std::vector<std::string>* FExtra;
};

// ---- Scan -------------------------------------------------------------------

void BM_Find(benchmark::State& State) {
    const std::string Command = "find " + TreeDir(State.range(0)) +
                                " -type f \\( -iname '*.pas' -o -iname '*.inc' -o -iname '*.int' \\) > /dev/null";
    for (auto _ : State)
        if (std::system(Command.c_str()) != 0) State.SkipWithError("find failed");
}
BENCHMARK(BM_Find)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The walk and the scan run over the same trees (0: Free Pascal's sources), so each figure has its peer.
void OverTheTrees(benchmark::internal::Benchmark* B) {
    B->Arg(0)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
}

// One folder read with getdents64 into Buffer: how many visible entries it holds, its
// subfolders' paths added to Subfolders. What both walks do for each folder.
size_t ReadFolder(const std::string& Dir, std::vector<char>& Buffer, std::vector<std::string>& Subfolders) {
    const int Fd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return 0;
    size_t Entries = 0;
    for (ssize_t Got; (Got = getdents64(Fd, Buffer.data(), Buffer.size())) > 0;)
        for (ssize_t At = 0; At < Got;) {
            const auto* E = reinterpret_cast<const dirent64*>(Buffer.data() + At);
            At += E->d_reclen;
            if (E->d_name[0] == '.') continue;
            ++Entries;
            if (E->d_type == DT_DIR) Subfolders.push_back(Dir + E->d_name + "/");
        }
    close(Fd);
    return Entries;
}

// Breadth-first on one thread, one getdents64 read of every folder into a
// buffer, nothing sorted, nothing matched, no catalogue: the kernel's share.
void BM_GetdentsWalk(benchmark::State& State) {
    const std::string Root = State.range(0) == 0 ? FpcSources : TreeDir(State.range(0));
    std::vector<char> Buffer(64 * 1024);
    size_t Entries = 0;
    for (auto _ : State) {
        Entries = 0;
        std::deque<std::string> Queue{Root};
        std::vector<std::string> Found;
        while (!Queue.empty()) {
            const std::string Dir = std::move(Queue.front());
            Queue.pop_front();
            Entries += ReadFolder(Dir, Buffer, Found);
            for (std::string& Sub : Found) Queue.push_back(std::move(Sub));
            Found.clear();
        }
    }
    State.counters["entries"] = double(Entries);
}
BENCHMARK(BM_GetdentsWalk)->Apply(OverTheTrees);

// The same walk on 15 threads sharing one queue of folders, each read as
// above: the most the kernel gives here, the scan's limit.
void BM_GetdentsWalk15(benchmark::State& State) {
    constexpr int Threads = 15;
    const std::string Root = State.range(0) == 0 ? FpcSources : TreeDir(State.range(0));
    std::atomic<size_t> Entries = 0;
    const double CpuBefore = ProcessCpuMs();
    for (auto _ : State) {
        Entries = 0;
        std::mutex Lock;
        std::condition_variable Changed;
        std::deque<std::string> Queue{Root};
        int Busy = 0;  // folders taken and not yet done: the walk ends when none is and the queue is empty
        auto Walk = [&] {
            std::vector<char> Buffer(64 * 1024);
            std::vector<std::string> Found;
            size_t Seen = 0;
            std::unique_lock Held(Lock);
            for (;;) {
                Changed.wait(Held, [&] { return !Queue.empty() || Busy == 0; });
                if (Queue.empty()) break;
                const std::string Dir = std::move(Queue.front());
                Queue.pop_front();
                ++Busy;
                Held.unlock();
                Seen += ReadFolder(Dir, Buffer, Found);
                Held.lock();
                --Busy;
                for (std::string& Sub : Found) Queue.push_back(std::move(Sub));
                Found.clear();
                Changed.notify_all();
            }
            Entries += Seen;
        };
        std::vector<std::thread> Walkers;
        for (int I = 0; I < Threads; ++I) Walkers.emplace_back(Walk);
        for (std::thread& Walker : Walkers) Walker.join();
    }
    State.counters["entries"] = double(Entries);
    State.counters["process_cpu_ms"] = (ProcessCpuMs() - CpuBefore) / double(State.iterations());
}
BENCHMARK(BM_GetdentsWalk15)->Apply(OverTheTrees);

// The whole scan of a tree (0: Free Pascal's sources), the catalogue built;
// per file beside, for the scaling from 10,000 to 1,000,000 files.
void BM_Scan(benchmark::State& State) {
    const std::string Root = State.range(0) == 0 ? FpcSources : TreeDir(State.range(0));
    TFormPtr<TBenchFinder> Finder = TForm::Create<TBenchFinder>(Root);
    Finder->WaitForScan();
    const double CpuBefore = ProcessCpuMs();
    for (auto _ : State) {
        Finder->StartScan();
        Finder->WaitForScan();
    }
    State.counters["process_cpu_ms"] = (ProcessCpuMs() - CpuBefore) / double(State.iterations());
    State.counters["entries"] = double(Finder->Count());
    State.counters["bytes_per_entry"] = double(Finder->MemoryUsed()) / double(Finder->Count());
    State.counters["readers"] = TUnitScan::ReaderCount();
    if (State.range(0) > 0)
        State.counters["ns_per_file"] = benchmark::Counter(double(State.iterations()) * double(State.range(0)),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                           benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_Scan)->Apply(OverTheTrees);

// The scan thread's share of a scan: the files a scan of the tree adds, in the
// order it adds them (folders breadth-first, each folder's matches of each
// extension in turn, in name order), added to a new catalogue on this one
// thread with no readers beside it, and put in order. Per file beside.
void BM_ScanCatalogue(benchmark::State& State) {
    struct TAdded {
        std::string_view File;
        uint32_t Dir;
    };
    std::vector<std::string> Dirs;
    std::string Files;
    std::vector<std::pair<size_t, size_t>> Spans;  // in Files, for each file
    std::vector<uint32_t> DirOf;
    const char* const Extensions[] = {".inc", ".int", ".pas"};  // sorted, as the scan searches them
    std::deque<std::string> Queue{TreeDir(State.range(0))};
    while (!Queue.empty()) {
        Dirs.push_back(std::move(Queue.front()));
        Queue.pop_front();
        TDirectoryReader Reader;
        Reader.Read(Dirs.back());
        for (const char* Extension : Extensions)
            for (size_t I = 0; I < Reader.Count(); ++I)
                if (!Reader.IsDirectory(I) && EndsText(Extension, Reader.Name(I))) {
                    Spans.emplace_back(Files.size(), Reader.Name(I).size());
                    Files.append(Reader.Name(I));
                    DirOf.push_back(uint32_t(Dirs.size() - 1));
                }
        for (size_t I = 0; I < Reader.Count(); ++I)
            if (Reader.IsSubDir(I)) Queue.push_back(Dirs.back() + std::string(Reader.Name(I)) + "/");
    }
    std::vector<TAdded> Added;
    for (size_t I = 0; I < Spans.size(); ++I)
        Added.push_back(TAdded{std::string_view(Files).substr(Spans[I].first, Spans[I].second), DirOf[I]});
    size_t Entries = 0;
    for (auto _ : State) {
        TUnitCatalogue Catalogue;
        for (const TAdded& File : Added) Catalogue.Add(File.File, Dirs[File.Dir], true);
        Entries = size_t(Catalogue.Count());
    }
    State.counters["entries"] = double(Entries);
    State.counters["added"] = double(Added.size());
    State.counters["ns_per_file"] = benchmark::Counter(double(State.iterations()) * double(State.range(0)),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_ScanCatalogue)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- Insertion ------------------------------------------------------------------

// Distinct names in the shape of unit names, the same on every run.
std::vector<std::string> MadeNames(size_t Count, uint32_t Seed) {
    static const char* const Parts[] = {"Sys",  "Utils", "Classes", "Str",  "Win", "Db",   "Grid", "Form",
                                        "Main", "Data",  "Net",     "Http", "Xml", "Json", "Math", "Types"};
    std::mt19937 Random(Seed);
    std::vector<std::string> Names;
    Names.reserve(Count);
    for (size_t I = 0; I < Count; ++I)
        Names.push_back(std::string(Parts[Random() % 16]) + Parts[Random() % 16] + std::to_string(I) +
                        (Random() % 2 ? ".pas" : ".inc"));
    std::shuffle(Names.begin(), Names.end(), Random);
    return Names;
}

// The time per name of adding More to a catalogue that holds Held, and the
// catalogue's memory per held entry beside it.
void TimeAdding(benchmark::State& State, std::span<const std::string> Held, const std::vector<std::string_view>& More) {
    size_t Memory = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto Catalogue = std::make_unique<TUnitCatalogue>();
        for (const std::string& Name : Held) Catalogue->Add(Name, "/held/", true);
        Memory = Catalogue->MemoryUsed();
        State.ResumeTiming();
        for (const std::string_view Name : More) Catalogue->Add(Name, "/more/", true);
        benchmark::DoNotOptimize(Catalogue->Count());  // the last of them in order too
        State.PauseTiming();
        Catalogue.reset();
        State.ResumeTiming();
    }
    State.counters["ns_per_name"] = benchmark::Counter(double(State.iterations()) * double(More.size()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::OneK::kIs1000);
    State.counters["bytes_per_entry"] = double(Memory) / double(Held.size());
}

// What one more name costs in a catalogue that holds Range(0) already: 100,000
// new names added to it, per name.
void BM_Insert(benchmark::State& State) {
    const std::vector<std::string> Held = MadeNames(size_t(State.range(0)), 1);
    // None is in Held, and they fall all over its order, as a scan's names do.
    // They lie one after the other, as a folder's listing does, so that what
    // is measured is the catalogue, not reading the names from all over the heap.
    std::string Listing;
    std::vector<std::string_view> More;
    for (std::string& Name : MadeNames(100000, 2)) Listing += Name.insert(Name.size() - 4, "n");
    for (size_t At = 0; At < Listing.size();) {
        const size_t Dot = Listing.find('.', At);
        More.push_back(std::string_view(Listing).substr(At, Dot + 4 - At));
        At = Dot + 4;
    }
    TimeAdding(State, Held, More);
}
BENCHMARK(BM_Insert)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Names shaped like real unit files: the file names of Free Pascal's and
// Lazarus's sources, each varied by a prefix and a number as a large
// installation's copies, forks and generated units vary them; distinct ignoring
// letter case, shuffled, the same on every run. The first Held are held, the
// next 100,000 added.
std::vector<std::string> RealNames(size_t Count) {
    std::vector<std::string> Files;
    for (const char* Root : {"/usr/share/fpcsrc", "/usr/lib/lazarus/2.2.6"}) {
        std::error_code Error;
        for (std::filesystem::recursive_directory_iterator It(Root, Error), End; !Error && It != End;
             It.increment(Error))
            if (It->is_regular_file(Error)) Files.push_back(It->path().filename().string());
    }
    std::sort(Files.begin(), Files.end(),
              [](const std::string& A, const std::string& B) { return strcasecmp(A.c_str(), B.c_str()) < 0; });
    Files.erase(
        std::unique(Files.begin(), Files.end(),
                    [](const std::string& A, const std::string& B) { return strcasecmp(A.c_str(), B.c_str()) == 0; }),
        Files.end());
    static const char* const Prefixes[] = {"",    "u",   "my",  "Lcl",  "fp",  "T",  "x",   "Test",
                                           "old", "New", "win", "gtk2", "qt5", "Db", "frm", "Laz"};
    std::vector<std::string> Names;
    Names.reserve(Count);
    if (Files.empty()) return Names;
    for (size_t Variant = 0; Names.size() < Count; ++Variant)
        for (size_t I = 0; I < Files.size() && Names.size() < Count; ++I) {
            const std::string& File = Files[I];
            const size_t Dot = std::min(File.rfind('.'), File.size());
            const size_t Number = Variant / std::size(Prefixes);
            Names.push_back(Prefixes[Variant % std::size(Prefixes)] + File.substr(0, Dot) +
                            (Number ? std::to_string(Number) : "") + File.substr(Dot));
        }
    std::shuffle(Names.begin(), Names.end(), std::mt19937(3));
    return Names;
}

// BM_Insert for names shaped like real unit files.
void BM_InsertRealNames(benchmark::State& State) {
    const size_t HeldCount = size_t(State.range(0));
    const std::vector<std::string> All = RealNames(HeldCount + 100000);
    std::string Listing;
    std::vector<size_t> Ends;
    for (size_t I = HeldCount; I < All.size(); ++I) Ends.push_back((Listing += All[I]).size());
    std::vector<std::string_view> More;
    for (size_t I = 0, At = 0; I < Ends.size(); At = Ends[I++])
        More.push_back(std::string_view(Listing).substr(At, Ends[I] - At));
    TimeAdding(State, std::span(All).first(HeldCount), More);
}
BENCHMARK(BM_InsertRealNames)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// ---- One keystroke -----------------------------------------------------------

// The catalogue's own share of a keystroke, for a common letter, a short and a
// longer text.
void BM_Filter(benchmark::State& State) {
    static const char* const Texts[] = {"e", "sys", "sysutils"};
    const char* const Text = Texts[State.range(1)];
    TUnitCatalogue Catalogue;
    for (const std::string& Name : Names(int(State.range(0)))) Catalogue.Add(Name, "/extra/", true);
    TMatches Matches;
    for (auto _ : State) {
        Matches = TMatches();  // a filter of its own, not the last one's again
        Catalogue.Filter(Text, Matches);
        benchmark::DoNotOptimize(Matches.IndexOfPrefix(Text));
    }
    State.SetLabel(Text);
    State.counters["listed"] = double(Matches.Count());
}
BENCHMARK(BM_Filter)
    ->ArgsProduct({{100000, 1000000, 4000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A keystroke is UpdateList: filter, list update, prefix search, selection,
// completion and path line, timed by hand. The repaint that follows shows the
// result on screen; it costs the same for any catalogue and is reported beside.
// Typing "sysutils" key by key; then one letter found in most names.
void Keystrokes(benchmark::State& State, const std::vector<std::string>& Texts) {
    const std::vector<std::string> Extra = Names(int(State.range(0)));
    // The scan adds the names, as a scan's last files they are in order when it ends.
    TFormPtr<TBenchFinder> Finder = TForm::Create<TBenchFinder>("", &Extra);
    Finder->WaitForScan();
    Finder->Window()->show();
    QCoreApplication::processEvents();
    size_t Next = 0;
    double Painting = 0, Worst = 0;
    std::string WorstText;
    // Each text's keys, for the worst of their medians: on a shared machine one
    // key now and then waits for a core whatever it does.
    std::map<std::string, std::vector<double>> Keys;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Finder->SetAutoComplete();
        const std::string& Text = Texts[Next++ % Texts.size()];
        Finder->UpdateList(Text);
        const auto Updated = std::chrono::steady_clock::now();
        const double Took = std::chrono::duration<double, std::milli>(Updated - Start).count();
        if (Took > Worst) Worst = Took, WorstText = Text;
        Keys[Text].push_back(Took);
        Finder->lbUnits->View()->viewport()->repaint();
        const auto Painted = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(Updated - Start).count());
        Painting += std::chrono::duration<double, std::milli>(Painted - Updated).count();
    }
    State.counters["names"] = double(Finder->Count());
    State.counters["bytes_per_entry"] = double(Finder->MemoryUsed()) / double(Finder->Count());
    State.counters["repaint_ms"] = Painting / double(State.iterations());
    State.counters["worst_ms"] = Worst;
    double WorstMedian = 0;
    std::string WorstMedianText;
    for (auto& [Text, Took] : Keys) {
        std::nth_element(Took.begin(), Took.begin() + std::ptrdiff_t(Took.size() / 2), Took.end());
        if (Took[Took.size() / 2] > WorstMedian) WorstMedian = Took[Took.size() / 2], WorstMedianText = Text;
    }
    State.counters["worst_median_ms"] = WorstMedian;
    State.SetLabel("worst key: " + WorstText + ", worst median: " + WorstMedianText);
}

void BM_KeystrokeTyping(benchmark::State& State) {
    Keystrokes(State, {"s", "sy", "sys", "sysu", "sysut", "sysuti", "sysutil", "sysutils"});
}
BENCHMARK(BM_KeystrokeTyping)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Typing four names letter by letter, each after the last was cleared, the
// third letter of each deleted once and typed again (Backspace): the worst key
// is the figure.
void BM_KeystrokeWords(benchmark::State& State) {
    std::vector<std::string> Texts;
    for (const std::string Word : {"sysutils", "classes", "str", "tform"})
        for (size_t Length = 1; Length <= Word.size(); ++Length) {
            Texts.push_back(Word.substr(0, Length));
            if (Length == 3) Texts.push_back(Word.substr(0, 2)), Texts.push_back(Word.substr(0, 3));
        }
    Keystrokes(State, Texts);
}
BENCHMARK(BM_KeystrokeWords)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_KeystrokeCommonLetter(benchmark::State& State) { Keystrokes(State, {"e"}); }
BENCHMARK(BM_KeystrokeCommonLetter)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// ---- StopScan ------------------------------------------------------------------

// Stops scans after ever later delays and reports the longest stop. Over the
// tree followed by 1,000,000 extra names (0), the stop meets the walk, the
// extra entries, the refresh over 1,000,000 names and the caption; in one
// folder of 1,000,000 files (1), the read of the folder, its sort and the
// half million matches.
void BM_StopScan(benchmark::State& State) {
    const std::vector<std::string> Extra = State.range(0) == 0 ? Names(1000000) : std::vector<std::string>();
    TFormPtr<TBenchFinder> Finder =
        TForm::Create<TBenchFinder>(State.range(0) == 0 ? TreeDir() : InputDir() + "/flat/", &Extra);
    Finder->StopScan();
    Finder->edUnitName->SetText("sys");
    double Longest = 0;
    int Delay = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Finder->StartScan();
        std::this_thread::sleep_for(std::chrono::milliseconds(Delay));
        Delay = (Delay + 37) % 1500;
        State.ResumeTiming();
        const auto Start = std::chrono::steady_clock::now();
        Finder->StopScan();
        Longest = std::max(Longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
    }
    State.counters["longest_ms"] = Longest;
}
BENCHMARK(BM_StopScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(80);

}  // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    if (std::getenv("TOLVANE_NO_AVX2")) TTextScan::UseAvx2() = false;
    if (const char* Readers = std::getenv("TOLVANE_SCAN_READERS")) TUnitScan::Readers = std::atoi(Readers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
