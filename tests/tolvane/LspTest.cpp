// tolvane lsp driven over its pipes: every bad message answered with the protocol's error while
// the server goes on, a cancelled request, a file outside the workspace refused, and the same
// add-unit and rename through the server's edits and through the command line leaving the same files.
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
#include <QUrl>

#include <fstream>

namespace {

QString Uri(const std::string& File) { return QUrl::fromLocalFile(QString::fromStdString(File)).toString(); }

QByteArray Frame(const QByteArray& Body) {
    return "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
}
QByteArray Frame(const QJsonObject& Message) {
    QJsonObject Whole = Message;
    Whole.insert("jsonrpc", "2.0");
    return Frame(QJsonDocument(Whole).toJson(QJsonDocument::Compact));
}

// The client's end: the server started on a workspace folder, and initialized.
class TLspClient {
public:
    explicit TLspClient(const std::string& Root) {
        FServer.start(QString::fromStdString(std::string(TOLVANE_BIN_DIR) + "/tolvane"), {"lsp"});
        FServer.waitForStarted();
        const QJsonObject Answer = Call("initialize", {{"rootUri", Uri(Root)}, {"capabilities", QJsonObject{}}});
        EXPECT_TRUE(Answer.contains("result")) << QJsonDocument(Answer).toJson().toStdString();
        Send({{"method", "initialized"}, {"params", QJsonObject{}}});
    }
    ~TLspClient() {
        if (FServer.state() == QProcess::NotRunning) return;
        FServer.kill();
        FServer.waitForFinished();
    }

    void Write(const QByteArray& Bytes) {
        FServer.write(Bytes);
        FServer.waitForBytesWritten();
    }
    void Send(const QJsonObject& Message) { Write(Frame(Message)); }

    // The next message from the server; an empty object when none came within ten seconds.
    QJsonObject Read() {
        for (;;) {
            const int HeaderEnd = FBuffer.indexOf("\r\n\r\n");
            if (HeaderEnd >= 0) {
                const int Length = FBuffer.mid(16, HeaderEnd - 16).trimmed().toInt();
                if (FBuffer.size() >= HeaderEnd + 4 + Length) {
                    const QByteArray Body = FBuffer.mid(HeaderEnd + 4, Length);
                    FBuffer.remove(0, HeaderEnd + 4 + Length);
                    return QJsonDocument::fromJson(Body).object();
                }
            }
            if (!FServer.waitForReadyRead(10000)) return {};
            FBuffer += FServer.readAllStandardOutput();
        }
    }
    // The answer to the request of that id; the server's own requests meanwhile are kept.
    QJsonObject AnswerTo(const QJsonValue& Id) {
        for (;;) {
            QJsonObject Message = Read();
            if (Message.isEmpty()) return Message;
            if (Message.value("id") == Id && !Message.contains("method")) return Message;
            if (Message.value("method") == "workspace/applyEdit") Edits.push_back(Message);
        }
    }
    QJsonObject Call(const QString& Method, const QJsonObject& Params) {
        const int Id = ++FSerial;
        Send({{"id", Id}, {"method", Method}, {"params", Params}});
        return AnswerTo(Id);
    }
    int Exit() {
        Call("shutdown", {});
        Send({{"method", "exit"}});
        FServer.waitForFinished(10000);
        return FServer.exitCode();
    }

