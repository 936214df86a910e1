// tolvane lsp driven over its pipes: every bad message answered with the protocol's error while
// the server goes on, a cancelled request, a file outside the workspace refused, declarations from
// the index kept current, and the same add-unit and rename through the server's edits and through
// the command line leaving the same files.
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <fstream>
#include <set>

namespace {

// Tests compare these strings with the ones the server sends, so the server has to percent-encode
// paths just as QUrl does.
QString Uri(const std::string& File) { return QUrl::fromLocalFile(QString::fromStdString(File)).toString(); }

// Puts the protocol's header before a body that is sent as it stands, which lets a test frame
// broken JSON too. The length counts bytes, not characters: the body "[1, 2]" goes out under
// "Content-Length: 6".
QByteArray Frame(const QByteArray& Body) {
    return "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
}
// Adds the version member to a copy of the message, so callers leave it out. A test that wants a
// message without the version has to give its text to the other overload.
QByteArray Frame(const QJsonObject& Message) {
    QJsonObject Whole = Message;
    Whole.insert("jsonrpc", "2.0");
    return Frame(QJsonDocument(Whole).toJson(QJsonDocument::Compact));
}

// The client's end: the server started on a workspace folder, and initialized.
class TLspClient {
public:
    // Returns only once the handshake is over, so a test can send requests at once. The initialize
    // request goes through Call and takes id 1. A failed handshake is reported with EXPECT,
    // because gtest's ASSERT macros can't be used in a constructor.
    explicit TLspClient(const std::string& Root, const QJsonObject& Capabilities = {},
                        const QJsonObject& Options = {}) {
        FServer.start(QString::fromStdString(std::string(TOLVANE_BIN_DIR) + "/tolvane"), {"lsp"});
        FServer.waitForStarted();
        const QJsonObject Answer = Call(
            "initialize", {{"rootUri", Uri(Root)}, {"capabilities", Capabilities}, {"initializationOptions", Options}});
        EXPECT_TRUE(Answer.contains("result")) << QJsonDocument(Answer).toJson().toStdString();
        Send({{"method", "initialized"}, {"params", QJsonObject{}}});
    }
    // After Exit or ExitAtOnce the process has normally ended and nothing is left to do. The kill
    // is for a test that leaves early, through a failed ASSERT or a continue, with the server
    // still running.
    ~TLspClient() {
        if (FServer.state() == QProcess::NotRunning) return;
        FServer.kill();
        FServer.waitForFinished();
    }

    // Takes raw bytes, so that a test can send a broken header or several messages in one go. The
    // wait pushes the bytes out to the process: no event loop runs here that would do it later.
    void Write(const QByteArray& Bytes) {
        FServer.write(Bytes);
        FServer.waitForBytesWritten();
    }
    void Send(const QJsonObject& Message) { Write(Frame(Message)); }

    // The next message from the server; an empty object when none came within ten seconds.
    QJsonObject Read() {
        // The buffer is looked at before waiting for more, since one read may bring several
        // messages. Waiting first would time out on a message that is already here.
        for (;;) {
            const int HeaderEnd = FBuffer.indexOf("\r\n\r\n");
            if (HeaderEnd >= 0) {
                // 16 is the length of "Content-Length: ", so that header has to come first and
                // alone: from "Content-Length: 52" this takes "52".
                const int Length = FBuffer.mid(16, HeaderEnd - 16).trimmed().toInt();
                // The 4 is the blank line that ends the header. With a header of 18 bytes and a
                // length of 52, the message is whole once 74 bytes are in the buffer; until then
                // the loop goes on reading.
                if (FBuffer.size() >= HeaderEnd + 4 + Length) {
                    const QByteArray Body = FBuffer.mid(HeaderEnd + 4, Length);
                    // Only this message is taken out; what follows it stays for the next Read.
                    FBuffer.remove(0, HeaderEnd + 4 + Length);
                    return QJsonDocument::fromJson(Body).object();
                }
            }
            // The ten seconds hold for each wait, not for the whole message. The wait also fails
            // when the server has ended, so a crash gives an empty object too.
            if (!FServer.waitForReadyRead(10000)) return {};
            FBuffer += FServer.readAllStandardOutput();
        }
    }
    // The answer to the request of that id; the server's own requests meanwhile are kept.
    QJsonObject AnswerTo(const QJsonValue& Id) {
        // Goes through the messages in the order they come until the answer is there. Edits and
        // log texts are recorded on the way, other messages are dropped. On a timeout the empty
        // object is handed on, and the caller's checks fail on its missing members.
        for (;;) {
            QJsonObject Message = Read();
            if (Message.isEmpty()) return Message;
            // Client and server number their requests independently, so a request from the server
            // may carry the same id. Only an answer has no method.
            if (Message.value("id") == Id && !Message.contains("method")) return Message;
            // The request is recorded but not replied to; a test applies the edit itself when it
            // wants to.
            if (Message.value("method") == "workspace/applyEdit") Edits.push_back(Message);
            if (Message.value("method") == "window/logMessage")
                Log += Message.value("params").toObject().value("message").toString().toStdString() + "\n";
        }
    }
    // Sends a request and blocks until its answer is there. Edits and Log then also hold what the
    // server sent before that answer, but nothing it sent after it.
    QJsonObject Call(const QString& Method, const QJsonObject& Params) {
        const int Id = ++FSerial;
        Send({{"id", Id}, {"method", Method}, {"params", Params}});
        return AnswerTo(Id);
    }
    // Ends the server in the protocol's order: shutdown is answered first, then exit is sent as a
    // notification, without an id. Tests expect 0 from it.
    int Exit() {
        Call("shutdown", {});
        Send({{"method", "exit"}});
        FServer.waitForFinished(10000);
        return FServer.exitCode();
    }

