// Tokenizing throughput (MB/s, 10^6 bytes a second) of TmPasParser, beside Free Pascal's own
// scanner (fcl-passrc's PScanner, run as FpcScanBench) on the same corpus in the same run.
// The corpus is every .pas and .pp file of the Free Pascal sources that Debian's fpc-source
// installs, or of the folder in TOLVANE_BENCH_CORPUS; without them, a generated one.
//   scanning-bench [Google Benchmark options]
// TOLVANE_BENCH_MIN_TIME: the seconds each measurement runs at least (default 1).

#include "scanning/PasTokenizer.h"
#include "scanning/uUsesParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Every allocation of the process is counted, so the report can show that tokenizing
// allocates nothing per token.
namespace {
// main reads this before and after TokenizeAll; the difference is the number of allocations made
// in between.
std::atomic<long> gAllocations{0};
}
// The array form of new ends up here too by default. A size of zero asks malloc for one byte, so a
// null result can only mean failure, and new must not return null.
void* operator new(std::size_t size) {
    // Relaxed order is enough: only the total counts, and no other data is published through it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // this operator new is malloc
// Memory from the new above comes from malloc, so both forms of delete must hand it to free;
// change the three together.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

const char* const kDebianFpcSources = "/usr/share/fpcsrc/3.2.2";

// Paths[i] and Texts[i] are the same file, and FpcScanBench names files by that index. main and
// the registered benchmarks hold pointers into Texts, so it must not change or go away before they
// have run.
struct TCorpus {
    std::string Origin;
    std::vector<fs::path> Paths;  // the files, for FpcScanBench
    std::vector<std::string> Texts;
    int64_t Bytes = 0;
};

std::string ReadBytes(const fs::path& path) {
    // Binary mode keeps the line ends as they are, so the byte counts behind the rates are those
    // of the files.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Units of made-up Pascal: comments, directives, strings, numbers, keywords and identifiers,
// with CR LF line ends, written to a temporary folder so that FpcScanBench reads them too.
TCorpus GenerateCorpus() {
    TCorpus corpus;
    const fs::path dir = fs::temp_directory_path() / "tolvane-scan-bench-corpus";
    fs::create_directories(dir);
    corpus.Origin = "generated (" + dir.string() + ")";
    // The fixed seed and the plain use of % give the same corpus on every run; a distribution
    // class could give other numbers with another standard library.
    std::mt19937 random(20240601);
    const char* words[] = {"Result", "Index", "FCount", "Value",   "Inc",    "Length",  "Buffer", "Items",
                           "TList",  "Self",  "Sender", "Integer", "string", "Boolean", "Create"};
    for (int unit = 0; unit < 400; ++unit) {
        std::string t = "{ Generated unit " + std::to_string(unit) + " for the scanning benchmark. }\r\n";
        t += "unit Gen" + std::to_string(unit) + ";\r\n\r\n{$mode objfpc}{$H+}\r\n\r\ninterface\r\n\r\n";
        t += "uses\r\n  SysUtils, Classes;\r\n\r\nimplementation\r\n\r\n";
        for (int proc = 0; proc < 200; ++proc) {
            t += "// Procedure " + std::to_string(proc) + " does nothing useful.\r\n";
            t += "function Proc" + std::to_string(proc) + "(const A: Integer; var B: string): Boolean;\r\n";
            t += "var\r\n  I: Integer;\r\nbegin\r\n  Result := False;\r\n";
            t += "  for I := 0 to A - 1 do\r\n  begin\r\n";
            const char* w = words[random() % std::size(words)];
            // The divisor runs from 2 to 98, so it is never zero.
            t += "    if (I mod " + std::to_string(random() % 97 + 2) + ") = 0 then\r\n";
            t +=
                "      B := B + '" + std::string(w) + "' + IntToStr(I * $" + std::to_string(random() % 9999) + ");\r\n";
            t += "    (* " + std::string(w) + " is counted here *) Inc(FCount, " + std::to_string(random() % 1000) +
                 ".5e2);\r\n";
            t += "  end;\r\nend;\r\n\r\n";
        }
        t += "end.\r\n";
        const fs::path path = dir / ("gen" + std::to_string(unit) + ".pas");
        std::ofstream(path, std::ios::binary) << t;
        // The size is taken before the text is moved into Texts below, which leaves t without its
        // contents. The stream above was a temporary and is closed by now.
        corpus.Bytes += int64_t(t.size());
        corpus.Paths.push_back(path);
        corpus.Texts.push_back(std::move(t));
    }
    return corpus;
}

TCorpus LoadCorpus() {
    const char* chosen = std::getenv("TOLVANE_BENCH_CORPUS");
    const fs::path root = chosen ? chosen : kDebianFpcSources;
    TCorpus corpus;
    std::error_code error;
    // With the error code, a folder that does not exist gives false instead of an exception, and
    // the empty list then leads to the generated corpus.
    if (fs::is_directory(root, error)) {
        for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".pas" || ext == ".pp")) corpus.Paths.push_back(entry.path());
        }
    }
    if (corpus.Paths.empty()) return GenerateCorpus();
    // A folder is listed in no particular order. Sorting makes runs comparable, and it must come
    // before the texts are read, so that both lists share their indexes.
    std::sort(corpus.Paths.begin(), corpus.Paths.end());
    corpus.Origin = root.string();
    for (const fs::path& path : corpus.Paths) {
        corpus.Texts.push_back(ReadBytes(path));
        corpus.Bytes += int64_t(corpus.Texts.back().size());
    }
    return corpus;
}

