/*
 * Carries JSON-RPC messages over two file descriptors, each message a header block with a
 * Content-Length and then a body. A reader thread cuts the incoming bytes into frames, parses them
 * and queues the messages; Next hands them out, and Send writes the replies and notifications.
 * FLock guards the queue, the cancelled ids and the end flag, while FWriteLock guards only the
 * output, so a slow write does not hold up reading. Broken input is queued as well, as a message
 * with Error set, in its place among the others.
 */
#include "tools/tolvane/LspChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

// A header block that never ends is a stream that is no protocol; it is dropped at this size.
constexpr size_t MaxHeaderBlock = 64 * 1024;
// A larger body is refused unread, as the file reader refuses a larger file.
constexpr long long MaxBody = 256LL * 1024 * 1024;

// Body holds nothing but the id, so that an error reply can be addressed. The id is null where
// none could be read.
TLspMessage Failure(int Code, std::string Text, QJsonValue Id = QJsonValue::Null) {
    TLspMessage Message;
    Message.Error = Code;
    Message.ErrorText = std::move(Text);
    Message.Body.insert("id", Id);
    return Message;
}

// The body as one message: an object of JSON-RPC 2.0 with a method, or a response.
TLspMessage ParseBody(const std::string& Body) {
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(QByteArray::fromStdString(Body), &Error);
    if (Error.error != QJsonParseError::NoError)
        return Failure(LspError::ParseError, "the message is no JSON: " + Error.errorString().toStdString());
    if (!Document.isObject()) return Failure(LspError::InvalidRequest, "a message is one JSON object");
    const QJsonObject Object = Document.object();
    const QJsonValue Id = Object.value("id");
    // A number must be whole and fit an int: for 1.5 toInt gives 0, the two differ, and the id is
    // refused. An explicit null is refused too, but an absent id is allowed, as in a notification.
    const bool IdUsable = Id.isUndefined() || Id.isString() || (Id.isDouble() && Id.toDouble() == Id.toInt());
    if (!IdUsable) return Failure(LspError::InvalidRequest, "an id is a number or a string");
    if (Object.value("jsonrpc").toString() != "2.0")
        return Failure(LspError::InvalidRequest, "not a JSON-RPC 2.0 message", Id.isUndefined() ? QJsonValue() : Id);
    // A response carries no method, so the method is required only when neither result nor error
    // is there.
    const bool Response = Object.contains("result") || Object.contains("error");
    if (!Response && !Object.value("method").isString())
        return Failure(LspError::InvalidRequest, "a request names its method", Id.isUndefined() ? QJsonValue() : Id);
    const QJsonValue Params = Object.value("params");
    if (!Params.isUndefined() && !Params.isNull() && !Params.isObject() && !Params.isArray())
        return Failure(LspError::InvalidRequest, "params are an object or an array",
                       Id.isUndefined() ? QJsonValue() : Id);
    TLspMessage Message;
    Message.Body = Object;
    return Message;
}

}  // namespace

// The thread starts in the body, when the members it uses are already initialised.
TLspChannel::TLspChannel(int In, int Out) : FIn(In), FOut(Out) {
    FReader = std::thread([this] { Read(); });
}

// The lock is released before the join, because the reader needs it to see FEnded. The reader
// wakes from poll at least every 50 ms, so an idle input does not hold up the destructor for long.
TLspChannel::~TLspChannel() {
    {
        std::lock_guard Lock(FLock);
        FEnded = true;
    }
    FReader.join();
}

// The first letter keeps the two kinds of id apart: the number 1 becomes "n1" and the string "1"
// becomes "s1".
std::string TLspChannel::IdKey(const QJsonValue& Id) {
    return Id.isString() ? "s" + Id.toString().toStdString() : "n" + std::to_string(Id.toInt());
}

void TLspChannel::Read() {
    std::string Buffer;
    char Chunk[65536];
    for (;;) {
        {
            std::lock_guard Lock(FLock);
            if (FEnded) return;
        }
        pollfd Poll{FIn, POLLIN, 0};
        const int Ready = poll(&Poll, 1, 50);
        if (Ready == 0 || (Ready < 0 && errno == EINTR)) continue;
        // A poll failure is treated like a read failure. Either one, or end of input with Got at
        // 0, ends the channel below.
        const ssize_t Got = Ready < 0 ? -1 : read(FIn, Chunk, sizeof Chunk);
        if (Got < 0 && errno == EINTR) continue;
        std::deque<TLspMessage> Batch;
        if (Got > 0) {
            Buffer.append(Chunk, size_t(Got));
            // Parsing happens before the lock is taken, so a large body does not block callers of
            // Next. An incomplete frame stays in Buffer for the next read.
            CutFrames(Buffer, Batch);
        }
        // The whole batch goes in under one lock, so no caller can take a request before a
        // cancellation from the same batch is recorded.
        std::lock_guard Lock(FLock);
        // Cancellations read in the same chunk as their requests count before the requests run.
        for (TLspMessage& Message : Batch) {
            if (!Message.Error && Message.Method() == "$/cancelRequest") {
                FCancelled.insert(IdKey(Message.Body.value("params").toObject().value("id")));
                continue;
            }
            FQueue.push_back(std::move(Message));
        }
        // Set under the same lock that Next waits with, so a waiting caller cannot miss the end.
        if (Got <= 0) FEnded = true;
        FArrived.notify_all();
        if (Got <= 0) return;
    }
}

