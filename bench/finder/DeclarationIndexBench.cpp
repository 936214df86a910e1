// The declaration index: building it over Free Pascal's sources and refreshing it unchanged, a
// query among a million declarations, and the bytes a declaration costs.
#include "finder/DeclarationIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string FpcSources = "/usr/share/fpcsrc/";

std::string Lower(std::string S) {
    // The cast keeps a byte above 127 from reaching std::tolower as a negative int, which is
    // undefined behaviour.
    for (char& C : S) C = char(std::tolower(static_cast<unsigned char>(C)));
    return S;
}

// Every .pp and .pas file under Root, the first of each unit name in a sorted walk.
std::vector<TIndexedUnit> UnitsUnder(const std::string& Root) {
    std::vector<fs::path> Paths;
    // With an error code the walk doesn't throw when it can't open or advance: a missing Root
    // gives an empty list, and an error while advancing ends the walk with the paths found so far.
    std::error_code Error;
    for (auto It = fs::recursive_directory_iterator(Root, Error); !Error && It != fs::recursive_directory_iterator();
         It.increment(Error)) {
        const std::string Ext = Lower(It->path().extension().string());
        if (It->is_regular_file() && (Ext == ".pp" || Ext == ".pas")) Paths.push_back(It->path());
    }
    // Directory order is unspecified, so sorting is what makes the choice between files of the
    // same unit name repeatable.
    std::sort(Paths.begin(), Paths.end());
    std::map<std::string, bool> Seen;
    std::vector<TIndexedUnit> Units;
    // emplace reports false for a name already seen, compared in lower case: of a/Foo.pas and
    // b/foo.pp only the first is kept, under its own spelling Foo.
    for (const fs::path& P : Paths)
        if (Seen.emplace(Lower(P.stem().string()), true).second) Units.push_back({P.stem().string(), P.string()});
    return Units;
}

void BM_IndexFpcSources(benchmark::State& State) {
    // Static, because the library may call this function several times, for each argument and
    // while it settles the iteration count; the tree is walked once.
    static const std::vector<TIndexedUnit> Units = UnitsUnder(FpcSources);
    if (Units.empty()) return State.SkipWithError("no Free Pascal sources under /usr/share/fpcsrc");
    size_t Count = 0, Bytes = 0;
    for (auto _ : State) {
        // A new index for each iteration, so that every Build starts from nothing; its destruction
        // is timed too.
        TDeclarationIndex Index;
        Index.Build(Units, {.Threads = unsigned(State.range(0))});
        Count = Index.Count();
        Bytes = Index.DeclarationBytes();
    }
    State.counters["units"] = double(Units.size());
    State.counters["declarations"] = double(Count);
    State.counters["bytes/declaration"] = double(Bytes) / double(Count);
}
// The argument is Threads. Real time is needed because the default CPU time counts the benchmark's
// own thread and would miss work done on others.
BENCHMARK(BM_IndexFpcSources)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// What a scan's end costs once the index is built and nothing changed: a stamp for every file.
void BM_RefreshFpcSourcesUnchanged(benchmark::State& State) {
    static const std::vector<TIndexedUnit> Units = UnitsUnder(FpcSources);
    if (Units.empty()) return State.SkipWithError("no Free Pascal sources under /usr/share/fpcsrc");
    TDeclarationIndex Index;
    // Built outside the loop, so only Refresh is timed.
    Index.Build(Units, {});
    for (auto _ : State) Index.Refresh(Units, {});
    State.counters["units"] = double(Units.size());
}
BENCHMARK(BM_RefreshFpcSourcesUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// Units of 100 declarations each, every name distinct, in a temporary folder made once.
const TDeclarationIndex& MillionDeclarations() {
    static TDeclarationIndex Index;
    static bool Built = false;
    if (Built) return Index;
    const fs::path Dir = fs::temp_directory_path() / "tolvane-declaration-bench";
    fs::create_directories(Dir);
    std::vector<TIndexedUnit> Units;
    // 10,000 units of 50 types, 25 constants and 25 routines make the million; the unit number in
    // each name keeps them distinct.
    for (int U = 0; U < 10000; ++U) {
        const std::string Name = "Unit" + std::to_string(U);
        const fs::path Path = Dir / (Name + ".pas");
        // A file already there is used as it is, so a change to the text written below takes
        // effect only after the folder is deleted.
        if (!fs::exists(Path)) {
            std::ofstream Out(Path);
            Out << "unit " << Name << ";\ninterface\ntype\n";
            for (int D = 0; D < 50; ++D) Out << "  TType" << U << "_" << D << " = class(TObject) end;\n";
            Out << "const\n";
            for (int D = 0; D < 25; ++D) Out << "  Const" << U << "_" << D << " = " << D << ";\n";
            for (int D = 0; D < 25; ++D) Out << "function Routine" << U << "_" << D << "(A: Integer): Integer;\n";
            Out << "implementation\nend.\n";
        }
        Units.push_back({Name, Path.string()});
    }
    Index.Build(std::move(Units), {});
    Built = true;
    return Index;
}

void BM_FindAmongAMillion(benchmark::State& State) {
    const TDeclarationIndex& Index = MillionDeclarations();
    std::mt19937 Random(24);
    std::vector<std::string> Names;
    // Made before timing starts, in lower case although the files declare TType; the ranges 10000
    // and 50 match the units and the types in each, so every name exists.
    for (int I = 0; I < 1024; ++I)
        Names.push_back("ttype" + std::to_string(Random() % 10000) + "_" + std::to_string(Random() % 50));
    size_t I = 0, Found = 0;
    for (auto _ : State) Found += Index.Find(Names[I++ % Names.size()]).size();
    State.counters["declarations"] = double(Index.Count());
    State.counters["bytes/declaration"] = double(Index.DeclarationBytes()) / double(Index.Count());
    // Each name is declared once, so one result per lookup is expected.
    if (Found != size_t(State.iterations())) State.SkipWithError("a name was not found");
}
BENCHMARK(BM_FindAmongAMillion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
