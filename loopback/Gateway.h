#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "qxapi/Backend/Common/FileDescriptor.h"
#include "qxapi/client/Connection.h"
#include "qxapi/client/QXMessage.h"
#include "qxapi/generated/api/ClientConnectMessage.h"
#include "qxapi/generated/api/ConfigMessage.h"
#include "qxapi/generated/api/ConnectResponseMessage.h"

namespace Loopback {

enum class SessionID : QXAPI::ClientSessionID_t {};

/// The gateway's end of a session, on 127.0.0.1, for one client at a time. It does nothing by itself: its
/// user scripts every step, on one thread. A step that waits longer than PATIENCE, or that meets anything
/// but what it expects, throws std::runtime_error.
class Gateway {
public:
    static constexpr const char* HOST = "127.0.0.1";
    static constexpr std::chrono::milliseconds PATIENCE{20'000};

    /// Listens on a free port. The kernel completes `backlog` connections, and one more, ahead of accept().
    explicit Gateway(int backlog = 8);
    ~Gateway() { hangUp(); }

    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    int port() const { return _port; }

    /// Connections are refused from now on.
    void stopListening() { _listener.reset(); }

    /// Whether accept() would return at once, after waiting at most `timeout` for that.
    bool hasCaller(std::chrono::milliseconds timeout = {}) const;

    /// Drops the current connection, if there is one, and takes the next.
    void accept();

    /// Takes over two descriptors in place of a connection.
    void adopt(int input, int output);

    /// Reads the version message and the log-in request.
    QXAPI::ClientConnectMessage readLogin();

    /// Sends a success, which the feeds follow in the same write if there are any.
    void answerLogin(SessionID session, const std::vector<QXAPI::APIFeed>& feeds = {});

    /// accept(), readLogin() and answerLogin().
    void acceptLogin(SessionID session, const std::vector<QXAPI::APIFeed>& feeds = {});

    /// Whether nextMessage() has something to read, after waiting at most `timeout` for that.
    bool hasInput(std::chrono::milliseconds timeout = {}) const;

    /// The next message, a probe included; nothing once the client has closed the connection.
    QXAPI::ShpQXMessage nextMessage();

    /// The next message, which must be a T. Probes are passed over, unanswered, unless T is the probe.
    template <class T>
    T next() {
        return static_cast<const T&>(*nextOfType(T::ID));
    }

    /// Exactly `size` bytes, whatever they are; fewer only if the client closes the connection.
    std::string nextBytes(size_t size);

    /// Both return false if the client has gone.
    bool send(const QXAPI::QXMessage& message) { return sendBytes(frame(message)); }
    bool sendBytes(std::string_view bytes);

    /// Closes the connection. If input is unread, the client sees a reset and not an orderly end.
    void hangUp();

    /// Ends our half of the stream in good order, and goes on reading.
    void endOutput() const;

    /// The connection's descriptor, for a benchmark that must do without the framing.
    int descriptor() const { return _connection.rsock(); }

    static std::string frame(const QXAPI::QXMessage& message);
    static QXAPI::ConnectResponseMessage verdict(QXAPI::ConnectionResponse::Type response,
                                                 SessionID session = {});

private:
    QXAPI::ShpQXMessage nextOfType(QXAPI::MsgType_t id);

    /// Reads until `size` bytes are unread. @return false if the stream ends before.
    bool fill(size_t size);

    Quarrix::FileDescriptor _listener;
    int _port = 0;
    QXAPI::Connection _connection;
    std::string _input;
    size_t _consumed = 0;
};

/// A feed that offers market data and trading, with markets named "M" and their number.
QXAPI::APIFeed makeFeed(QXAPI::FeedID_t feedID, const std::vector<QXAPI::MarketID_t>& markets);

}  // namespace Loopback
