// The settings store's speed: parsing a registry file of 1 MB with 20,000
// keys (goal: at most 50 ms), a read of a file that has not changed (no
// parse), and Ctrl+U to the Find Unit dialog painted with a library path of
// 10,000 directories and that settings file (goal: at most 16 ms, one parse
// per change of the file). TOLVANE_BENCH_SMALL=1 shrinks every input.
#include "host/model/HostIDE.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/RegistryText.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

bool Small() {
    const char* Env = std::getenv("TOLVANE_BENCH_SMALL");
    return Env && *Env == '1';
}
int KeyCount() { return Small() ? 200 : 20000; }
int DirCount() { return Small() ? 100 : 10000; }

// About 1 MB: KeyCount keys of one value each, then the expert's own key.
std::string ManyKeys(int Keys) {
    std::string Text = "REGEDIT4\n\n";
    char Line[160];
    for (int I = 0; I < Keys; ++I) {
        std::snprintf(Line, sizeof Line, "[HKEY_CURRENT_USER\\Software\\G%02d\\K%05d]\n\"V\"=\"%05d\"\n\n", I % 100, I,
                      I);
        Text += Line;
    }
    Text += "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"FindExtensions\"=\".pas,.inc,.int\"\n\n";
    return Text;
}

// The same size in one key: KeyCount values.
std::string ManyValues(int Values) {
    std::string Text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Bench]\n";
    char Line[160];
    for (int I = 0; I < Values; ++I) {
        std::snprintf(Line, sizeof Line, "\"Value%05d\"=\"a setting, number %05d\"\n", I, I);
        Text += Line;
    }
    return Text;
}

void Parse(benchmark::State& State, const std::string& Text) {
    for (auto _ : State) benchmark::DoNotOptimize(ParseRegistryText(Text, "bench.reg"));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
    State.counters["file_kb"] = double(Text.size()) / 1024;
    State.SetLabel("goal: at most 50 ms for 1 MB");
}

void BM_ParseManyKeys(benchmark::State& State) { Parse(State, ManyKeys(KeyCount())); }
BENCHMARK(BM_ParseManyKeys)->Unit(benchmark::kMillisecond);

void BM_ParseManyValues(benchmark::State& State) { Parse(State, ManyValues(KeyCount())); }
BENCHMARK(BM_ParseManyValues)->Unit(benchmark::kMillisecond);

// A temporary folder with the settings file and, for Ctrl+U, the library's folders.
class TInputs {
public:
    TInputs() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "tolvane-settings-bench-XXXXXX").string();
        FDir = mkdtemp(Pattern.data());
        std::ofstream(Registry(), std::ios::binary) << ManyKeys(KeyCount());
        setenv("TOLVANE_IDE_REGISTRY", Registry().c_str(), 1);
    }
    ~TInputs() {
        std::error_code Ignored;
        std::filesystem::remove_all(FDir, Ignored);
    }
    std::string Registry() const { return FDir + "/registry.reg"; }
    // The folders, each with one unit, joined as the IDE stores a path.
    std::string LibraryPath(int Dirs) const {
        std::string Path;
        for (int I = 0; I < Dirs; ++I) {
            const std::string Dir = FDir + "/lib/d" + std::to_string(I);
            std::filesystem::create_directories(Dir);
            std::ofstream(Dir + "/Unit" + std::to_string(I) + ".pas") << "unit x;\n";
            Path += (I ? ";" : "") + Dir;
        }
        return Path;
    }
    // A file's stamp is trusted once it is older than the file system's time
    // grain; before that every read also compares the file's bytes.
    static void LetTheFileSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(Small() ? 0 : 2100)); }

private:
    std::string FDir;
};

TInputs& Inputs() {
    static TInputs Inputs;
    return Inputs;
}

// One settings read as the expert makes it: open the key, read a value, close.
void ReadOnce() {
    TRegistry Reg(KEY_READ);
    if (Reg.OpenKey("\\Software\\Orbisk\\Vintrel", false)) benchmark::DoNotOptimize(Reg.ReadString("FindExtensions"));
}

void BM_ReadUnchangedFile(benchmark::State& State) {
    Inputs();
    ReadOnce();
    TInputs::LetTheFileSettle();
    const uint64_t Before = TRegistryStore::ParseCount();
    for (auto _ : State) ReadOnce();
    State.counters["parses"] = double(TRegistryStore::ParseCount() - Before);
}
BENCHMARK(BM_ReadUnchangedFile)->Unit(benchmark::kMicrosecond);

// Within the time grain of a change the bytes are compared before the parse is reused.
void BM_ReadJustChangedFile(benchmark::State& State) {
    Inputs();
    {
        TRegistry Reg(KEY_READ | KEY_WRITE);
        if (Reg.OpenKey("\\Software\\Orbisk\\Vintrel", true))
            Reg.WriteInteger("Touched", int(std::chrono::steady_clock::now().time_since_epoch().count() & 0xffff));
    }
    const uint64_t Before = TRegistryStore::ParseCount();
    for (auto _ : State) ReadOnce();
    State.counters["parses"] = double(TRegistryStore::ParseCount() - Before);
}
BENCHMARK(BM_ReadJustChangedFile)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Ctrl+U: the Find Unit action until its dialog has painted itself. The scan
// runs meanwhile, as it does for the user; the time until it has listed every
// unit is reported beside.
void BM_FindUnitPainted(benchmark::State& State) {
    TInputs& In = Inputs();
    THostIDE IDE;
    IDE.SetLibraryPath(In.LibraryPath(DirCount()));
    if (!IDE.LoadExpert(TOLVANE_BIN_DIR "/libtolvane.so")) {
        State.SkipWithError(IDE.Experts().back().Error.c_str());
        return;
    }
    TAction* FindUnit = nullptr;
    for (int I = 0; I < IDE.ActionList()->ActionCount(); ++I)
        if (IDE.ActionList()->Actions(I)->Name() == "FindUnit") FindUnit = IDE.ActionList()->Actions(I);
    if (!FindUnit) {
        State.SkipWithError("no FindUnit action");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point Start;
    double Painted = 0, Listed = 0;
    int Width = 0, Height = 0;
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = dynamic_cast<TForm&>(Object);
        if (!Width) Width = Form.Width(), Height = Form.Height();
        Form.Window()->show();
        Form.Window()->repaint();
        Painted = std::chrono::duration<double>(Clock::now() - Start).count();
        while (Form.Caption().find("(Running..)") != std::string::npos) QCoreApplication::processEvents();
        Listed += std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
        // The size it opened with, so that closing it leaves the settings file as it was
        // (a dialog restored before it is shown grows by its frame: not what is measured here).
        Form.SetWidth(Width);
        Form.SetHeight(Height);
        Form.Window()->hide();
        return 2;  // Cancel
    };
    // The first run writes the dialog's size: a change of the file, after which it settles.
    FindUnit->Execute();
    TInputs::LetTheFileSettle();
    Listed = 0;
    const uint64_t Before = TRegistryStore::ParseCount();
    for (auto _ : State) {
        Start = Clock::now();
        FindUnit->Execute();
        State.SetIterationTime(Painted);
    }
    Application->OnShowModal = nullptr;
    State.counters["parses"] = double(TRegistryStore::ParseCount() - Before);
    State.counters["listed_ms"] = Listed / double(State.iterations());
    State.counters["cores"] = double(std::thread::hardware_concurrency());
    State.SetLabel("goal: at most 16 ms to painted");
}
BENCHMARK(BM_FindUnitPainted)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