    // Leaves out the shutdown request, which the protocol has the server report through its exit
    // code.
    int ExitAtOnce() {
        Send({{"method", "exit"}});
        FServer.waitForFinished(10000);
        return FServer.exitCode();
    }

    std::vector<QJsonObject> Edits;  // workspace/applyEdit requests
    std::string Log;                 // window/logMessage texts, a line each

private:
    QProcess FServer;
    // Bytes received and not yet handed out: possibly part of a message, possibly several.
    QByteArray FBuffer;
    // The last id given to a request. It is raised before use, so ids run from 1.
    int FSerial = 0;
};

// Missing members read as 0 in Qt's JSON classes, so a successful answer and a timeout both give
// 0, which matches none of the negative codes the tests expect.
int ErrorCode(const QJsonObject& Answer) { return Answer.value("error").toObject().value("code").toInt(); }

// Reads in binary mode, so that line ends are compared as they are on disk. A file that can't be
// opened gives an empty string.
std::string ReadAll(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The byte offset of a position in ASCII text.
size_t OffsetOf(const std::string& Text, const QJsonObject& Position) {
    size_t At = 0;
    for (int Line = Position.value("line").toInt(); Line > 0 && At < Text.size(); --Line) At = Text.find('\n', At) + 1;
    return At + size_t(Position.value("character").toInt());
}

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// text is on disk before the next message goes to the server.
void Write(const std::string& File, const std::string& Text) { std::ofstream(File, std::ios::binary) << Text; }

// Asks workspace/symbol until it gives a file named Name, for up to five seconds.
bool SymbolShows(TLspClient& Client, const QString& Query, const QString& Name) {
    // The server may answer before it has scanned the folder, so an answer without the name is no
    // failure yet. A hundred pauses of 50 ms make the five seconds, with the time of the requests
    // on top. Query may be a part of the name, but Name has to match whole.
    for (int Tries = 0; Tries < 100; ++Tries) {
        for (const QJsonValue& Symbol : Client.Call("workspace/symbol", {{"query", Query}}).value("result").toArray())
            if (Symbol.toObject().value("name").toString() == Name) return true;
        QThread::msleep(50);
    }
    return false;
}

// Asks workspace/symbol until it gives a declaration named Name; that symbol, or none after five seconds.
QJsonObject DeclarationShows(TLspClient& Client, const QString& Name) {
    // Files come back from the same request as declarations do. Kind 1 is the protocol's File, so
    // a file whose name equals Name is passed over.
    for (int Tries = 0; Tries < 100; ++Tries) {
        for (const QJsonValue& Symbol : Client.Call("workspace/symbol", {{"query", Name}}).value("result").toArray())
            if (Symbol.toObject().value("name").toString() == Name && Symbol.toObject().value("kind").toInt() != 1)
                return Symbol.toObject();
        QThread::msleep(50);
    }
    return {};
}

// The position of the first Needle in Text, as the protocol counts (ASCII text).
QJsonObject PositionOf(const std::string& Text, const std::string& Needle) {
    const size_t At = Text.find(Needle);
    // On the first line there is no line end before the needle, and the line starts at 0.
    const size_t LineStart = Text.rfind('\n', At) == std::string::npos ? 0 : Text.rfind('\n', At) + 1;
    return {{"line", int(std::count(Text.begin(), Text.begin() + long(At), '\n'))}, {"character", int(At - LineStart)}};
}

// Applies a workspace edit as a client does: renames, creations and text edits in order.
void Apply(const QJsonObject& Edit) {
    // Only documentChanges is read. The order matters, since an edit after a rename may address
    // the file by its new name.
    for (const QJsonValue& Value : Edit.value("documentChanges").toArray()) {
        const QJsonObject Change = Value.toObject();
        const QString Kind = Change.value("kind").toString();
        if (Kind == "rename") {
            QFile::rename(QUrl(Change.value("oldUri").toString()).toLocalFile(),
                          QUrl(Change.value("newUri").toString()).toLocalFile());
        } else if (Kind == "create" || Kind == "delete") {
            const QString File = QUrl(Change.value("uri").toString()).toLocalFile();
            // Opening for writing creates an empty file, and the temporary QFile closes it at
            // once.
            Kind == "create" ? void(QFile(File).open(QIODevice::WriteOnly)) : void(QFile::remove(File));
        } else {
            // A change without a kind is a text edit of one document.
            const std::string File =
                QUrl(Change.value("textDocument").toObject().value("uri").toString()).toLocalFile().toStdString();
            std::string Text = ReadAll(File);
            // The loop below goes by index and doesn't sort, so it counts on the server listing
            // the edits of a file from top to bottom. An edit at offset 20 made before one at
            // offset 5 leaves the 5 valid; the other way round, a longer text at 5 would shift the
            // 20.
            const QJsonArray Edits = Change.value("edits").toArray();
            // Ranges in the text as it was: the last first.
            for (int I = int(Edits.size()) - 1; I >= 0; --I) {
                const QJsonObject Range = Edits[I].toObject().value("range").toObject();
                const size_t Start = OffsetOf(Text, Range.value("start").toObject());
                const size_t End = OffsetOf(Text, Range.value("end").toObject());
                Text.replace(Start, End - Start, Edits[I].toObject().value("newText").toString().toStdString());
            }
            // Written after all edits of this document, so that a later change to the same file
            // reads the new text.
            std::ofstream(File, std::ios::binary) << Text;
        }
    }
}

// One server takes all the bad messages in turn, so each case also shows that it got over the one
// before. The codes are JSON-RPC's: -32700 for what can't be parsed, -32600 for an invalid
// request, -32601 for an unknown method.
TEST(Lsp, BadMessagesAreAnsweredAndTheServerGoesOn) {
    TPrivateRegistry Registry;
    TTempDir Disk;
    // The client is declared last and so destroyed first: the server is gone before the folder and
    // the registry objects are destroyed. The other tests keep this order too.
    TLspClient Client(Disk.Root());
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        int Code;
    } Cases[] = {
        {"a body that is no JSON", Frame(QByteArray("{\"jsonrpc\": \"2.0\", \"id\": ")), -32700},
        {"a header block without a length", "Content-Type: text/plain\r\n\r\n", -32700},
        {"a length that is no number", "Content-Length: twelve\r\n\r\n", -32700},
        {"an array", Frame(QByteArray("[1, 2]")), -32600},
        {"no JSON-RPC version", Frame(QByteArray("{\"id\": 1, \"method\": \"shutdown\"}")), -32600},
        {"a method that is no string", Frame(QJsonObject{{"id", 1}, {"method", 7}}), -32600},
        {"params that are a number", Frame(QJsonObject{{"id", 1}, {"method", "workspace/symbol"}, {"params", 3}}),
         -32600},
        {"an unknown method", Frame(QJsonObject{{"id", 1}, {"method", "textDocument/teleport"}}), -32601},
    };
    for (const TCase& Case : Cases) {
        Client.Write(Case.Bytes);
        // Takes the very next message instead of waiting for an id, since a message that can't be
        // parsed has no id to answer to. The server therefore must not send anything else in
        // between.
        EXPECT_EQ(ErrorCode(Client.Read()), Case.Code) << Case.Name;
    }
    // An unknown notification is ignored; the server still answers.
    Client.Send({{"method", "$/somethingElse"}, {"params", QJsonObject{}}});
    // An empty array passes too; what counts is that the answer to this request still arrives.
    EXPECT_TRUE(Client.Call("workspace/symbol", {{"query", "x"}}).value("result").isArray());
    EXPECT_EQ(Client.Exit(), 0);
}

// The unit is written before the server starts, so that it is part of the workspace from the
// beginning. Id 50 is set by hand and stays clear of the ids Call gives out, which count up from
// 1.
TEST(Lsp, CancelledRequestOutsideFileAndExitWithoutShutdown) {
    TPrivateRegistry Registry;
    TTempDir Disk;
    std::ofstream(Disk / "Main.pas") << "unit Main;\ninterface\nimplementation\nend.\n";
    TLspClient Client(Disk / "");
    // The request and its cancellation in one write: the cancellation is read before it runs.
    const QJsonObject Find{{"id", 50},
                           {"method", "workspace/executeCommand"},
                           {"params", QJsonObject{{"command", "tolvane.findUnit"}, {"arguments", QJsonArray{"Main"}}}}};
    Client.Write(Frame(Find) + Frame(QJsonObject{{"method", "$/cancelRequest"}, {"params", QJsonObject{{"id", 50}}}}));
    // -32800 is the protocol's code for a cancelled request. If the command had run first, the
    // answer would carry a result and ErrorCode would give 0.
    EXPECT_EQ(ErrorCode(Client.AnswerTo(50)), -32800);

    const QJsonObject Outside =
        Client.Call("textDocument/definition", {{"textDocument", QJsonObject{{"uri", Uri("/etc/passwd")}}},
                                                {"position", QJsonObject{{"line", 0}, {"character", 0}}}});
    EXPECT_EQ(ErrorCode(Outside), -32803);
    // The missing file below gets the same code, -32803, so only the message shows that this one
    // was refused for its place.
    EXPECT_NE(Outside.value("error").toObject().value("message").toString().indexOf("outside the workspace"), -1);
    const QJsonObject Missing =
        Client.Call("textDocument/definition", {{"textDocument", QJsonObject{{"uri", Uri(Disk / "Gone.pas")}}},
                                                {"position", QJsonObject{{"line", 0}, {"character", 0}}}});
    EXPECT_EQ(ErrorCode(Missing), -32803);
    // After both, the server still answers.
    const QJsonObject Found =
        Client.Call("workspace/executeCommand", {{"command", "tolvane.findUnit"}, {"arguments", QJsonArray{"Main"}}});
    EXPECT_EQ(Found.value("result").toString(), Uri(Disk / "Main.pas"));

    // exit without shutdown: the protocol's exit code 1.
    EXPECT_EQ(Client.ExitAtOnce(), 1);
}

// Definition on a uses entry: the file Find Unit finds, here through the unit folders of the
// workspace's .lpi; on a name that is no uses entry, none (without the declaration index).
TEST(Lsp, DefinitionOfAUsesEntryIsItsFileAndOfAnIdentifierItsDeclaration) {
    // The answer has a different form in each case: one location for a uses entry, an array for an
    // identifier, and null for a uses entry whose file isn't found.
    TPrivateRegistry Registry;
    TTempDir Disk;
    CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk.Root());
    // A name the compiler cuts to eight characters, which Find Unit does not.
    Write(Disk / "shared/longunit.pas", "unit longunit;\ninterface\nimplementation\nend.\n");
    // The first eight characters of LongUnitName are LongUnit, which is how longunit.pas can match
    // it.
    Write(Disk / "src/probe.pas", "unit probe;\ninterface\nuses LongUnitName;\nimplementation\nend.\n");
    TLspClient Client(Disk.Root());
    // Line and character count from 0 in the example project's own counting.pas. An edit to that
    // example which moves its lines has to be followed in the numbers below.
    auto Definition = [&](int Line, int Character, const char* File = "src/counting.pas") {
        return Client
            .Call("textDocument/definition", {{"textDocument", QJsonObject{{"uri", Uri(Disk / File)}}},
                                              {"position", QJsonObject{{"line", Line}, {"character", Character}}}})
            .value("result");
    };
    EXPECT_EQ(Definition(11, 4).toObject().value("uri").toString(), Uri(Disk / "shared/splitting.pas"));
    // An identifier: its declaration in the unit's interface.
    const QJsonArray SplitWords = Definition(15, 22).toArray();
    // Has to be fatal, as the next line takes the first element.
    ASSERT_EQ(SplitWords.size(), 1);
    EXPECT_EQ(SplitWords[0].toObject().value("uri").toString(), Uri(Disk / "shared/splitting.pas"));
    // toArray turns null into an empty array, so this passes for either answer.
    EXPECT_TRUE(Definition(13, 0).toArray().isEmpty());
    // What is expected depends on the machine: the shortened name is found only where fpc is on
    // the PATH. Position 2, 6 is the second letter of LongUnitName in probe.pas.
    if (QStandardPaths::findExecutable("fpc").isEmpty())
        EXPECT_TRUE(Definition(2, 6, "src/probe.pas").isNull());
    else
        EXPECT_EQ(Definition(2, 6, "src/probe.pas").toObject().value("uri").toString(),
                  Uri(Disk / "shared/longunit.pas"));
    EXPECT_EQ(Client.Exit(), 0);
}