// Every token of every text, as a client reads them; the count keeps the work observable.
int64_t TokenizeAll(const std::vector<const std::string*>& texts) {
    int64_t tokens = 0;
    TmPasParser parser;
    for (const std::string* text : texts) {
        parser.SetSourceText(text->c_str());
        // The end token is counted as well, so an empty text adds 1.
        do {
            parser.ReadToken();
            ++tokens;
        } while (parser.Token().Kind != tkEndOfText);
    }
    return tokens;
}

// The floor to compare with: one table lookup per byte and a count of class changes.
int64_t ByteClassLoop(const std::vector<const std::string*>& texts) {
    static const auto classes = [] {
        std::array<uint8_t, 256> c{};
        // Control characters and the space are class 1, digits 2, letters 3 and the rest 4.
        // Setting bit 32 folds upper case onto lower: 'A' is 65, and 65 | 32 is 97, 'a'.
        for (int i = 0; i < 256; ++i)
            c[i] = uint8_t(i <= ' ' ? 1 : (i >= '0' && i <= '9') ? 2 : ((i | 32) >= 'a' && (i | 32) <= 'z') ? 3 : 4);
        return c;
    }();
    int64_t changes = 0;
    for (const std::string* text : texts) {
        // No byte has class 0, so the first byte of each text counts as a change: "ab1 " has the
        // classes 3, 3, 2, 1 and adds 3.
        uint8_t previous = 0;
        // Read as unsigned, bytes from 128 up index the upper half of the table instead of
        // becoming negative.
        for (unsigned char ch : *text) {
            const uint8_t c = classes[ch];
            changes += c != previous;
            previous = c;
        }
    }
    return changes;
}

int64_t LocateAll(const std::vector<const std::string*>& texts) {
    int64_t found = 0;
    for (const std::string* text : texts) {
        int32_t a, b, c, d, e, f;
        LocateUnitSections(*text, a, b, c, d);
        LocateProgramUses(*text, e, f);
        // Each text adds 0 to 3. Returning the sum makes the results of both calls matter, so the
        // work cannot be dropped.
        found += (b >= 0) + (d >= 0) + (f >= 0);
    }
    return found;
}

// Either Ran is false and Problem says why, or Ran is true and the figures are filled in.
// FileCompleted has an entry for each corpus text only when Ran is true, so check that first.
struct TFpcResult {
    bool Ran = false;
    std::string Problem;
    int64_t Files = 0, Completed = 0, Bytes = 0, CompletedBytes = 0;
    double Seconds = 0, CompletedSeconds = 0;
    std::vector<bool> FileCompleted;
};

