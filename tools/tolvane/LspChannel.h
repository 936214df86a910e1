#pragma once
// The language server's end of the pipe: JSON-RPC messages framed by
// Content-Length headers, read on a thread of its own and handed to the main
// thread in order, and answers written whole. A cancellation is taken as soon
// as it is read, so that a request read with it, or still running, sees it.
#include <QJsonObject>
#include <QJsonValue>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

// The protocol's error codes.
namespace LspError {
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int InternalError = -32603;
constexpr int ServerNotInitialized = -32002;
constexpr int RequestFailed = -32803;
constexpr int RequestCancelled = -32800;
}  // namespace LspError

// One message read: a request, a notification, a response, or what could not be read as one
// (Error set, with the id where one could be read).
struct TLspMessage {
    QJsonObject Body;
    std::optional<int> Error;
    std::string ErrorText;
    bool IsRequest() const { return Body.contains("id") && Body.contains("method"); }
    QString Method() const { return Body.value("method").toString(); }
};

class TLspChannel {
public:
    // Reads from In and writes to Out (file descriptors, not owned).
    TLspChannel(int In, int Out);
    ~TLspChannel();
    TLspChannel(const TLspChannel&) = delete;
    TLspChannel& operator=(const TLspChannel&) = delete;

    // The next message, waiting up to Milliseconds; none at the time, or at the end of the input
    // (then Ended()).
    std::optional<TLspMessage> Next(int Milliseconds);
    bool Ended() const;
    // Whether the request of that id was cancelled; any thread.
    bool Cancelled(const QJsonValue& Id) const;
    void Forget(const QJsonValue& Id);

    // Any thread; each message goes out whole.
    void Send(const QJsonObject& Message);
    void Respond(const QJsonValue& Id, const QJsonValue& Result);
    void RespondError(const QJsonValue& Id, int Code, const QString& Text);
    void Notify(const QString& Method, const QJsonObject& Params);

private:
    void Read();
    // Cuts the complete frames off the front of Buffer; the messages in them go to Batch.
    void CutFrames(std::string& Buffer, std::deque<TLspMessage>& Batch);
    static std::string IdKey(const QJsonValue& Id);

    int FIn, FOut;
    mutable std::mutex FLock;
    std::condition_variable FArrived;
    std::deque<TLspMessage> FQueue;
    std::set<std::string> FCancelled;
    bool FEnded = false;
    std::mutex FWriteLock;
    std::thread FReader;
};