// Two copies of the example go through the same two steps in the same order, one by the server's
// edits and one by the command line, and have to end up equal file by file.
TEST(Lsp, AddUnitAndRenameLeaveTheFilesTheCommandLineLeaves) {
    TPrivateRegistry Registry;
    TTempDir ThroughServer, ThroughTool;
    for (const TTempDir* Disk : {&ThroughServer, &ThroughTool}) {
        CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk->Root());
        // The old compiled unit goes with the rename.
        Write(*Disk / "src/counting.dcu", "compiled");
    }
    {
        // The block ends the server before the folders are compared.
        TLspClient Client(ThroughServer.Root());
        // Character 7 lies inside the name in "unit counting;", which starts at 5. The placeholder
        // below shows that the server takes the whole name from there.
        const QJsonObject Position{{"line", 0}, {"character", 7}};
        const QJsonObject Counting{{"uri", Uri(ThroughServer / "src/counting.pas")}};
        const QJsonObject Prepared =
            Client.Call("textDocument/prepareRename", {{"textDocument", Counting}, {"position", Position}});
        EXPECT_EQ(Prepared.value("result").toObject().value("placeholder").toString(), "counting");
        const QJsonObject Renamed = Client.Call(
            "textDocument/rename", {{"textDocument", Counting}, {"position", Position}, {"newName", "WordCount"}});
        ASSERT_TRUE(Renamed.value("result").isObject()) << QJsonDocument(Renamed).toJson().toStdString();
        // The rename has to be on disk before the next command, since add-unit is to work on the
        // renamed project, as it does in the command line's copy.
        Apply(Renamed.value("result").toObject());

        const QJsonObject Added = Client.Call(
            "workspace/executeCommand",
            {{"command", "tolvane.addUnit"}, {"arguments", QJsonArray{Uri(ThroughServer / "Tally.lpr"), "splitting"}}});
        EXPECT_TRUE(Added.contains("result")) << QJsonDocument(Added).toJson().toStdString();
        // The edit of a command comes as a request from the server, not in the result, and
        // AnswerTo has put it into Edits by the time Call returns.
        ASSERT_EQ(Client.Edits.size(), 1u);
        Apply(Client.Edits[0].value("params").toObject().value("edit").toObject());
        EXPECT_EQ(Client.Exit(), 0);
    }
    EXPECT_EQ(RunTolvane({"rename-unit", "src/counting.pas", "WordCount", "--project", "Tally.lpi", "--yes"},
                         ThroughTool.Root())
                  .Code,
              0);
    EXPECT_EQ(RunTolvane({"add-unit", "Tally.lpr", "splitting"}, ThroughTool.Root()).Code, 0);
    // Equal folders alone would also pass if neither way had changed anything. The two checks
    // after this one make sure that the rename and the removal of the compiled unit took place.
    EXPECT_EQ(FolderContents(ThroughServer.Root()), FolderContents(ThroughTool.Root()));
    EXPECT_TRUE(FolderContents(ThroughServer.Root()).count("src/WordCount.pas"));
    EXPECT_FALSE(FolderContents(ThroughServer.Root()).count("src/counting.dcu"));
}

