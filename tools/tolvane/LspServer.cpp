/*
 * Answers a Pascal editor's language-server requests. One thread runs the loop: it takes messages
 * from the channel, runs the calls the scans queue for it, starts the declaration index when that
 * is due, and passes each message to a request or a notification handler. Lookups are answered
 * from two unit searches and the index, while edits come from running the program itself on a
 * scratch copy and comparing the texts before and after. Handlers that must wait poll for
 * cancellation and keep serving the scan's queued calls, since the main loop stands still
 * meanwhile. The client has to send initialize, which sets the workspace folders, and then
 * initialized, which creates the searches.
 */
#include "tools/tolvane/LspServer.h"

#include "editing/uAddUnitHelper.h"
#include "host/model/FileIO.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/InstalledCompiler.h"
#include "platform/rtl/SysUtils.h"
#include "scanning/uUsesParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <set>

namespace {

// The protocol's message types for window/logMessage, passed as they are by Log.
constexpr int LogError = 1, LogWarning = 2, LogInfo = 3;
// Results a symbol search gives at most: what a client shows, and what keeps its answer short.
constexpr int SymbolLimit = 200;
// Folders a watch of the server's own takes at most; a larger tree relies on the client's events.
constexpr int WatchLimit = 4096;

// Announced to the client by Initialize. ExecuteCommand compares against the same names, so a
// command added here needs a branch there.
const char* const Commands[] = {"tolvane.findUnit", "tolvane.addUnit", "tolvane.renameUnit"};
// What a rename copies of the workspace: the files the rename worker reads, corrects or deletes
// (the compiled unit among them).
const char* const PascalFiles[] = {"*.pas", "*.pp",  "*.p",   "*.inc", "*.dpr", "*.lpr", "*.dpk",
                                   "*.lpk", "*.lpi", "*.dof", "*.bpg", "*.dfm", "*.lfm", "*.dcu"};

// A plain text prefix test, case-sensitive. It stands for "inside the folder" because roots are
// stored with a trailing delimiter: "/w/" does not match "/work/A.pas", which "/w" would.
bool Under(const std::string& Root, const std::string& File) { return File.compare(0, Root.size(), Root) == 0; }

// Both conversions go through UTF-8, the encoding std::string has throughout this code.
QString Q(const std::string& Text) { return QString::fromStdString(Text); }
std::string S(const QString& Text) { return Text.toStdString(); }

// Gives one spelling per file, with symbolic links resolved. Workspace roots, the keys of the open
// documents and the paths from URIs all pass through here, so they can be compared as text.
std::string Canonical(const std::string& File) {
    const QFileInfo Info(Q(File));
    // canonicalFilePath is empty for a file that does not exist, so such a path is only made
    // absolute and cleaned.
    const QString Path = Info.exists() ? Info.canonicalFilePath() : QDir::cleanPath(Info.absoluteFilePath());
    // A file not made yet: its folder's true name, and its own.
    if (!Info.exists() && QFileInfo(Info.absolutePath()).exists())
        return S(QFileInfo(Info.absolutePath()).canonicalFilePath() + "/" + Info.fileName());
    // Reached by an existing file, or by one whose folder is missing too; in the second case links
    // in the path stay unresolved.
    return S(Path);
}

// Qt matches these filters without regard to case unless told otherwise, so UNIT1.PAS is found by
// *.pas.
QStringList PascalNameFilters() {
    QStringList Filters;
    for (const char* Filter : PascalFiles) Filters << Filter;
    return Filters;
}

// Every Pascal file under Root, by its path relative to Root; hidden folders left out.
std::vector<std::string> PascalFilesUnder(const std::string& Root) {
    std::vector<std::string> Files;
    // Symbolic links to folders are not followed, so a link back up the tree cannot make the walk
    // endless.
    QDirIterator It(Q(Root), PascalNameFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString Relative = QDir(Q(Root)).relativeFilePath(Path);
        // Tested on the relative path, so a workspace that itself lies below a hidden folder still
        // works, while "src/.cache/A.pas" is left out.
        if (Relative.startsWith('.') || Relative.contains("/.")) continue;
        Files.push_back(S(Relative));
    }
    // The iterator gives files in no promised order; sorting makes the result the same from run to
    // run.
    std::sort(Files.begin(), Files.end());
    return Files;
}

// A report without the field gives an empty array, so the callers' loops log nothing.
QJsonArray Problems(const QJsonObject& Report) { return Report.value("problems").toArray(); }

}  // namespace

// The channel and the session are held by reference and must outlive the server.
TLspServer::TLspServer(TLspChannel& Channel, TSession& Session, std::string Tool)
    : FChannel(Channel), FSession(Session), FTool(std::move(Tool)) {}

// The flag goes up before the join: the index asks for it through Options.Stopped, and otherwise
// the join could wait for a whole refresh. The join is needed because the thread uses FIndex and
// FIndexing, and because destroying a joinable std::thread ends the process.
TLspServer::~TLspServer() {
    FStopping = true;
    if (FIndexer.joinable()) FIndexer.join();
}

// Returns the process's exit code: the one set by the exit notification, or, when the input ends
// without it, 0 after a shutdown request and 1 otherwise.
int TLspServer::Run() {
    while (!FExitCode) {
        // Waits at most 20 ms, so the work below gets its turn even while the client is silent.
        std::optional<TLspMessage> Message = FChannel.Next(20);
        // The scan's calls for the main thread, and the folder watch's events.
        CheckSynchronize();
        QCoreApplication::processEvents();
        // Set by ScanSoon. It is cleared before the rescan, so a change arriving later sets a new
        // time.
        if (FRescanAt && std::chrono::steady_clock::now() >= *FRescanAt) {
            FRescanAt.reset();
            // Folders made since are watched too.
            if (FWatcher) WatchFolders();
            // Both searches start over, and the index is marked due; IndexWhenDue then holds it
            // back until the declaration search has finished scanning.
            if (FSearch) FSearch->Rescan();
            if (FDeclarationSearch) FDeclarationSearch->Rescan();
            FIndexDue = true;
        }
        IndexWhenDue();
        // The end of the input is looked at only when no message came, so messages queued before
        // the pipe closed are still handled.
        if (Message)
            Handle(*Message);
        else if (FChannel.Ended())
            return FShutdown ? 0 : 1;
    }
    return *FExitCode;
}

