// tolvane lsp's speed: workspace/symbol's answer over a catalogue of a million entries and over an
// index of a million declarations, and the time from `initialized` to the first workspace/symbol
// answer with Free Pascal's sources to scan.
#include "host/model/HostIDE.h"
#include "host/ui/DefaultOptions.h"
#include "tools/tolvane/LspServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <random>

namespace {

// Find Unit's dialog, never shown, with Count made-up units added after its own scan.
class TFilledSearch : public THiddenSearch<TFrmUnitFinder> {
public:
    TFilledSearch() : THiddenSearch(std::nullopt) {}
    void Fill(int Count) {
        WaitForScan();
        std::mt19937 Random(7);
        std::uniform_int_distribution<int> Letter(0, 25);
        for (int I = 0; I < Count; ++I) {
            std::string Name = "U";
            for (int J = 0; J < 9; ++J) Name += char('a' + Letter(Random));
            AddEntry(Name + ".pas", "/src/pkg" + std::to_string(I % 2000) + "/");
        }
        SettleCatalogue();
    }
};

const char* const Queries[] = {"", "u", "Uab", "qzx", "zzzzzzz"};

void WorkspaceSymbol(benchmark::State& State) {
    QTemporaryDir Empty;
    THostIDE IDE;
    IDE.OverrideEnvironmentOption("LibraryPath", Empty.path().toStdString());
    IDE.OverrideEnvironmentOption("BrowsingPath", "");
    auto Search = TForm::Create<TFilledSearch>();
    Search->Fill(1'000'000);
    const std::string Query = Queries[State.range(0)];
    size_t Found = 0;
    for (auto _ : State) {
        // A query of its own, not one typed on from the last (which the last filter's matches narrow).
        State.PauseTiming();
        UnitSymbols(*Search, "#");
        State.ResumeTiming();
        // The answer as the server writes it.
        const QJsonArray Symbols = UnitSymbols(*Search, Query);
        benchmark::DoNotOptimize(QJsonDocument(Symbols).toJson(QJsonDocument::Compact));
        Found = size_t(Symbols.size());
    }
    State.SetLabel("query '" + Query + "', " + std::to_string(Found) + " symbols");
}
BENCHMARK(WorkspaceSymbol)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A million declarations: a thousand units of a thousand constants, each name in ten units (as
// common names are, Create or Count), so that a query finds several.
const TDeclarationIndex& MillionDeclarations() {
    static QTemporaryDir Folder;
    static TDeclarationIndex Index;
    if (Index.Count() > 0) return Index;
    std::vector<TIndexedUnit> Units;
    for (int UnitNumber = 0; UnitNumber < 1000; ++UnitNumber) {
        const std::string Name = "Unit" + std::to_string(UnitNumber);
        std::string Text = "unit " + Name + ";\ninterface\nconst\n";
        for (int I = 0; I < 1000; ++I)
            Text +=
                "  C" + std::to_string(UnitNumber % 100) + "x" + std::to_string(I) + " = " + std::to_string(I) + ";\n";
        Text += "implementation\nend.\n";
        const QString Path = Folder.path() + "/" + QString::fromStdString(Name) + ".pas";
        QFile File(Path);
        File.open(QIODevice::WriteOnly);
        File.write(Text.data(), qint64(Text.size()));
        Units.push_back({Name, Path.toStdString()});
    }
    Index.Build(std::move(Units), {});
    return Index;
}

const char* const DeclarationQueries[] = {"C7x500", "c42X9", "Missing", "Unit3"};

void DeclarationSymbolQuery(benchmark::State& State) {
    const TDeclarationIndex& Index = MillionDeclarations();
    const std::string Query = DeclarationQueries[State.range(0)];
    size_t Found = 0;
    for (auto _ : State) {
        // The answer as the server writes it.
        const QJsonArray Symbols = DeclarationSymbols(Index, Query);
        benchmark::DoNotOptimize(QJsonDocument(Symbols).toJson(QJsonDocument::Compact));
        Found = size_t(Symbols.size());
    }
    State.SetLabel("query '" + Query + "', " + std::to_string(Found) + " of " + std::to_string(Index.Count()) +
                   " declarations");
}
BENCHMARK(DeclarationSymbolQuery)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

QByteArray Frame(const QJsonObject& Message) {
    QJsonObject Whole = Message;
    Whole.insert("jsonrpc", "2.0");
    const QByteArray Body = QJsonDocument(Whole).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
}

// Reads the server's messages until the answer to Id; its result.
QJsonValue AnswerTo(QProcess& Server, QByteArray& Buffer, int Id) {
    for (;;) {
        const int HeaderEnd = Buffer.indexOf("\r\n\r\n");
        if (HeaderEnd >= 0) {
            const int Length = Buffer.mid(16, HeaderEnd - 16).trimmed().toInt();
            if (Buffer.size() >= HeaderEnd + 4 + Length) {
                const QJsonObject Message = QJsonDocument::fromJson(Buffer.mid(HeaderEnd + 4, Length)).object();
                Buffer.remove(0, HeaderEnd + 4 + Length);
                if (Message.value("id") == Id && !Message.contains("method")) return Message.value("result");
                continue;
            }
        }
        if (!Server.waitForReadyRead(30000)) return {};
        Buffer += Server.readAllStandardOutput();
    }
}

void ReadyAfterInitialized(benchmark::State& State) {
    const QString Sources = FreePascalSourceRoot();
    if (Sources.isEmpty() || !QDir(Sources).exists()) {
        State.SkipWithError("no Free Pascal sources (fpc-source)");
        return;
    }
    int Found = 0;
    for (auto _ : State) {
        State.PauseTiming();
        QProcess Server;
        Server.start(TOLVANE_PROGRAM, {"lsp"});
        Server.waitForStarted();
        QByteArray Buffer;
        Server.write(Frame({{"id", 1},
                            {"method", "initialize"},
                            {"params", QJsonObject{{"rootUri", QUrl::fromLocalFile(Sources).toString()},
                                                   {"capabilities", QJsonObject{}}}}}));
        AnswerTo(Server, Buffer, 1);
        State.ResumeTiming();
        Server.write(Frame({{"method", "initialized"}, {"params", QJsonObject{}}}) +
                     Frame({{"id", 2}, {"method", "workspace/symbol"}, {"params", QJsonObject{{"query", "sys"}}}}));
        Found = int(AnswerTo(Server, Buffer, 2).toArray().size());
        State.PauseTiming();
        Server.write(Frame({{"id", 3}, {"method", "shutdown"}}) + Frame({{"method", "exit"}}));
        Server.waitForFinished();
        State.ResumeTiming();
    }
    State.SetLabel(std::to_string(Found) + " symbols in the first answer");
}
BENCHMARK(ReadyAfterInitialized)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The user's settings stay out of it.
    QTemporaryDir Settings;
    qputenv("TOLVANE_IDE_REGISTRY", (Settings.path() + "/registry.reg").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