// Each code action beside the add-unit command line that does the same: the edit the action
// carries leaves the file the command leaves, and a refusal offers nothing and says why in the log.
TEST(Lsp, CodeActionsAreAddUnitsEdits) {
    const std::string Main =
        "unit Main;\n\ninterface\n\nuses Other;\n\nimplementation\n\nuses\n  Lib;\n\n"
        "procedure Q;\nbegin\n  Lib.P;\n  Extra.P;\nend;\n\nend.\n";
    const std::string Included =
        "unit Main;\n\ninterface\n\nimplementation\n\n{$I Setup.inc}\n\nprocedure Q;\nbegin\n  "
        "Extra.P;\nend;\n\nend.\n";
    struct TCase {
        const char* Name;
        // A reference to one of the two texts above, not a copy: its address is used further down
        // to tell which text a case has.
        const std::string& Text;
        int Line, Character;
        bool AsDiagnostic;  // the place given as the compiler's diagnostic, the cursor elsewhere
        const char* Title;  // "" for no action
        // The command line expected to give the same file; empty where no action is expected.
        std::vector<std::string> Tool;
    } Cases[] = {
        {"an implementation uses entry",
         Main,
         9,
         3,
         false,
         "Move Lib to the interface",
         {"add-unit", "Main.pas", "Lib", "--interface", "--move"}},
        {"a name through a unit no clause uses",
         Main,
         14,
         3,
         false,
         "Add unit Extra",
         {"add-unit", "Main.pas", "Extra", "--implementation"}},
        {"the compiler's Identifier not found",
         Main,
         14,
         3,
         true,
         "Add unit Extra",
         {"add-unit", "Main.pas", "Extra", "--implementation"}},
        {"a name through a used unit", Main, 13, 3, false, "", {}},
        {"a new clause before an included file", Included, 10, 3, false, "", {}},
    };
    // Each case gets its own folders and its own server, so the edit of one case can't reach the
    // next.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPrivateRegistry Registry;
        TTempDir ThroughServer, ThroughTool;
        for (const TTempDir* Disk : {&ThroughServer, &ThroughTool}) {
            Write(*Disk / "Main.pas", Case.Text);
            for (const char* Unit : {"Other", "Lib", "Extra"})
                Write(*Disk / (std::string(Unit) + ".pas"),
                      "unit " + std::string(Unit) +
                          ";\ninterface\nprocedure P;\nimplementation\nprocedure P;\nbegin\nend;\nend.\n");
            Write(*Disk / "Setup.inc", "");
        }
        TLspClient Client(ThroughServer.Root());
        const QJsonObject At{{"line", Case.Line}, {"character", Case.Character}};
        const QJsonObject Elsewhere{{"line", 0}, {"character", 0}};
        QJsonArray Diagnostics;
        if (Case.AsDiagnostic)
            Diagnostics.append(QJsonObject{{"range", QJsonObject{{"start", At}, {"end", At}}},
                                           {"message", "Identifier not found \"Extra\""}});
        // With a diagnostic the cursor goes to the start of the file, away from Extra, so the
        // action can only come from the diagnostic.
        const QJsonObject Cursor = Case.AsDiagnostic ? Elsewhere : At;
        const QJsonArray Actions = Client
                                       .Call("textDocument/codeAction",
                                             {{"textDocument", QJsonObject{{"uri", Uri(ThroughServer / "Main.pas")}}},
                                              {"range", QJsonObject{{"start", Cursor}, {"end", Cursor}}},
                                              {"context", QJsonObject{{"diagnostics", Diagnostics}}}})
                                       .value("result")
                                       .toArray();
        if (std::string(Case.Title).empty()) {
            EXPECT_TRUE(Actions.isEmpty());
            // Lib.P needs no action because Lib is already used, so only the include case has a
            // refusal to explain. Log is filled while Call waits, so the message has to come
            // before the answer.
            if (&Case.Text == &Included) {
                EXPECT_NE(Client.Log.find("Main.pas: "), std::string::npos) << Client.Log;
            }
            continue;
        }
        ASSERT_EQ(Actions.size(), 1);
        EXPECT_EQ(Actions[0].toObject().value("title").toString().toStdString(), Case.Title);
        Apply(Actions[0].toObject().value("edit").toObject());
        EXPECT_EQ(RunTolvane(Case.Tool, ThroughTool.Root()).Code, 0);
        EXPECT_EQ(ReadAll(ThroughServer / "Main.pas"), ReadAll(ThroughTool / "Main.pas"));
        // Rules out that the two files are equal because neither was changed.
        EXPECT_NE(ReadAll(ThroughServer / "Main.pas"), Case.Text);
    }
}