// Sorts a message by what it is: unreadable, a response, a notification or a request. A request is
// answered with either a result or an error, whatever its handler throws as a standard exception
// or ELspError.
void TLspServer::Handle(const TLspMessage& Message) {
    const QJsonValue Id = Message.Body.value("id");
    // JSON-RPC asks for a null id in the answer when the id could not be read.
    if (Message.Error) {
        FChannel.RespondError(Id.isUndefined() ? QJsonValue(QJsonValue::Null) : Id, *Message.Error,
                              Q(Message.ErrorText));
        return;
    }
    // An answer to one of the server's own requests (registration, applyEdit): nothing waits for it.
    if (!Message.Body.contains("method")) return;
    const QString Method = Message.Method();
    const QJsonObject Params = Message.Body.value("params").toObject();
    if (!Message.IsRequest()) {
        Notification(Method, Params);
        return;
    }
    // Cancelled while it waited in the queue, so it is answered without being started. This test
    // comes before the state checks, so a cancelled request gets the cancelled code in whatever
    // state the server is.
    if (FChannel.Cancelled(Id)) {
        FChannel.RespondError(Id, LspError::RequestCancelled, "cancelled");
    } else if (!FInitialized && Method != "initialize") {
        FChannel.RespondError(Id, LspError::ServerNotInitialized, "the server is not initialized");
    } else if (FShutdown) {
        FChannel.RespondError(Id, LspError::InvalidRequest, "the server is shut down");
    } else {
        // Handlers report failure by throwing. ELspError brings its own protocol code, and other
        // standard exceptions become RequestFailed, so one failed request does not end the loop in
        // Run.
        try {
            FChannel.Respond(Id, Request(Method, Params, Id));
        } catch (const ELspError& E) {
            FChannel.RespondError(Id, E.Code, E.Message);
        } catch (const std::exception& E) {
            FChannel.RespondError(Id, LspError::RequestFailed, E.what());
        }
    }
    // Done after the answer, when no handler asks for this id's cancellation any more.
    FChannel.Forget(Id);
}

// Returns the result to send, or throws ELspError for an error answer. Handle has already checked
// that the server is initialized and not shut down.
QJsonValue TLspServer::Request(const QString& Method, const QJsonObject& Params, const QJsonValue& Id) {
    if (Method == "initialize") {
        // A second run would append the workspace folders to FRoots again.
        if (FInitialized) throw ELspError{LspError::InvalidRequest, "initialized already"};
        return Initialize(Params);
    }
    // Only notes the wish: the loop goes on until exit arrives, and Handle refuses further
    // requests meanwhile.
    if (Method == "shutdown") {
        FShutdown = true;
        return QJsonValue::Null;
    }
    if (Method == "workspace/symbol") return WorkspaceSymbol(Params, Id);
    if (Method == "textDocument/definition") return Definition(Params, Id);
    if (Method == "textDocument/codeAction") return CodeActions(Params, Id);
    if (Method == "textDocument/prepareRename") return PrepareRename(Params);
    if (Method == "textDocument/rename") return Rename(Params, Id);
    if (Method == "workspace/willRenameFiles") return WillRenameFiles(Params, Id);
    if (Method == "workspace/executeCommand") return ExecuteCommand(Params, Id);
    throw ELspError{LspError::MethodNotFound, "no method " + Method};
}

// Nothing here is answered, since a notification has no id. Unlike requests, notifications are not
// held back by Handle before initialize.
void TLspServer::Notification(const QString& Method, const QJsonObject& Params) {
    if (Method == "exit") {
        // The protocol's rule: leaving without a shutdown request first counts as a failure.
        FExitCode = FShutdown ? 0 : 1;
    } else if (Method == "initialized") {
        Initialized();
    } else if (Method == "textDocument/didOpen" || Method == "textDocument/didChange") {
        const QJsonObject Document = Params.value("textDocument").toObject();
        // The canonical path is the key in FOpen, and Document and RenameEdit look files up by the
        // same form.
        const std::string File = FileOfUri(Document.value("uri").toString());
        if (Method == "textDocument/didOpen") {
            FOpen[File] = S(Document.value("text").toString());
        } else {
            // Whole documents only, as the server's capabilities ask.
            const QJsonArray Changes = Params.value("contentChanges").toArray();
            // Each change holds the full text, so the last one is the current state and the
            // earlier ones can be skipped. An empty list leaves the stored text as it was.
            if (!Changes.isEmpty()) FOpen[File] = S(Changes.last().toObject().value("text").toString());
        }
    } else if (Method == "textDocument/didSave") {
        // The index reads what is on disk: a save is when an open document's declarations change there.
        FIndexDue = true;
    } else if (Method == "textDocument/didClose") {
        // From here on Document and RenameEdit read the file from disk again.
        FOpen.erase(FileOfUri(Params.value("textDocument").toObject().value("uri").toString()));
    } else if (Method == "workspace/didChangeWatchedFiles") {
        // Only a file that came or went changes the catalogue: it holds names, not contents. The index
        // holds contents, and its refresh reads again only the units changed on disk.
        for (const QJsonValue& Change : Params.value("changes").toArray())
            if (Change.toObject().value("type").toInt() != 2)
                ScanSoon();
            else
                FIndexDue = true;
    }
    // Other notifications ($/ ones among them) are the client's to send and the server's to ignore.
}