// Runs FpcScanBench over the corpus; it prints one line of counts and then the files it
// could not scan to the end, one index a line.
TFpcResult RunFpcScanner(const TCorpus& corpus) {
    TFpcResult result;
    const std::string program = TOLVANE_FPC_SCAN_BENCH;
    if (program.empty() || !fs::exists(program)) {
        result.Problem = "not built (fpc or the fcl-passrc units were not found when configuring)";
        return result;
    }
    const fs::path list = fs::temp_directory_path() / "tolvane-scan-bench-files.txt";
    {
        // The stream lives in its own block so that the list is flushed and closed before the
        // program reads it. The line order gives each file its index.
        std::ofstream out(list);
        for (const fs::path& path : corpus.Paths) out << path.string() << "\n";
    }
    // The quotes keep a path with spaces in one piece for the shell.
    const std::string command = "'" + program + "' '" + list.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        result.Problem = "could not be started";
        return result;
    }
    std::string output;
    char block[4096];
    while (size_t n = std::fread(block, 1, sizeof block, pipe)) output.append(block, n);
    // The output has been read to its end by now, so the program cannot be stuck on a full pipe.
    // pclose waits for it to exit; only then may the list be removed.
    const int status = pclose(pipe);
    fs::remove(list);
    std::istringstream in(output);
    std::map<std::string, double> values;
    std::string key;
    double value;
    std::string first;
    // The counts are parsed from the first line alone. Reading pairs straight from the whole
    // output would run on into the "stopped" lines and take them for counts.
    std::getline(in, first);
    std::istringstream fields(first);
    while (fields >> key >> value) values[key] = value;
    // The six values are the ones read by name below; with fewer, a missing one would silently
    // become 0.
    if (status != 0 || values.size() < 6) {
        result.Problem = "failed: " + output;
        return result;
    }
    result.Ran = true;
    result.Files = int64_t(values["files"]);
    result.Completed = int64_t(values["completed"]);
    result.Bytes = int64_t(values["bytes"]);
    result.CompletedBytes = int64_t(values["completed_bytes"]);
    result.Seconds = values["seconds"];
    result.CompletedSeconds = values["completed_seconds"];
    // All files count as completed until a line says otherwise: "stopped 17" clears entry 17. An
    // index beyond the corpus is ignored.
    result.FileCompleted.assign(corpus.Texts.size(), true);
    std::string word;
    size_t index;
    while (in >> word >> index)
        if (word == "stopped" && index < result.FileCompleted.size()) result.FileCompleted[index] = false;
    return result;
}