// Takes complete frames off the front of Buffer until only an incomplete one, or nothing, is left.
// For "Content-Length: 2", a blank line and "{}", HeaderEnd is 17, the body starts at 21 and the
// frame is complete at 23 bytes.
void TLspChannel::CutFrames(std::string& Buffer, std::deque<TLspMessage>& Batch) {
    for (;;) {
        const size_t HeaderEnd = Buffer.find("\r\n\r\n");
        if (HeaderEnd == std::string::npos) {
            if (Buffer.size() > MaxHeaderBlock) {
                Batch.push_back(Failure(LspError::ParseError, "a header block without its end"));
                Buffer.clear();
            }
            return;
        }
        // Stays -1 when no Content-Length line is found, which refuses the block below. If the
        // line is repeated, the last one counts.
        long long Length = -1;
        bool Bad = false;
        for (size_t From = 0; From < HeaderEnd;) {
            size_t To = Buffer.find("\r\n", From);
            if (To == std::string::npos || To > HeaderEnd) To = HeaderEnd;
            const std::string Line = Buffer.substr(From, To - From);
            From = To + 2;
            const size_t Colon = Line.find(':');
            if (Colon == std::string::npos) {
                Bad = true;
                continue;
            }
            std::string Name = Line.substr(0, Colon);
            for (char& C : Name) C = char(std::tolower(static_cast<unsigned char>(C)));
            if (Name != "content-length") continue;
            const std::string Value = Line.substr(Colon + 1);
            char* End = nullptr;
            // strtoll reports overflow only through errno, so an older value must be cleared
            // first.
            errno = 0;
            Length = std::strtoll(Value.c_str(), &End, 10);
            while (End && (*End == ' ' || *End == '\t')) ++End;
            // Spaces and tabs after the number are allowed, but anything else, as in "12x", makes
            // the block bad.
            if (errno != 0 || End == Value.c_str() || *End != '\0' || Length < 0) Bad = true;
        }
        if (Bad || Length < 0 || Length > MaxBody) {
            // What follows cannot be told from a body; reading goes on at the next header block.
            Batch.push_back(Failure(LspError::ParseError, Length > MaxBody
                                                              ? "a message larger than 256 MB"
                                                              : "a header block without a Content-Length"));
            Buffer.erase(0, HeaderEnd + 4);
            continue;
        }
        // The header stays in Buffer and is parsed again when more bytes arrive. Length is at most
        // MaxBody here, so the sum cannot overflow.
        if (Buffer.size() < HeaderEnd + 4 + size_t(Length)) return;
        Batch.push_back(ParseBody(Buffer.substr(HeaderEnd + 4, size_t(Length))));
        Buffer.erase(0, HeaderEnd + 4 + size_t(Length));
    }
}

// Returns nothing both on a timeout and at the end of input; Ended tells the two apart. Messages
// queued before the end are still handed out.
std::optional<TLspMessage> TLspChannel::Next(int Milliseconds) {
    std::unique_lock Lock(FLock);
    FArrived.wait_for(Lock, std::chrono::milliseconds(Milliseconds), [this] { return !FQueue.empty() || FEnded; });
    if (FQueue.empty()) return std::nullopt;
    TLspMessage Message = std::move(FQueue.front());
    FQueue.pop_front();
    return Message;
}

// True only once the queue is empty too, so a caller that loops until then handles what arrived
// before the end.
bool TLspChannel::Ended() const {
    std::lock_guard Lock(FLock);
    return FEnded && FQueue.empty();
}

bool TLspChannel::Cancelled(const QJsonValue& Id) const {
    std::lock_guard Lock(FLock);
    return FCancelled.count(IdKey(Id)) > 0;
}

// A cancelled id stays recorded until it is forgotten here; a later request with the same id would
// otherwise count as cancelled.
void TLspChannel::Forget(const QJsonValue& Id) {
    std::lock_guard Lock(FLock);
    FCancelled.erase(IdKey(Id));
}

void TLspChannel::Send(const QJsonObject& Message) {
    QJsonObject Whole = Message;
    Whole.insert("jsonrpc", "2.0");
    const QByteArray Body = QJsonDocument(Whole).toJson(QJsonDocument::Compact);
    // The length counts the bytes of the UTF-8 body, not its characters.
    const std::string Frame = "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body.toStdString();
    // Held for the whole frame, since write may take only a part of it and another thread's frame
    // must not land in between.
    std::lock_guard Lock(FWriteLock);
    for (size_t Done = 0; Done < Frame.size();) {
        const ssize_t Wrote = write(FOut, Frame.data() + Done, Frame.size() - Done);
        if (Wrote < 0 && errno == EINTR) continue;
        if (Wrote <= 0) return;  // the client is gone; its end of input ends the server
        Done += size_t(Wrote);
    }
}

void TLspChannel::Respond(const QJsonValue& Id, const QJsonValue& Result) { Send({{"id", Id}, {"result", Result}}); }

void TLspChannel::RespondError(const QJsonValue& Id, int Code, const QString& Text) {
    Send({{"id", Id}, {"error", QJsonObject{{"code", Code}, {"message", Text}}}});
}

// Has no id, which is what makes it a notification: the client sends no response.
void TLspChannel::Notify(const QString& Method, const QJsonObject& Params) {
    Send({{"method", Method}, {"params", Params}});
}