// Sets the server up in an order that matters: folders first, then options, then the project,
// which may be relative to the first folder, then the search paths, and only then the opening of
// the project. FInitialized is set after all that, and the capabilities are the answer.
QJsonObject TLspServer::Initialize(const QJsonObject& Params) {
    FClientCapabilities = Params.value("capabilities").toObject();
    std::vector<QString> Uris;
    for (const QJsonValue& Folder : Params.value("workspaceFolders").toArray())
        Uris.push_back(Folder.toObject().value("uri").toString());
    // The older fields are fallbacks: rootUri counts only without workspace folders, and rootPath
    // only when neither of the others gave anything.
    if (Uris.empty() && Params.value("rootUri").isString()) Uris.push_back(Params.value("rootUri").toString());
    if (Uris.empty() && Params.value("rootPath").isString())
        Uris.push_back(QUrl::fromLocalFile(Params.value("rootPath").toString()).toString());
    for (const QString& Uri : Uris) {
        const std::string Dir = Canonical(S(QUrl(Uri).toLocalFile()));
        // Folders that do not exist are dropped. The trailing delimiter is what Under relies on,
        // and it lets the rest of the code join a root and a relative path by plain concatenation.
        if (!Dir.empty() && DirectoryExists(Dir)) FRoots.push_back(IncludeTrailingPathDelimiter(Dir));
    }

    const QJsonObject Options = Params.value("initializationOptions").toObject();
    // An option that is absent or not a string gives none, which differs from an empty string: an
    // empty libraryPath replaces the IDE's own path, an absent one keeps it.
    auto Option = [&](const char* Name) -> std::optional<std::string> {
        if (!Options.value(Name).isString()) return std::nullopt;
        return S(Options.value(Name).toString());
    };
    FLibraryPath = Option("libraryPath");
    FBrowsingPath = Option("browsingPath");
    FExtensions = Option("extensions");
    if (const std::optional<std::string> Project = Option("project")) {
        FProject = *Project;
        // A relative project belongs to the first folder: "src/app.lpi" with the root "/w/"
        // becomes "/w/src/app.lpi".
        if (!FProject.empty() && FProject[0] != '/' && !FRoots.empty()) FProject = FRoots[0] + FProject;
        FProject = Canonical(FProject);
    } else {
        // A project file in a workspace folder: a Lazarus project first, then the programs and packages.
        for (const std::string& Root : FRoots)
            for (const char* Kind : {"*.lpi", "*.lpr", "*.dpr", "*.dpk"}) {
                const QStringList Found = QDir(Q(Root)).entryList({Kind}, QDir::Files, QDir::Name);
                // The first hit wins: an earlier folder goes before a later one, within a folder
                // the kinds go in the order listed, and within a kind the first by name is taken.
                // Subfolders are not looked into.
                if (FProject.empty() && !Found.isEmpty()) FProject = Root + S(Found.first());
            }
    }

    THostIDE& IDE = FSession.IDE();
    // Goes before the overrides below, so that LibraryPath() is read with these in place and the
    // paths set there are the ones that last.
    for (const auto& [Name, Value] : MissingEnvironmentOptions(IDE)) IDE.OverrideEnvironmentOption(Name, Value);
    // The workspace's folders are searched before the library path, as a project's own folder is.
    std::string Library;
    // With the roots "/a/" and "/b/" and the library path "/lib", the search path becomes
    // "/a/;/b/;/lib".
    for (const std::string& Root : FRoots) Library += Root + ";";
    IDE.OverrideEnvironmentOption("LibraryPath", Library + FLibraryPath.value_or(IDE.LibraryPath()));
    if (FBrowsingPath) IDE.OverrideEnvironmentOption("BrowsingPath", *FBrowsingPath);
    if (!FProject.empty() && !FSession.OpenProject(FProject)) {
        Log(LogWarning, FProject + ": cannot be opened as a project; the workspace is searched without it");
        // Left set, the name would be handed to the rename worker with --project.
        FProject.clear();
    } else if (!FProject.empty()) {
        Log(LogInfo, "the project: " + FProject);
    }
    // Requests are accepted from here on, but the searches exist only after the initialized
    // notification, hence the handlers' tests for a null FSearch.
    FInitialized = true;

    QJsonArray CommandList;
    for (const char* Command : Commands) CommandList.append(Command);
    // Broader than what WillRenameFiles acts on; it answers null for a file that is not .pas.
    const QJsonObject PascalFilter{{"scheme", "file"}, {"pattern", QJsonObject{{"glob", "**/*.{pas,pp,p}"}}}};
    // A change value of 1 is the protocol's full synchronization. With incremental changes the
    // didChange branch, which stores the last change as the entire text, would be wrong.
    const QJsonObject Capabilities{
        {"textDocumentSync", QJsonObject{{"openClose", true}, {"change", 1}, {"save", true}}},
        {"workspaceSymbolProvider", true},
        {"definitionProvider", true},
        {"codeActionProvider", QJsonObject{{"codeActionKinds", QJsonArray{"quickfix", "refactor.rewrite"}}}},
        {"renameProvider", QJsonObject{{"prepareProvider", true}}},
        {"executeCommandProvider", QJsonObject{{"commands", CommandList}}},
        {"workspace", QJsonObject{{"fileOperations",
                                   QJsonObject{{"willRename", QJsonObject{{"filters", QJsonArray{PascalFilter}}}}}}}},
    };
    return QJsonObject{{"capabilities", Capabilities},
                       {"serverInfo", QJsonObject{{"name", "tolvane"}, {"version", TOLVANE_VERSION}}}};
}

// Creates the two searches and arranges for changes on disk to be noticed, by the client if it can
// be asked to watch and by the server's own watcher if not.
void TLspServer::Initialized() {
    // FSearch answers lookups by unit or file name, with the extensions the client chose.
    // FDeclarationSearch has a fixed list of its own and supplies the units the index reads, so
    // the client's option does not narrow the index.
    FSearch = TForm::Create<THiddenSearch<TFrmUnitFinder>>(FExtensions);
    FDeclarationSearch = TForm::Create<THiddenSearch<TFrmUnitFinder>>(std::string(DeclarationExtensions));
    FIndexDue = true;
    if (!ClientWatches()) {
        WatchFolders();
        return;
    }
    // The files Find Unit lists by default, and the projects that name folders.
    const QJsonArray Watchers{QJsonObject{{"globPattern", "**/*.{pas,pp,p,inc,dpr,lpr,dpk,lpk,lpi}"}}};
    // The client's answer has no method and is dropped by Handle, so a refused registration
    // changes nothing here.
    FChannel.Send(
        {{"id", "tolvane-watch"},
         {"method", "client/registerCapability"},
         {"params", QJsonObject{{"registrations",
                                 QJsonArray{QJsonObject{{"id", "tolvane-watch"},
                                                        {"method", "workspace/didChangeWatchedFiles"},
                                                        {"registerOptions", QJsonObject{{"watchers", Watchers}}}}}}}}});
}

// A key missing at one of the levels gives an empty object and in the end false, so a client that
// says nothing is taken as unable to watch.
bool TLspServer::ClientWatches() const {
    return FClientCapabilities.value("workspace")
        .toObject()
        .value("didChangeWatchedFiles")
        .toObject()
        .value("dynamicRegistration")
        .toBool();
}

