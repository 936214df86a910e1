#pragma once
// tolvane lsp: the IDE's Find Unit, Add Unit and Rename Unit as a language
// server. The catalogue is the Find Unit dialog's, never shown, kept in memory
// and scanned again when the workspace's files come or go. An edit is made by
// the tolvane program itself over a copy of the files involved (the client's
// text for its open documents), and answered as the difference: the server
// writes no file of the workspace. The declaration index is the command line's,
// built on a thread of its own once the scan has ended and refreshed as the
// catalogue is.
#include "compiler/UnitSearch.h"
#include "finder/DeclarationIndex.h"
#include "tools/tolvane/LspChannel.h"
#include "tools/tolvane/LspText.h"
#include "tools/tolvane/TolvaneSearch.h"
#include "tools/tolvane/TolvaneSession.h"

#include <QJsonArray>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QFileSystemWatcher;

// A request refused, with the protocol's code.
struct ELspError {
    int Code;
    QString Message;
};

class TLspServer {
public:
    // Tool is the tolvane program that makes the edits.
    TLspServer(TLspChannel& Channel, TSession& Session, std::string Tool);
    ~TLspServer();
    // Until exit or the end of the input; the exit code the protocol asks for.
    int Run();

private:
    void Handle(const TLspMessage& Message);
    QJsonValue Request(const QString& Method, const QJsonObject& Params, const QJsonValue& Id);
    void Notification(const QString& Method, const QJsonObject& Params);

    QJsonObject Initialize(const QJsonObject& Params);
    void Initialized();
    QJsonValue WorkspaceSymbol(const QJsonObject& Params, const QJsonValue& Id);
    QJsonValue Definition(const QJsonObject& Params, const QJsonValue& Id);
    QJsonValue CodeActions(const QJsonObject& Params, const QJsonValue& Id);
    QJsonValue PrepareRename(const QJsonObject& Params);
    QJsonValue Rename(const QJsonObject& Params, const QJsonValue& Id);
    QJsonValue WillRenameFiles(const QJsonObject& Params, const QJsonValue& Id);
    QJsonValue ExecuteCommand(const QJsonObject& Params, const QJsonValue& Id);

    // The edit Add Unit makes to File for Unit (Section: "--interface", "--implementation" or ""),
    // or none when it refuses, its reason logged.
    std::optional<QJsonObject> AddUnitEdit(const std::string& File, const std::string& Unit, const QString& Section,
                                           bool Move, const QJsonValue& Id);
    // Rename Unit's edit: File saved as NewFile, the project's references corrected. With
    // KeepFileRename false the file renames are left to the client, which makes them itself.
    std::optional<QJsonObject> RenameEdit(const std::string& File, const std::string& NewFile, bool KeepFileRename,
                                          const QJsonValue& Id);
    // Runs the tolvane program with Args in Dir; its --json report. A cancelled request kills it.
    QJsonObject RunTool(const QStringList& Args, const QString& Dir, const QJsonValue& Id);

    // The text of a document: the client's, where it has it open, else the file's.
    // Raises ELspError for a file outside the workspace or one that cannot be read.
    TLspText Document(const QString& Uri);
    std::string FileOfUri(const QString& Uri) const;
    QString UriOfFile(const std::string& File) const;
    bool InWorkspace(const std::string& File) const;
    const std::string& RootOf(const std::string& File) const;
    // The file Find Unit finds first for a uses entry. Waits for the scan while it may still find the unit.
    std::string UnitFile(const std::string& Unit, const QJsonValue& Id);
    // The file a compile of the project takes for a uses entry, where fpc is installed and takes a
    // source; else UnitFile's.
    std::string CompiledUnitFile(const std::string& Unit, const QJsonValue& Id);
    // The units that declare the name Name (an identifier, or one reached through a unit).
    std::vector<std::string> UnitsDeclaring(const std::string& Name, const QJsonValue& Id);
    // The declarations of Identifier once the index has caught up with the workspace.
    std::vector<TDeclarationHit> Declarations(const std::string& Identifier, const QJsonValue& Id);
    // Starts the index's build or refresh where one is due and none is running.
    void IndexWhenDue();
    void Log(int Type, const std::string& Text);
    void ScanSoon();
    void WatchFolders();
    bool ClientWatches() const;

    TLspChannel& FChannel;
    TSession& FSession;
    std::string FTool;
    bool FInitialized = false;
    bool FShutdown = false;
    std::optional<int> FExitCode;
    std::vector<std::string> FRoots;  // workspace folders, each ending in '/'
    std::string FProject;
    std::optional<std::string> FLibraryPath, FBrowsingPath, FExtensions;
    QJsonObject FClientCapabilities;
    std::map<std::string, std::string> FOpen;  // file name to the client's text
    TFormPtr<THiddenSearch<TFrmUnitFinder>> FSearch;
    // The units the index reads: the command line's search, Pascal units alone.
    TFormPtr<THiddenSearch<TFrmUnitFinder>> FDeclarationSearch;
    TDeclarationIndex FIndex;
    bool FIndexDue = false;
    std::atomic<bool> FIndexing = false, FStopping = false;
    std::thread FIndexer;
    // fpc's target, asked once; nothing where fpc is not installed.
    std::optional<std::optional<TFpcTarget>> FCompiler;
    std::unique_ptr<QFileSystemWatcher> FWatcher;
    std::optional<std::chrono::steady_clock::time_point> FRescanAt;
};

// workspace/symbol's answer from the catalogue as far as it is filled: the first unit files whose
// names hold Query, in Find Unit's order, each with its location.
QJsonArray UnitSymbols(THiddenSearch<TFrmUnitFinder>& Search, const std::string& Query);
// workspace/symbol's answer from the index: the declarations of the identifier Query, each with its
// location and the unit as its container.
QJsonArray DeclarationSymbols(const TDeclarationIndex& Index, const std::string& Query);

// The lsp subcommand.
int RunLsp(TSession& Session, const TArgs& Args);