// Keeps each benchmark's rate while the console shows the usual table.
class TRateReporter : public benchmark::ConsoleReporter {
public:
    // Colour is used only on a terminal, so output sent to a file or a pipe has no colour codes.
    TRateReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> BytesPerSecond;
    // The rate is filed under the function name, which is the registered name without suffixes
    // such as the minimum time, so main can look it up by the string it registered. Runs without a
    // rate are left out.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end()) BytesPerSecond[run.run_name.function_name] = found->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Seconds each benchmark runs at least; TOLVANE_BENCH_MIN_TIME makes a smoke run short.
double MinTime() {
    const char* chosen = std::getenv("TOLVANE_BENCH_MIN_TIME");
    return chosen ? std::atof(chosen) : 1.0;
}

void AddThroughput(const char* name, std::vector<const std::string*> texts, int64_t bytes,
                   int64_t (*work)(const std::vector<const std::string*>&)) {
    // This only registers the work; it runs in RunSpecifiedBenchmarks. The lambda has its own copy
    // of the pointer list, but the texts stay in the corpus.
    benchmark::RegisterBenchmark(name,
                                 [texts, bytes, work](benchmark::State& state) {
                                     for (auto _ : state) benchmark::DoNotOptimize(work(texts));
                                     // The library divides this total by the measured time and
                                     // reports it as bytes_per_second, the counter TRateReporter
                                     // collects. Ten passes over 40,000,000 bytes in 2 seconds
                                     // give 200 MB/s.
                                     state.SetBytesProcessed(state.iterations() * bytes);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(MinTime());
}

double MB(double bytesPerSecond) { return bytesPerSecond / 1e6; }

}  // namespace

// The order matters: PScanner runs first, because the files it completes choose the texts for the
// like-for-like benchmark. Allocations are counted next, and only then are the benchmarks
// registered and run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const TCorpus corpus = LoadCorpus();
    std::printf("Corpus: %s, %zu files, %.1f MB\n", corpus.Origin.c_str(), corpus.Texts.size(),
                double(corpus.Bytes) / 1e6);

    std::printf("Running Free Pascal's scanner (PScanner) over the corpus...\n");
    // Without the flush, a redirected output would show this line only after the long run it
    // announces.
    std::fflush(stdout);
    const TFpcResult fpc = RunFpcScanner(corpus);

    std::vector<const std::string*> all, same;
    int64_t sameBytes = 0;
    for (size_t i = 0; i < corpus.Texts.size(); ++i) {
        all.push_back(&corpus.Texts[i]);
        // When PScanner did not run, FileCompleted is empty and must not be indexed; every file is
        // then taken, and both lists are equal.
        if (!fpc.Ran || fpc.FileCompleted[i]) {
            same.push_back(&corpus.Texts[i]);
            sameBytes += int64_t(corpus.Texts[i].size());
        }
    }

    // Counted in a pass of its own, outside the benchmark library, whose own allocations would be
    // included. The lists are already built, but the parser's construction falls inside the count.
    const long allocationsBefore = gAllocations.load();
    const int64_t tokens = TokenizeAll(all);
    const long allocations = gAllocations.load() - allocationsBefore;

    AddThroughput("TmPasParser/files_PScanner_completed", same, sameBytes, TokenizeAll);
    AddThroughput("TmPasParser/all_files", all, corpus.Bytes, TokenizeAll);
    AddThroughput("ByteClassLoop/all_files", all, corpus.Bytes, ByteClassLoop);
    AddThroughput("LocateUnitSections+LocateProgramUses/all_files", all, corpus.Bytes, LocateAll);
    TRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark that did not run, for instance because a filter option left it out, has no entry
    // and shows as 0.
    auto rate = [&](const char* name) {
        auto found = reporter.BytesPerSecond.find(name);
        return found == reporter.BytesPerSecond.end() ? 0.0 : found->second;
    };
    const double ours = rate("TmPasParser/files_PScanner_completed");
    std::printf("\nTokenizing throughput, one run, MB = 10^6 bytes\n");
    std::printf("  %-44s %9.1f MB/s  (%zu files, %.1f MB)\n", "Tolvane TmPasParser, same files as PScanner", MB(ours),
                same.size(), double(sameBytes) / 1e6);
    std::printf("  %-44s %9.1f MB/s\n", "Tolvane TmPasParser, all files", MB(rate("TmPasParser/all_files")));
    // The check on the time also keeps the division below from dividing by zero.
    if (fpc.Ran && fpc.CompletedSeconds > 0) {
        // Only completed files count here, the same ones behind ours, so the ratio compares equal
        // input: 40,000,000 bytes in 2 seconds are 20 MB/s, and 300 MB/s beside that prints 15.0
        // x.
        const double theirs = double(fpc.CompletedBytes) / fpc.CompletedSeconds;
        std::printf("  %-44s %9.1f MB/s  (%lld of %lld files scanned to the end)\n",
                    "Free Pascal PScanner (fcl-passrc)", MB(theirs), (long long)fpc.Completed, (long long)fpc.Files);
        std::printf("  %-44s %9.1f x    (target: at least 10 x)\n", "TmPasParser / PScanner", ours / theirs);
    } else {
        std::printf("  %-44s %s\n", "Free Pascal PScanner (fcl-passrc)",
                    fpc.Ran ? "scanned no file to the end" : fpc.Problem.c_str());
    }
    std::printf("  %-44s %9.1f MB/s\n", "plain byte-class loop", MB(rate("ByteClassLoop/all_files")));
    std::printf("  %-44s %9.1f MB/s\n", "LocateUnitSections + LocateProgramUses",
                MB(rate("LocateUnitSections+LocateProgramUses/all_files")));
    std::printf("Allocations while tokenizing all files: %ld for %lld tokens\n", allocations, (long long)tokens);
    // A smoke run fails when FpcScanBench was built but did not run, or tokenizing allocated.
    const bool fpcBroken = !fpc.Ran && std::string(TOLVANE_FPC_SCAN_BENCH) != "";
    // The speed target is only printed; missing it does not change the exit code.
    return fpcBroken || allocations != 0 ? 1 : 0;
}