// A file that comes after the first scan is found: told by the client where it watches, seen by
// the server's own folder watch where it does not.
// Two units declaring things and one using them: declarations as symbols, an identifier's
// declaration, and "Add unit" for an identifier only where no unit the file uses declares it.
TEST(Lsp, DeclarationsFromTheIndex) {
    // Main uses Colours only. DrawAll is declared in Colours and in Shapes, TShape in Shapes
    // alone, and Paint in Shapes and Brushes; the expectations below rest on this spread.
    const std::string Main =
        "unit Main;\n\ninterface\n\nuses Colours;\n\nimplementation\n\n"
        "procedure Q;\nvar\n  S: TShape;\nbegin\n  DrawAll;\n  Shapes.DrawAll;\n  Paint;\nend;\n\nend.\n";
    const std::string Shapes =
        "unit Shapes;\n\ninterface\n\ntype\n  TShape = class\n  end;\n\nprocedure DrawAll;\nprocedure Paint;\n\n"
        "implementation\n\nprocedure DrawAll;\nbegin\nend;\n\nprocedure Paint;\nbegin\nend;\n\nend.\n";
    const std::string Colours =
        "unit Colours;\n\ninterface\n\nconst\n  Red = 1;\n\nprocedure DrawAll;\n\n"
        "implementation\n\nprocedure DrawAll;\nbegin\nend;\n\nend.\n";
    TPrivateRegistry Registry;
    TTempDir ThroughServer, ThroughTool;
    for (const TTempDir* Disk : {&ThroughServer, &ThroughTool}) {
        Write(*Disk / "Main.pas", Main);
        Write(*Disk / "Shapes.pas", Shapes);
        Write(*Disk / "Colours.pas", Colours);
        Write(*Disk / "Brushes.pas",
              "unit Brushes;\ninterface\nprocedure Paint;\nimplementation\nprocedure Paint;\nbegin\nend;\nend.\n");
    }
    TLspClient Client(ThroughServer.Root(), {}, {{"libraryPath", ""}});
    const QJsonObject MainDocument{{"uri", Uri(ThroughServer / "Main.pas")}};

    // Besides their own checks, this call and the one for Red wait until Shapes and Colours are
    // indexed. The definition requests after them ask only once.
    const QJsonObject Symbol = DeclarationShows(Client, "TShape");
    // The protocol's kind 5 is a class; the 14 expected for Red is a constant.
    EXPECT_EQ(Symbol.value("kind").toInt(), 5);
    EXPECT_EQ(Symbol.value("containerName").toString(), "Shapes");
    const QJsonObject TShapeAt{{"uri", Uri(ThroughServer / "Shapes.pas")},
                               {"range", QJsonObject{{"start", PositionOf(Shapes, "TShape")},
                                                     {"end", QJsonObject{{"line", 5}, {"character", 8}}}}}};
    EXPECT_EQ(Symbol.value("location").toObject(), TShapeAt);
    EXPECT_EQ(DeclarationShows(Client, "Red").value("kind").toInt(), 14);

    auto Definition = [&](const std::string& Needle) {
        return Client
            .Call("textDocument/definition", {{"textDocument", MainDocument}, {"position", PositionOf(Main, Needle)}})
            .value("result")
            .toArray();
    };
    EXPECT_EQ(Definition("TShape"), QJsonArray{TShapeAt});
    // The unit the file uses first, then the others in the compiler's order; through a unit, its own.
    const QJsonArray DrawAll = Definition("DrawAll;\n  Shapes");
    ASSERT_EQ(DrawAll.size(), 2);
    EXPECT_EQ(DrawAll[0].toObject().value("uri").toString(), Uri(ThroughServer / "Colours.pas"));
    EXPECT_EQ(DrawAll[1].toObject().value("uri").toString(), Uri(ThroughServer / "Shapes.pas"));
    // The position is that of the needle's start, so the cursor stands on the S of Shapes. Colours
    // declares DrawAll too but must not be listed.
    const QJsonArray Through = Definition("Shapes.DrawAll");
    ASSERT_EQ(Through.size(), 1);
    EXPECT_EQ(Through[0].toObject().value("uri").toString(), Uri(ThroughServer / "Shapes.pas"));
    // Q is declared in no unit's interface, so there is nothing to go to.
    EXPECT_TRUE(Definition("Q;").isEmpty());

    auto Actions = [&](const std::string& Needle, const QJsonArray& Diagnostics) {
        const QJsonObject At = PositionOf(Main, Needle);
        return Client
            .Call("textDocument/codeAction", {{"textDocument", MainDocument},
                                              {"range", QJsonObject{{"start", At}, {"end", At}}},
                                              {"context", QJsonObject{{"diagnostics", Diagnostics}}}})
            .value("result")
            .toArray();
    };
    // Colours, which the file uses, declares DrawAll.
    EXPECT_TRUE(Actions("DrawAll;\n  Shapes", {}).isEmpty());
    const QJsonObject NotFound{
        {"message", "Identifier not found \"TShape\""},
        {"range", QJsonObject{{"start", PositionOf(Main, "TShape")}, {"end", PositionOf(Main, "TShape")}}}};
    // On the identifier, and on a diagnostic while the cursor is elsewhere.
    for (const QJsonArray& Diagnostics : {QJsonArray{}, QJsonArray{NotFound}}) {
        // With the diagnostic, the cursor is put on "begin", where there is no identifier to offer
        // a unit for.
        const QJsonArray Found = Actions(Diagnostics.isEmpty() ? "TShape" : "begin", Diagnostics);
        ASSERT_EQ(Found.size(), 1);
        EXPECT_EQ(Found[0].toObject().value("title").toString(), "Add unit Shapes");
        // An action carries the diagnostics it answers, and none when it was found through the
        // cursor.
        EXPECT_EQ(Found[0].toObject().value("diagnostics").toArray(), Diagnostics);
    }
    // Declared in two units the file does not use: one action for each.
    std::set<QString> PaintTitles;
    // A set is compared because the order of the two actions is left open.
    for (const QJsonValue& Action : Actions("Paint", {}))
        PaintTitles.insert(Action.toObject().value("title").toString());
    EXPECT_EQ(PaintTitles, (std::set<QString>{"Add unit Brushes", "Add unit Shapes"}));
    Apply(Actions("TShape", {})[0].toObject().value("edit").toObject());
    EXPECT_EQ(Client.Exit(), 0);
    // Here the command gets the identifier and finds the unit itself; it has to settle on Shapes,
    // as the action did.
    EXPECT_EQ(RunTolvane(
                  {"add-unit", "Main.pas", "--for", "TShape", "--implementation", "--library-path", ThroughTool.Root()},
                  ThroughTool.Root())
                  .Code,
              0);
    EXPECT_EQ(FolderContents(ThroughServer.Root()), FolderContents(ThroughTool.Root()));
    EXPECT_NE(ReadAll(ThroughServer / "Main.pas"), Main);
}

