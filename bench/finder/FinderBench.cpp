// The finder's speed: a whole scan beside `find` and a plain readdir walk over
// the same tree, one keystroke over 100,000 and 1,000,000 names, and how long
// StopScan takes wherever the scan is. Inputs come from make_tree.py; the
// folder is TOLVANE_FINDER_BENCH (default /tmp/tolvane-finder-bench).
#include "finder/uUnitFinder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <thread>

namespace {

std::string InputDir() {
    const char* Env = std::getenv("TOLVANE_FINDER_BENCH");
    return Env && *Env ? Env : "/tmp/tolvane-finder-bench";
}
std::string TreeDir() { return InputDir() + "/tree/"; }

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
    TBenchFinder(bool OverTree, const std::vector<std::string>* Extra = nullptr)
        : TFrmUnitFinder(nullptr), FOverTree(OverTree), FExtra(Extra) {}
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
        if (FOverTree) List.Add(TreeDir());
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
    bool FOverTree;
    const std::vector<std::string>* FExtra;
};

// ---- Scan -------------------------------------------------------------------

void BM_Find(benchmark::State& State) {
    const std::string Command =
        "find " + TreeDir() + " -type f \\( -iname '*.pas' -o -iname '*.inc' -o -iname '*.int' \\) > /dev/null";
    for (auto _ : State)
        if (std::system(Command.c_str()) != 0) State.SkipWithError("find failed");
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Breadth-first, one readdir pass per folder, no sorting, no catalogue.
void BM_ReaddirWalk(benchmark::State& State) {
    size_t Matches = 0;
    for (auto _ : State) {
        Matches = 0;
        std::deque<std::string> Queue{TreeDir()};
        while (!Queue.empty()) {
            const std::string Dir = std::move(Queue.front());
            Queue.pop_front();
            DIR* D = opendir(Dir.c_str());
            if (!D) continue;
            while (const dirent* E = readdir(D)) {
                if (E->d_name[0] == '.') continue;
                if (E->d_type == DT_DIR) {
                    Queue.push_back(Dir + E->d_name + "/");
                    continue;
                }
                const size_t L = strlen(E->d_name);
                if (L >= 4 && (!strcasecmp(E->d_name + L - 4, ".pas") || !strcasecmp(E->d_name + L - 4, ".inc") ||
                               !strcasecmp(E->d_name + L - 4, ".int")))
                    ++Matches;
            }
            closedir(D);
        }
    }
    State.counters["matches"] = double(Matches);
}
BENCHMARK(BM_ReaddirWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Scan(benchmark::State& State) {
    TFormPtr<TBenchFinder> Finder = TForm::Create<TBenchFinder>(true);
    Finder->WaitForScan();
    for (auto _ : State) {
        Finder->StartScan();
        Finder->WaitForScan();
    }
    State.counters["entries"] = double(Finder->Count());
    State.counters["bytes_per_entry"] = double(Finder->MemoryUsed()) / double(Finder->Count());
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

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
        Catalogue.Filter(Text, Matches);
        benchmark::DoNotOptimize(Matches.IndexOfPrefix(Text));
    }
    State.SetLabel(Text);
    State.counters["listed"] = double(Matches.Count());
}
BENCHMARK(BM_Filter)->ArgsProduct({{100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// A keystroke is UpdateList: filter, list update, prefix search, selection,
// completion and path line, timed by hand. The repaint that follows shows the
// result on screen; it costs the same for any catalogue and is reported beside.
// Typing "sysutils" key by key; then one letter found in most names.
void Keystrokes(benchmark::State& State, const std::vector<std::string>& Texts) {
    const std::vector<std::string> Extra = Names(int(State.range(0)));
    TFormPtr<TBenchFinder> Finder = TForm::Create<TBenchFinder>(false);
    Finder->WaitForScan();
    for (const std::string& Name : Extra) Finder->AddEntry(Name, "/extra/");
    Finder->Window()->show();
    QCoreApplication::processEvents();
    size_t Next = 0;
    double Painting = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Finder->SetAutoComplete();
        Finder->UpdateList(Texts[Next++ % Texts.size()]);
        const auto Updated = std::chrono::steady_clock::now();
        Finder->lbUnits->View()->viewport()->repaint();
        const auto Painted = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(Updated - Start).count());
        Painting += std::chrono::duration<double, std::milli>(Painted - Updated).count();
    }
    State.counters["names"] = double(Finder->Count());
    State.counters["bytes_per_entry"] = double(Finder->MemoryUsed()) / double(Finder->Count());
    State.counters["repaint_ms"] = Painting / double(State.iterations());
}

void BM_KeystrokeTyping(benchmark::State& State) {
    Keystrokes(State, {"s", "sy", "sys", "sysu", "sysut", "sysuti", "sysutil", "sysutils"});
}
BENCHMARK(BM_KeystrokeTyping)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_KeystrokeCommonLetter(benchmark::State& State) { Keystrokes(State, {"e"}); }
BENCHMARK(BM_KeystrokeCommonLetter)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- StopScan ------------------------------------------------------------------

// Stops scans of the tree followed by 1,000,000 extra names after ever later
// delays, so that the stop meets the walk, the extra entries, the refresh
// over 1,000,000 names and the caption; reports the longest stop.
void BM_StopScan(benchmark::State& State) {
    const std::vector<std::string> Extra = Names(1000000);
    TFormPtr<TBenchFinder> Finder = TForm::Create<TBenchFinder>(true, &Extra);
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
BENCHMARK(BM_StopScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(80);

}  // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    if (std::getenv("TOLVANE_NO_AVX2")) TUnitCatalogue::UseAvx2() = false;
    if (const char* Readers = std::getenv("TOLVANE_SCAN_READERS")) TVintrelsThread::Readers = std::atoi(Readers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