// Called at the start and again before each delayed rescan; the watcher is made once, and later
// calls add only the folders it does not have yet.
void TLspServer::WatchFolders() {
    if (!FWatcher) {
        FWatcher = std::make_unique<QFileSystemWatcher>();
        // The signal comes through the event processing in Run, so ScanSoon runs on the main
        // thread and FRescanAt needs no lock.
        QObject::connect(FWatcher.get(), &QFileSystemWatcher::directoryChanged, [this](const QString&) { ScanSoon(); });
    }
    QStringList Folders;
    for (const std::string& Root : FRoots) {
        Folders << Q(Root);
        // The limit is tested while subfolders are gathered, across all roots together. Each root
        // itself is added even when the limit is reached.
        QDirIterator It(Q(Root), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (It.hasNext() && Folders.size() < WatchLimit) Folders << It.next();
    }
    const QStringList Watched = FWatcher->directories();
    // A set, so that filtering thousands of folders does not search the watched list for each of
    // them.
    const QSet<QString> Known(Watched.begin(), Watched.end());
    Folders.removeIf([&](const QString& Folder) { return Known.contains(Folder); });
    if (!Folders.isEmpty()) FWatcher->addPaths(Folders);
}

// Each call moves the time forward. With changes at 0, 100 and 200 ms the scan is due at 500 ms,
// and Run starts it on its next turn.
void TLspServer::ScanSoon() {
    // Changes come in bursts (a checkout, a rename): one scan after the last of them.
    FRescanAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
}

void TLspServer::Log(int Type, const std::string& Text) {
    FChannel.Notify("window/logMessage", {{"type", Type}, {"message", Q(Text)}});
}

// ---- Files and documents ----------------------------------------------------

std::string TLspServer::FileOfUri(const QString& Uri) const {
    const QUrl Url(Uri);
    // Documents without a file, such as an unsaved untitled: one, give an empty path. No root is a
    // prefix of it, so the workspace tests turn it down.
    if (!Url.isLocalFile()) return "";
    return Canonical(S(Url.toLocalFile()));
}

QString TLspServer::UriOfFile(const std::string& File) const { return QUrl::fromLocalFile(Q(File)).toString(); }

bool TLspServer::InWorkspace(const std::string& File) const {
    return std::any_of(FRoots.begin(), FRoots.end(), [&](const std::string& Root) { return Under(Root, File); });
}

// With nested workspace folders the first one listed that holds the file is returned, not the
// deepest. The reference points into FRoots, which is filled only during initialize.
const std::string& TLspServer::RootOf(const std::string& File) const {
    for (const std::string& Root : FRoots)
        if (Under(Root, File)) return Root;
    throw ELspError{LspError::RequestFailed, Q(File) + " is outside the workspace"};
}

// The text as the client sees it: the open document if there is one, even when unsaved, and
// otherwise the file on disk. Other handlers also call it just for its checks.
TLspText TLspServer::Document(const QString& Uri) {
    const std::string File = FileOfUri(Uri);
    // Keeps requests from reading files outside the workspace folders. The path is canonical by
    // now, so a link or ".." leading out of them is judged by where it ends.
    if (File.empty() || !InWorkspace(File))
        throw ELspError{LspError::RequestFailed, Uri + " is outside the workspace; refused"};
    if (const auto Open = FOpen.find(File); Open != FOpen.end()) return TLspText(Open->second);
    std::string Content;
    // A zero byte is taken as the mark of a file that is not plain source, such as a compiled one.
    if (!TryReadFileBytes(File, Content) || Content.find('\0') != std::string::npos)
        throw ELspError{LspError::RequestFailed, Q(File) + " cannot be read as Pascal source"};
    return TLspText(std::move(Content));
}

// Returns as soon as a file is found, even while the scan is running. An empty result means the
// scan has ended, or the searches do not exist yet, and nothing was found.
std::string TLspServer::UnitFile(const std::string& Unit, const QJsonValue& Id) {
    for (;;) {
        // The compiler's source extensions, in the order it tries them.
        for (const char* Extension : {".pp", ".pas", ".p"})
            if (std::string Path = FSearch ? FSearch->PathOf(Unit + Extension) : ""; !Path.empty()) return Path;
        if (!FSearch || !FSearch->Scanning()) return "";
        // Not found yet: the scan may still find it.
        if (FChannel.Cancelled(Id)) throw ELspError{LspError::RequestCancelled, "cancelled"};
        // The scan hands calls to the main thread, and that thread is held here; unless they are
        // run, the scan's results would not arrive and the loop could go on for ever.
        CheckSynchronize();
        usleep(5000);
    }
}

// Starts a refresh on its own thread if one is due, none is running and the list of units is
// complete. Otherwise it returns at once and leaves FIndexDue set, so it can be called on each
// turn of a loop.
void TLspServer::IndexWhenDue() {
    if (!FIndexDue || FIndexing || !FDeclarationSearch || FDeclarationSearch->Scanning()) return;
    // Cleared before the thread starts, so a save during the refresh sets it again and leads to
    // another one.
    FIndexDue = false;
    // The previous thread has finished its work, as FIndexing is false, but it is still joinable,
    // and assigning to a joinable std::thread ends the process.
    if (FIndexer.joinable()) FIndexer.join();
    TDeclarationIndex::TOptions Options;
    Options.IncludePath = FDeclarationSearch->SearchDirs();
    Options.Stopped = [this] { return FStopping.load(); };
    // Set before the thread exists. Otherwise Declarations could see neither flag set and read the
    // index before its refresh began.
    FIndexing = true;
    // The list of units and the options are taken into the lambda by value, so the thread does not
    // reach into the search, which the main thread may rescan meanwhile.
    FIndexer = std::thread([this, Units = FDeclarationSearch->Units(), Options] {
        FIndex.Refresh(Units, Options);
        FIndexing = false;
    });
}

// Unlike a symbol search, this waits until the index is up to date, that is neither due nor being
// built. It calls IndexWhenDue itself because Run, which normally does, is blocked by the request.
std::vector<TDeclarationHit> TLspServer::Declarations(const std::string& Identifier, const QJsonValue& Id) {
    for (;;) {
        IndexWhenDue();
        if (!FIndexDue && !FIndexing) return FIndex.Find(Identifier);
        if (FChannel.Cancelled(Id)) throw ELspError{LspError::RequestCancelled, "cancelled"};
        CheckSynchronize();
        usleep(5000);
    }
}

// Prefers the file the installed compiler would take for the unit, and falls back to Find Unit's
// search when there is no compiler, no hit, or only a .ppu.
std::string TLspServer::CompiledUnitFile(const std::string& Unit, const QJsonValue& Id) {
    // The outer optional says whether the compiler was looked for, the inner one whether it was
    // found, so a missing compiler is not searched for again.
    if (!FCompiler) FCompiler = InstalledFpcTarget();
    if (*FCompiler) {
        const TUnitFile Found = FindUnitFile(CompileSearch(FSession.IDE(), **FCompiler).Places, Unit);
        // A compiled unit is no place to go to: its source is Find Unit's to find.
        if (!Found.File.empty() && !SameText(ExtractFileExt(Found.File), ".ppu")) return Found.File;
    }
    return UnitFile(Unit, Id);
}

// ---- Requests ---------------------------------------------------------------

QJsonArray UnitSymbols(THiddenSearch<TFrmUnitFinder>& Search, const std::string& Query) {
    QJsonArray Symbols;
    // The hit is the file as a whole, so its range is the empty one at the very start.
    const QJsonObject Start{{"line", 0}, {"character", 0}};
    const QJsonObject Range{{"start", Start}, {"end", Start}};
    for (const auto& [Name, Path] : Search.Matching(Query, SymbolLimit))
        Symbols.append(
            QJsonObject{{"name", Q(Name)},
                        {"kind", 1},  // File
                        {"location", QJsonObject{{"uri", QUrl::fromLocalFile(Q(Path)).toString()}, {"range", Range}}},
                        {"containerName", Q(ExcludeTrailingPathDelimiter(ExtractFilePath(Path)))}});
    return Symbols;
}

namespace {

// The protocol's SymbolKind for a declaration of that kind.
int SymbolKindOf(TDeclarationKind Kind) {
    // There is no default label, so a compiler can warn when a kind is added to the enumeration
    // and not handled here.
    switch (Kind) {
        case TDeclarationKind::Type:
            return 5;  // Class
        case TDeclarationKind::EnumMember:
            return 22;
        case TDeclarationKind::Constant:
        case TDeclarationKind::ResourceString:
            return 14;
        case TDeclarationKind::Variable:
        case TDeclarationKind::ThreadVar:
            return 13;
        case TDeclarationKind::Procedure:
        case TDeclarationKind::Function:
            return 12;
        case TDeclarationKind::Property:
            return 7;
    }
    // Reached only by a value outside the enumeration; it is shown as a variable.
    return 13;
}

// The index counts lines and columns from 1, the protocol from 0.
QJsonObject LocationOf(const TDeclarationHit& Hit) {
    const QJsonObject Start{{"line", std::max(Hit.Line - 1, 0)}, {"character", std::max(Hit.Column - 1, 0)}};
    const QJsonObject End{{"line", std::max(Hit.Line - 1, 0)},
                          {"character", std::max(Hit.Column - 1, 0) + int(Hit.Name.size())}};
    return QJsonObject{{"uri", QUrl::fromLocalFile(Q(Hit.File)).toString()},
                       {"range", QJsonObject{{"start", Start}, {"end", End}}}};
}

}  // namespace

QJsonArray DeclarationSymbols(const TDeclarationIndex& Index, const std::string& Query) {
    QJsonArray Symbols;
    // Clients send an empty query when the symbol box opens, and there is no identifier to look up
    // for it.
    if (Query.empty()) return Symbols;
    for (const TDeclarationHit& Hit : Index.Find(Query)) {
        if (Symbols.size() >= SymbolLimit) break;
        Symbols.append(QJsonObject{{"name", Q(Hit.Name)},
                                   {"kind", SymbolKindOf(Hit.Kind)},
                                   {"location", LocationOf(Hit)},
                                   {"containerName", Q(Hit.Unit)}});
    }
    return Symbols;
}

QJsonValue TLspServer::WorkspaceSymbol(const QJsonObject& Params, const QJsonValue&) {
    // Unit files by part of their name, and the declarations of the query as an identifier. Neither
    // waits: as in Find Unit, the answer grows while the scan and the index's build go on.
    const std::string Query = S(Params.value("query").toString());
    // The limit applies to files and declarations separately, so an answer can hold up to twice
    // SymbolLimit entries, the files first.
    QJsonArray Symbols = FSearch ? UnitSymbols(*FSearch, Query) : QJsonArray();
    for (const QJsonValue& Symbol : DeclarationSymbols(FIndex, Query)) Symbols.append(Symbol);
    return Symbols;
}

// On an entry of a uses clause the answer is that unit's file; on another name it is the places
// where the index finds it declared. It may wait for the scan or the index, and it ends early if
// the request is cancelled.
QJsonValue TLspServer::Definition(const QJsonObject& Params, const QJsonValue& Id) {
    const TLspText Text = Document(Params.value("textDocument").toObject().value("uri").toString());
    const int Offset = Text.Offset(Params.value("position").toObject());
    int Clause = 0;
    if (const std::optional<TNameAt> Entry = UsesEntryAt(Text.Text(), Offset, Clause)) {
        const std::string File = CompiledUnitFile(Entry->Name, Id);
        if (File.empty()) return QJsonValue::Null;
        const QJsonObject Start{{"line", 0}, {"character", 0}};
        return QJsonObject{{"uri", UriOfFile(File)}, {"range", QJsonObject{{"start", Start}, {"end", Start}}}};
    }
    const std::optional<TNameAt> Name = NameAt(Text.Text(), Offset);
    if (!Name) return QJsonValue::Null;
    // Unit.Symbol: the symbol, where that unit declares it.
    const size_t Dot = Name->Name.rfind('.');
    // "Core.Utils.Trim" splits at the last dot into the identifier "Trim" and the unit
    // "Core.Utils"; a name without a dot has an empty unit and is not filtered.
    const std::string Identifier = Dot == std::string::npos ? Name->Name : Name->Name.substr(Dot + 1);
    const std::string Unit = Dot == std::string::npos ? "" : Name->Name.substr(0, Dot);
    std::vector<TDeclarationHit> Hits = Declarations(Identifier, Id);
    // The qualifier is compared with unit names only, so one that is a variable, as in List.Count,
    // normally leaves no hits.
    if (!Unit.empty()) std::erase_if(Hits, [&](const TDeclarationHit& Hit) { return !SameText(Hit.Unit, Unit); });
    // The file's own unit and the units it uses before the rest, each group in the compiler's order.
    const std::optional<TNameAt> Heading = UnitHeadingName(Text.Text());
    // The partition must be the stable one, as it keeps the index's order within both groups. Hits
    // in units not used are kept at the end rather than dropped.
    std::stable_partition(Hits.begin(), Hits.end(), [&](const TDeclarationHit& Hit) {
        int32_t Clause = 0;
        return (Heading && SameText(Heading->Name, Hit.Unit)) || FindUsedUnit(Text.Text(), Hit.Unit, Clause) >= 0;
    });
    QJsonArray Locations;
    for (const TDeclarationHit& Hit : Hits) Locations.append(LocationOf(Hit));
    return Locations;
}

// Offers moving the uses entry at the cursor to the interface, and adding a unit for names that
// are not declared by the units in use. Each edit is worked out by the tool before it is offered,
// so an action is listed only when it would change something.
QJsonValue TLspServer::CodeActions(const QJsonObject& Params, const QJsonValue& Id) {
    const QString Uri = Params.value("textDocument").toObject().value("uri").toString();
    const std::string File = FileOfUri(Uri);
    const TLspText Text = Document(Uri);
    const int Offset = Text.Offset(Params.value("range").toObject().value("start").toObject());
    QJsonArray Actions;
    int Clause = 0;
    const std::optional<TNameAt> Entry = UsesEntryAt(Text.Text(), Offset, Clause);
    // The worker tells whether it can move it; a refusal is logged and offers nothing.
    if (Entry && !IsInInterfacePart(Text.Text(), Entry->Start) && SameText(ExtractFileExt(File), ".pas")) {
        if (std::optional<QJsonObject> Edit = AddUnitEdit(File, Entry->Name, "--interface", true, Id))
            Actions.append(QJsonObject{{"title", Q("Move " + Entry->Name + " to the interface")},
                                       {"kind", "refactor.rewrite"},
                                       {"edit", *Edit}});
    }
    // "Add unit X" for the name at the cursor and for each name the compiler did not find.
    std::vector<std::pair<TNameAt, QJsonArray>> Names;
    // With the cursor on a uses entry the name there is a unit already listed, so only the
    // diagnostics can supply names.
    if (!Entry)
        if (std::optional<TNameAt> Name = NameAt(Text.Text(), Offset)) Names.push_back({*Name, {}});
    for (const QJsonValue& Diagnostic : Params.value("context").toObject().value("diagnostics").toArray()) {
        // Matches the wording of Free Pascal's message; diagnostics with another text are passed
        // over.
        if (!Diagnostic.toObject().value("message").toString().contains("Identifier not found")) continue;
        const int At = Text.Offset(Diagnostic.toObject().value("range").toObject().value("start").toObject());
        if (std::optional<TNameAt> Name = NameAt(Text.Text(), At)) Names.push_back({*Name, {Diagnostic}});
    }
    // Holds the names in upper case, because Pascal ignores case: SysUtils and SYSUTILS are
    // offered once.
    std::set<std::string> Offered;
    const std::optional<TNameAt> Heading = UnitHeadingName(Text.Text());
    for (const auto& [Name, Diagnostics] : Names) {
        QString Section;
        // A program has a single uses clause, so Section stays empty and no section is passed to
        // the tool.
        if (!IsProgramFileName(File))
            Section = IsInInterfacePart(Text.Text(), Name.Start) ? "--interface" : "--implementation";
        const std::vector<std::string> Units = UnitsDeclaring(Name.Name, Id);
        // Declared by a unit the file uses already, or by its own: nothing to add for it.
        if (std::any_of(Units.begin(), Units.end(), [&](const std::string& Unit) {
                int32_t Clause = 0;
                return FindUsedUnit(Text.Text(), Unit, Clause) >= 0 || (Heading && SameText(Heading->Name, Unit));
            }))
            continue;
        for (const std::string& Unit : Units) {
            // The insertion stands last in the test below, so a unit is recorded only if it is a
            // real candidate. It stays recorded even when no edit results, which saves running the
            // tool for it again under another name.
            int32_t Clause = 0;
            // Used already (the worker would refuse), the file's own unit, or offered for another name.
            if (FindUsedUnit(Text.Text(), Unit, Clause) >= 0 || (Heading && SameText(Heading->Name, Unit)) ||
                !Offered.insert(UpperCase(Unit)).second)
                continue;
            // This starts one process per candidate unit, so a name declared in many units makes
            // the answer slower.
            if (std::optional<QJsonObject> Edit = AddUnitEdit(File, Unit, Section, false, Id)) {
                QJsonObject Action{{"title", Q("Add unit " + Unit)}, {"kind", "quickfix"}, {"edit", *Edit}};
                if (!Diagnostics.isEmpty()) Action.insert("diagnostics", Diagnostics);
                Actions.append(Action);
            }
        }
    }
    return Actions;
}

// Gives the units that could supply the name, without duplicates: for a dotted name at most one,
// taken from the name itself, and for a plain one those the index finds, in its order.
std::vector<std::string> TLspServer::UnitsDeclaring(const std::string& Name, const QJsonValue& Id) {
    std::vector<std::string> Units;
    // A reference through a unit (Unit.Symbol, Core.Utils.Symbol) names it: the longest leading part
    // that is a unit Find Unit finds.
    for (size_t Dot = Name.rfind('.'); Dot != std::string::npos && Dot > 0; Dot = Name.rfind('.', Dot - 1)) {
        // For "Core.Utils.Trim" it tries "Core.Utils" and then "Core". The loop's test for a dot
        // above 0 keeps Dot - 1 from wrapping round.
        if (!UnitFile(Name.substr(0, Dot), Id).empty()) {
            Units.push_back(Name.substr(0, Dot));
            break;
        }
    }
    // A dotted name whose leading parts are no unit gives nothing; the index is asked only for
    // plain identifiers.
    if (!Units.empty() || Name.find('.') != std::string::npos) return Units;
    for (const TDeclarationHit& Hit : Declarations(Name, Id))
        if (std::none_of(Units.begin(), Units.end(), [&](const std::string& Unit) { return SameText(Unit, Hit.Unit); }))
            Units.push_back(Hit.Unit);
    return Units;
}

QJsonValue TLspServer::PrepareRename(const QJsonObject& Params) {
    const TLspText Text = Document(Params.value("textDocument").toObject().value("uri").toString());
    const int Offset = Text.Offset(Params.value("position").toObject());
    const std::optional<TNameAt> Heading = UnitHeadingName(Text.Text());
    // The end is included, so a cursor standing just after the last letter still counts as on the
    // name.
    if (!Heading || Offset < Heading->Start || Offset > Heading->End)
        throw ELspError{LspError::RequestFailed, "only a unit's name in its heading is renamed"};
    return QJsonObject{{"range", Text.Range(Heading->Start, Heading->End)}, {"placeholder", Q(Heading->Name)}};
}

QJsonValue TLspServer::Rename(const QJsonObject& Params, const QJsonValue& Id) {
    // Called for its checks: it throws unless the position is on the unit's name in the heading.
    // The result is not needed.
    PrepareRename(Params);
    const std::string File = FileOfUri(Params.value("textDocument").toObject().value("uri").toString());
    const std::string NewName = S(Params.value("newName").toString());
    if (!IsUnitName(NewName)) throw ELspError{LspError::RequestFailed, Q("'" + NewName + "' is not a unit name")};
    // The unit keeps its folder and extension: "/w/src/Old.pas" renamed to "Fresh" becomes
    // "/w/src/Fresh.pas".
    const std::string NewFile = IncludeTrailingPathDelimiter(ExtractFileDir(File)) + NewName + ExtractFileExt(File);
    // The client has asked only for a new name, so the edit has to include the renaming of the
    // file, hence true.
    std::optional<QJsonObject> Edit = RenameEdit(File, NewFile, true, Id);
    if (!Edit) throw ELspError{LspError::RequestFailed, "the unit is not renamed; the server's log says why"};
    return *Edit;
}

// Asked before the client renames a file itself. A null answer lets that go ahead with no
// references changed, and it is the reply for whatever this server does not handle.
QJsonValue TLspServer::WillRenameFiles(const QJsonObject& Params, const QJsonValue& Id) {
    const QJsonArray Files = Params.value("files").toArray();
    // One rename at a time is what Rename Unit does; a move of many files is the client's alone.
    if (Files.size() != 1) return QJsonValue::Null;
    const std::string File = FileOfUri(Files[0].toObject().value("oldUri").toString());
    const std::string NewFile = FileOfUri(Files[0].toObject().value("newUri").toString());
    if (!SameText(ExtractFileExt(File), ".pas") || !SameText(ExtractFileExt(NewFile), ".pas") || !InWorkspace(File) ||
        !InWorkspace(NewFile))
        return QJsonValue::Null;
    if (!IsUnitName(ChangeFileExt(ExtractFileName(NewFile), ""))) {
        Log(LogWarning, NewFile + ": no unit name; no reference is corrected");
        return QJsonValue::Null;
    }
    // The client does the renaming, so false leaves it out of the edit, and the changes to the
    // file are addressed to its old name.
    std::optional<QJsonObject> Edit = RenameEdit(File, NewFile, false, Id);
    return Edit ? QJsonValue(*Edit) : QJsonValue(QJsonValue::Null);
}

QJsonValue TLspServer::ExecuteCommand(const QJsonObject& Params, const QJsonValue& Id) {
    const QString Command = Params.value("command").toString();
    const QJsonArray Arguments = Params.value("arguments").toArray();
    // Checks an argument when it is used, so an optional one can be missing without an error. The
    // index counts from 0, the message from 1.
    auto Argument = [&](int Index) {
        if (Index >= Arguments.size() || !Arguments[Index].isString())
            throw ELspError{LspError::InvalidParams,
                            Command + " needs a string as argument " + QString::number(Index + 1)};
        return Arguments[Index].toString();
    };
    if (Command == "tolvane.findUnit") {
        // As the command line does: what Find Unit gives once its scan has ended.
        const std::string Name = S(Argument(0));
        // An early answer could differ from the final one, so this waits for the scan to end,
        // serving its calls and watching for cancellation as UnitFile does.
        while (FSearch && FSearch->Scanning()) {
            if (FChannel.Cancelled(Id)) throw ELspError{LspError::RequestCancelled, "cancelled"};
            CheckSynchronize();
            usleep(5000);
        }
        const std::string Path = FSearch ? FSearch->ChosenFor(Name) : "";
        return Path.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(UriOfFile(Path));
    }
    std::optional<QJsonObject> Edit;
    QString Label;
    if (Command == "tolvane.addUnit") {
        // The uri, the unit, and where: "interface" or "implementation" (a program's one clause without).
        const std::string File = FileOfUri(Argument(0));
        // Called for its checks: it throws for a file outside the workspace or one that cannot be
        // read.
        Document(Argument(0));
        const std::string Unit = S(Argument(1));
        const QString Section = Arguments.size() > 2 ? "--" + Argument(2) : "";
        // Only these two values may go on, since the text becomes an option on the tool's command
        // line.
        if (!Section.isEmpty() && Section != "--interface" && Section != "--implementation")
            throw ELspError{LspError::InvalidParams, "the section is interface or implementation"};
        Label = Q("Add unit " + Unit);
        Edit = AddUnitEdit(File, Unit, Section, false, Id);
    } else if (Command == "tolvane.renameUnit") {
        const std::string File = FileOfUri(Argument(0));
        Document(Argument(0));
        const std::string NewName = S(Argument(1));
        if (!IsUnitName(NewName)) throw ELspError{LspError::InvalidParams, Q("'" + NewName + "' is not a unit name")};
        Label = Q("Rename unit to " + NewName);
        Edit = RenameEdit(File, IncludeTrailingPathDelimiter(ExtractFileDir(File)) + NewName + ExtractFileExt(File),
                          true, Id);
    } else {
        throw ELspError{LspError::InvalidParams, "no command " + Command};
    }
    if (!Edit) throw ELspError{LspError::RequestFailed, "nothing changed; the server's log says why"};
    // Makes the ids of the server's own requests distinct: tolvane-edit-1, tolvane-edit-2 and so
    // on.
    static int Serial = 0;
    // The edit goes to the client as a request before the command itself is answered with null.
    // Whether the client applied it is not learned here, as Handle drops the answer.
    FChannel.Send({{"id", "tolvane-edit-" + QString::number(++Serial)},
                   {"method", "workspace/applyEdit"},
                   {"params", QJsonObject{{"label", Label}, {"edit", *Edit}}}});
    return QJsonValue::Null;
}

// ---- Edits through the tolvane program ----------------------------------------

QJsonObject TLspServer::RunTool(const QStringList& Args, const QString& Dir, const QJsonValue& Id) {
    QProcess Tool;
    Tool.setWorkingDirectory(Dir);
    // A child that asks for input gets the end of it at once instead of waiting for an answer.
    Tool.setStandardInputFile(QProcess::nullDevice());
    Tool.start(Q(FTool), Args);
    if (!Tool.waitForStarted()) throw ELspError{LspError::RequestFailed, "tolvane cannot be started"};
    // Waits in steps of 20 ms so that a cancellation is noticed soon. It does not run the scan's
    // calls, which stay queued until the tool is done.
    while (!Tool.waitForFinished(20)) {
        if (FChannel.Cancelled(Id)) {
            Tool.kill();
            // Collects the killed child before the QProcess object goes away.
            Tool.waitForFinished();
            throw ELspError{LspError::RequestCancelled, "cancelled"};
        }
    }
    const QJsonDocument Report = QJsonDocument::fromJson(Tool.readAllStandardOutput());
    if (!Report.isObject()) throw ELspError{LspError::RequestFailed, "tolvane ended without its report"};
    return Report.object();
}

std::optional<QJsonObject> TLspServer::AddUnitEdit(const std::string& File, const std::string& Unit,
                                                   const QString& Section, bool Move, const QJsonValue& Id) {
    // Taken from the open document where there is one, so the edit's positions fit what the client
    // shows and not what was last saved.
    const TLspText Old = Document(UriOfFile(File));
    QTemporaryDir Copy;
    // The scratch file keeps its own name, so its extension and its match with the unit's heading
    // are the same for the tool. The folder is removed when the function returns.
    const std::string Scratch = S(Copy.path()) + "/" + ExtractFileName(File);
    WriteFileBytes(Scratch, Old.Text());
    QStringList Args{"add-unit", Q(Scratch), Q(Unit), Move ? "--move" : "--no-move", "--json"};
    if (!Section.isEmpty()) Args << Section;
    const QJsonObject Report = RunTool(Args, Copy.path(), Id);
    // Logged under the real file's name, as the scratch path would mean nothing to the user.
    for (const QJsonValue& Problem : Problems(Report))
        Log(LogInfo, File + ": " + S(Problem.toObject().value("message").toString()));
    std::string New;
    // A failure, a lost result and an unchanged text all mean there is no edit to offer.
    if (Report.value("exitCode").toInt() != 0 || !TryReadFileBytes(Scratch, New) || New == Old.Text())
        return std::nullopt;
    // A null version ties the edit to no particular version of the document; the server stores the
    // texts of open documents but not their versions.
    const QJsonObject Document{{"uri", UriOfFile(File)}, {"version", QJsonValue::Null}};
    return QJsonObject{
        {"documentChanges",
         QJsonArray{QJsonObject{{"textDocument", Document}, {"edits", EditsJson(Old, Differences(Old.Text(), New))}}}}};
}

std::optional<QJsonObject> TLspServer::RenameEdit(const std::string& File, const std::string& NewFile,
                                                  bool KeepFileRename, const QJsonValue& Id) {
    // Works on a full copy of the workspace folder: the tool renames there, and the differences
    // between Before and After are turned into the client's edit. The workspace's own files are
    // not written.
    const std::string& Root = RootOf(File);
    // Both names are mapped into the copy relative to the same root, so a move from one workspace
    // folder to another is refused.
    if (!Under(Root, NewFile)) throw ELspError{LspError::RequestFailed, Q(NewFile) + " is outside the workspace"};
    // The copy: every Pascal file of the workspace folder, as the client has it.
    QTemporaryDir Copy;
    const std::string Scratch = IncludeTrailingPathDelimiter(S(Copy.path()));
    std::map<std::string, std::string> Before;
    for (const std::string& Relative : PascalFilesUnder(Root)) {
        std::string Content;
        // PascalFilesUnder gives paths relative to the root, and root plus relative path is the
        // form of the keys in FOpen.
        const auto Open = FOpen.find(Root + Relative);
        if (Open != FOpen.end())
            Content = Open->second;
        else if (!TryReadFileBytes(Root + Relative, Content))
            continue;
        // WriteFileBytes is given a path whose subfolders may not be in the copy yet.
        QDir().mkpath(Q(ExtractFileDir(Scratch + Relative)));
        WriteFileBytes(Scratch + Relative, Content);
        Before[Relative] = std::move(Content);
    }
    const std::string Relative = File.substr(Root.size());
    // The file is absent if it could not be read, lies in a hidden folder or has an extension not
    // in PascalFiles.
    if (!Before.count(Relative)) throw ELspError{LspError::RequestFailed, Q(File) + " cannot be read"};
    // With the root "/w/", "/w/src/Old.pas" is passed as "src/Old.pas" below the scratch folder,
    // and the new name likewise.
    QStringList Args{"rename-unit", Q(Scratch + Relative), Q(Scratch + NewFile.substr(Root.size())), "--yes", "--json"};
    // A project in another workspace folder is not in the copy, so it is left out.
    if (!FProject.empty() && Under(Root, FProject)) Args << "--project" << Q(Scratch + FProject.substr(Root.size()));
    const QJsonObject Report = RunTool(Args, Copy.path(), Id);
    for (const QJsonValue& Problem : Problems(Report))
        Log(LogInfo, File + ": " + S(Problem.toObject().value("message").toString()));
    if (Report.value("exitCode").toInt() != 0) return std::nullopt;

    std::map<std::string, std::string> After;
    for (const std::string& Path : PascalFilesUnder(Scratch)) TryReadFileBytes(Scratch + Path, After[Path]);
    // A renamed file shows up as one path gone and another made; the loops below pair them up
    // again.
    std::vector<std::string> Gone, Made;
    for (const auto& [Path, Content] : Before)
        if (!After.count(Path)) Gone.push_back(Path);
    for (const auto& [Path, Content] : After)
        if (!Before.count(Path)) Made.push_back(Path);

    QJsonArray Changes;
    // Old must be the text the client has at that moment, because the edit's positions are counted
    // in it. Path is relative to the root, and the URI names the real file, not the copy.
    auto EditOf = [&](const std::string& Path, const std::string& Old, const std::string& New) {
        const TLspText OldText(Old);
        Changes.append(
            QJsonObject{{"textDocument", QJsonObject{{"uri", UriOfFile(Root + Path)}, {"version", QJsonValue::Null}}},
                        {"edits", EditsJson(OldText, Differences(Old, New))}});
    };
    // A file saved under the new name is the old one renamed, its changes made after the rename
    // (or, where the client renames it, before).
    for (const std::string& Old : Gone) {
        // Pairs by extension, so Old.pas goes with Fresh.pas and Old.dfm with Fresh.dfm.
        const auto New = std::find_if(Made.begin(), Made.end(), [&](const std::string& Path) {
            return SameText(ExtractFileExt(Path), ExtractFileExt(Old));
        });
        // Nothing with that extension was made, so the tool deleted the file, as it may do with
        // the old compiled unit.
        if (New == Made.end()) {
            Changes.append(QJsonObject{{"kind", "delete"}, {"uri", UriOfFile(Root + Old)}});
            continue;
        }
        if (KeepFileRename) {
            Changes.append(
                QJsonObject{{"kind", "rename"}, {"oldUri", UriOfFile(Root + Old)}, {"newUri", UriOfFile(Root + *New)}});
            // The client applies the changes in order, so after the rename the edits must name the
            // new file, although they are counted in the old text.
            if (After[*New] != Before[Old]) EditOf(*New, Before[Old], After[*New]);
        } else if (After[*New] != Before[Old]) {
            EditOf(Old, Before[Old], After[*New]);
        }
        // Each made file is paired once; what remains in Made is new.
        Made.erase(New);
    }
    for (const std::string& Path : Made) {
        // The file has to exist before it can be edited, so it is created empty and then filled by
        // an edit from the empty text.
        Changes.append(QJsonObject{{"kind", "create"}, {"uri", UriOfFile(Root + Path)}});
        EditOf(Path, "", After[Path]);
    }
    // Files present under the same name both times, such as units whose uses clause names the
    // renamed one; unchanged files add nothing.
    for (const auto& [Path, Content] : Before)
        if (After.count(Path) && After[Path] != Content) EditOf(Path, Content, After[Path]);
    return QJsonObject{{"documentChanges", Changes}};
}

// ---- The subcommand ---------------------------------------------------------

int RunLsp(TSession& Session, const TArgs& Args) {
    if (!Args.Positional().empty()) throw EUsage("lsp takes no arguments");
    // Standard output is the protocol's alone: anything else written there goes to standard error.
    const int Out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    char Self[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. If the
    // link cannot be read, the plain name is used and looked up on the PATH.
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    const std::string Tool = Length > 0 ? std::string(Self, size_t(Length)) : "tolvane";
    TLspChannel Channel(STDIN_FILENO, Out);
    // Declared after the channel, so it is destroyed first and its index thread is joined while
    // the channel still exists.
    TLspServer Server(Channel, Session, Tool);
    const int Code = Server.Run();
    close(Out);
    return Code;
}