    std::vector<QJsonObject> Edits;  // workspace/applyEdit requests

private:
    QProcess FServer;
    QByteArray FBuffer;
    int FSerial = 0;
};

int ErrorCode(const QJsonObject& Answer) { return Answer.value("error").toObject().value("code").toInt(); }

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

// Applies a workspace edit as a client does: renames, creations and text edits in order.
void Apply(const QJsonObject& Edit) {
    for (const QJsonValue& Value : Edit.value("documentChanges").toArray()) {
        const QJsonObject Change = Value.toObject();
        const QString Kind = Change.value("kind").toString();
        if (Kind == "rename") {
            QFile::rename(QUrl(Change.value("oldUri").toString()).toLocalFile(),
                          QUrl(Change.value("newUri").toString()).toLocalFile());
        } else if (Kind == "create" || Kind == "delete") {
            const QString File = QUrl(Change.value("uri").toString()).toLocalFile();
            Kind == "create" ? void(QFile(File).open(QIODevice::WriteOnly)) : void(QFile::remove(File));
        } else {
            const std::string File =
                QUrl(Change.value("textDocument").toObject().value("uri").toString()).toLocalFile().toStdString();
            std::string Text = ReadAll(File);
            const QJsonArray Edits = Change.value("edits").toArray();
            // Ranges in the text as it was: the last first.
            for (int I = int(Edits.size()) - 1; I >= 0; --I) {
                const QJsonObject Range = Edits[I].toObject().value("range").toObject();
                const size_t Start = OffsetOf(Text, Range.value("start").toObject());
                const size_t End = OffsetOf(Text, Range.value("end").toObject());
                Text.replace(Start, End - Start, Edits[I].toObject().value("newText").toString().toStdString());
            }
            std::ofstream(File, std::ios::binary) << Text;
        }
    }
}

TEST(Lsp, BadMessagesAreAnsweredAndTheServerGoesOn) {
    TPrivateRegistry Registry;
    TTempDir Disk;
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
        EXPECT_EQ(ErrorCode(Client.Read()), Case.Code) << Case.Name;
    }
    // An unknown notification is ignored; the server still answers.
    Client.Send({{"method", "$/somethingElse"}, {"params", QJsonObject{}}});
    EXPECT_TRUE(Client.Call("workspace/symbol", {{"query", "x"}}).value("result").isArray());
    EXPECT_EQ(Client.Exit(), 0);
}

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
    EXPECT_EQ(ErrorCode(Client.AnswerTo(50)), -32800);

    const QJsonObject Outside =
        Client.Call("textDocument/definition", {{"textDocument", QJsonObject{{"uri", Uri("/etc/passwd")}}},
                                                {"position", QJsonObject{{"line", 0}, {"character", 0}}}});
    EXPECT_EQ(ErrorCode(Outside), -32803);
    EXPECT_NE(Outside.value("error").toObject().value("message").toString().indexOf("outside the workspace"), -1);
    const QJsonObject Missing =
        Client.Call("textDocument/definition", {{"textDocument", QJsonObject{{"uri", Uri(Disk / "Gone.pas")}}},
                                                {"position", QJsonObject{{"line", 0}, {"character", 0}}}});
    EXPECT_EQ(ErrorCode(Missing), -32803);
    // After both, the server still answers.
    const QJsonObject Found =
        Client.Call("workspace/executeCommand", {{"command", "tolvane.findUnit"}, {"arguments", QJsonArray{"Main"}}});
    EXPECT_EQ(Found.value("result").toString(), Uri(Disk / "Main.pas"));

    Client.Send({{"method", "exit"}});
    // exit without shutdown: the protocol's exit code 1.
}

TEST(Lsp, AddUnitAndRenameLeaveTheFilesTheCommandLineLeaves) {
    TPrivateRegistry Registry;
    TTempDir ThroughServer, ThroughTool;
    for (const TTempDir* Disk : {&ThroughServer, &ThroughTool})
        CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk->Root());
    {
        TLspClient Client(ThroughServer.Root());
        const QJsonObject Position{{"line", 0}, {"character", 7}};
        const QJsonObject Counting{{"uri", Uri(ThroughServer / "src/counting.pas")}};
        const QJsonObject Prepared =
            Client.Call("textDocument/prepareRename", {{"textDocument", Counting}, {"position", Position}});
        EXPECT_EQ(Prepared.value("result").toObject().value("placeholder").toString(), "counting");
        const QJsonObject Renamed = Client.Call(
            "textDocument/rename", {{"textDocument", Counting}, {"position", Position}, {"newName", "WordCount"}});
        ASSERT_TRUE(Renamed.value("result").isObject()) << QJsonDocument(Renamed).toJson().toStdString();
        Apply(Renamed.value("result").toObject());

        const QJsonObject Added = Client.Call(
            "workspace/executeCommand",
            {{"command", "tolvane.addUnit"}, {"arguments", QJsonArray{Uri(ThroughServer / "Tally.lpr"), "splitting"}}});
        EXPECT_TRUE(Added.contains("result")) << QJsonDocument(Added).toJson().toStdString();
        ASSERT_EQ(Client.Edits.size(), 1u);
        Apply(Client.Edits[0].value("params").toObject().value("edit").toObject());
        EXPECT_EQ(Client.Exit(), 0);
    }
    EXPECT_EQ(RunTolvane({"rename-unit", "src/counting.pas", "WordCount", "--project", "Tally.lpi", "--yes"},
                         ThroughTool.Root())
                  .Code,
              0);
    EXPECT_EQ(RunTolvane({"add-unit", "Tally.lpr", "splitting"}, ThroughTool.Root()).Code, 0);
    EXPECT_EQ(FolderContents(ThroughServer.Root()), FolderContents(ThroughTool.Root()));
    EXPECT_TRUE(FolderContents(ThroughServer.Root()).count("src/WordCount.pas"));
}

}  // namespace