TEST(Lsp, TheCatalogueAndTheIndexFollowTheWorkspace) {
    // With this capability the client says that it can watch files and will tell the server of
    // changes. A registration request from the server would be dropped by AnswerTo without a
    // reply.
    const QJsonObject Watching{
        {"workspace", QJsonObject{{"didChangeWatchedFiles", QJsonObject{{"dynamicRegistration", true}}}}}};
    for (const bool ClientWatches : {false, true}) {
        SCOPED_TRACE(ClientWatches ? "the client watches" : "the server watches");
        TPrivateRegistry Registry;
        TTempDir Disk;
        Write(Disk / "First.pas", "unit First;\ninterface\nimplementation\nend.\n");
        TLspClient Client(Disk.Root(), ClientWatches ? Watching : QJsonObject{});
        // Waits for the first scan to be over before Later.pas is written; otherwise that scan
        // could find the new file and the test would show nothing about watching.
        ASSERT_TRUE(SymbolShows(Client, "Fir", "First.pas"));
        Write(Disk / "Later.pas", "unit Later;\ninterface\nconst\n  LaterValue = 2;\nimplementation\nend.\n");
        if (ClientWatches)
            Client.Send(
                {{"method", "workspace/didChangeWatchedFiles"},
                 {"params",
                  QJsonObject{{"changes", QJsonArray{QJsonObject{{"uri", Uri(Disk / "Later.pas")}, {"type", 1}}}}}}});
        EXPECT_TRUE(SymbolShows(Client, "Lat", "Later.pas"));
        // The file's name alone isn't enough: its declarations have to be in the index as well. In
        // the notifications, type 1 is a created file and type 2 a changed one.
        EXPECT_FALSE(DeclarationShows(Client, "LaterValue").isEmpty());
        // A unit changed on disk: the client tells of it as a watched file, or as the save of its document.
        Write(Disk / "First.pas", "unit First;\ninterface\ntype\n  TFirst = Integer;\nimplementation\nend.\n");
        if (ClientWatches)
            Client.Send(
                {{"method", "workspace/didChangeWatchedFiles"},
                 {"params",
                  QJsonObject{{"changes", QJsonArray{QJsonObject{{"uri", Uri(Disk / "First.pas")}, {"type", 2}}}}}}});
        else
            Client.Send({{"method", "textDocument/didSave"},
                         {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", Uri(Disk / "First.pas")}}}}}});
        // First.pas had no declarations before, so TFirst can only come from reading the file
        // again. After a timeout the container name is empty and the check fails.
        EXPECT_EQ(DeclarationShows(Client, "TFirst").value("containerName").toString(), "First");
        EXPECT_EQ(Client.Exit(), 0);
    }
}

// A unit file renamed in the client: the server's edit, applied before the client's own rename,
// leaves what rename-unit leaves.
TEST(Lsp, AFileRenamedInTheClientGetsRenameUnitsCorrections) {
    TPrivateRegistry Registry;
    TTempDir ThroughServer, ThroughTool;
    for (const TTempDir* Disk : {&ThroughServer, &ThroughTool})
        CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk->Root());
    {
        TLspClient Client(ThroughServer.Root());
        // Asked while the file still has its old name, as the protocol has it; the server answers
        // with the edits to make before the rename.
        const QJsonObject Answer =
            Client.Call("workspace/willRenameFiles",
                        {{"files", QJsonArray{QJsonObject{{"oldUri", Uri(ThroughServer / "src/counting.pas")},
                                                          {"newUri", Uri(ThroughServer / "src/WordCount.pas")}}}}});
        ASSERT_TRUE(Answer.value("result").isObject()) << QJsonDocument(Answer).toJson().toStdString();
        // Only file operations carry a kind. One in this answer would rename the file ahead of the
        // client's own rename, which would then fail.
        for (const QJsonValue& Change : Answer.value("result").toObject().value("documentChanges").toArray())
            EXPECT_FALSE(Change.toObject().contains("kind")) << "the client renames the file itself";
        Apply(Answer.value("result").toObject());
        // QFile::rename doesn't overwrite, so this also fails if the edit has already left a
        // WordCount.pas.
        ASSERT_TRUE(QFile::rename(QString::fromStdString(ThroughServer / "src/counting.pas"),
                                  QString::fromStdString(ThroughServer / "src/WordCount.pas")));
        EXPECT_EQ(Client.Exit(), 0);
    }
    EXPECT_EQ(RunTolvane({"rename-unit", "src/counting.pas", "WordCount", "--project", "Tally.lpi", "--yes"},
                         ThroughTool.Root())
                  .Code,
              0);
    EXPECT_EQ(FolderContents(ThroughServer.Root()), FolderContents(ThroughTool.Root()));
}

}  // namespace
