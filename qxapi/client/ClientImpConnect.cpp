/*
 * Takes a client from a list of servers to a logged-in connection, and down again. connect() holds
 * _recvlock while connectMany() tries the servers in turn; connectOne() resets the state, opens a
 * socket or adopts a pair of test pipes, and sends the log-in. awaitLogin() then runs the dispatch
 * loop until handle() has noted the gateway's verdict, and marks the client connected or closes
 * the sockets. Where both locks are held, _recvlock is taken before _sendlock.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <boost/make_shared.hpp>

#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/Backend/Messaging/QXMessaging/BuildDescription.h"
#include "qxapi/client/ClientImp.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {
namespace {

using Result = APIResult::Type;

// Yields the first IPv4 address found for the host, or nothing if the lookup fails. No service is
// passed to getaddrinfo(), so the port is not set yet; openSocket() fills it in.
std::optional<sockaddr_in> resolve(const std::string& host) {
    addrinfo wanted{};
    wanted.ai_family = AF_INET;
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = 0;
    do {
        status = ::getaddrinfo(host.c_str(), nullptr, &wanted, &found);
    } while (status == EAI_SYSTEM && errno == EINTR);
    if (status != 0) {
        return std::nullopt;
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    return address;
}

Result couldNotConnect(int error) {
    // Set before logging, because some callers pass a code that no system call left in errno, such
    // as EINVAL for a bad port.
    errno = error;
    QX_LOG_ERROR("Error: " << Quarrix::ferror);
    return APIResult::SOCKERR_CONNECT;
}

Result reasonForRefusal(ConnectionResponse::Type verdict) {
    switch (verdict) {
    case ConnectionResponse::FAILED_INVALID_USER: return APIResult::INVALID_USER;
    case ConnectionResponse::FAILED_INVALID_PASSWORD: return APIResult::INVALID_PASSWORD;
    case ConnectionResponse::FAILED_USER_ALREADY_CONNECTED: return APIResult::USER_ALREADY_CONNECTED;
    case ConnectionResponse::FAILED_INCOMPATIBLE_PROTOCOL: return APIResult::INCOMPATIBLE_PROTOCOL;
    case ConnectionResponse::FAILED_USER_LOCKED: return APIResult::USER_LOCKED;
    case ConnectionResponse::FAILED_SYSTEM_LOCKED: return APIResult::SYSTEM_LOCKED;
    default: return APIResult::COULD_NOT_LOGIN;
    }
}

}  // namespace

ShpQXMessage getVersionMessage() {
    const auto version = boost::make_shared<VersionMessage>();
    Quarrix::describeBuild(*version, "QXAPI");
    return version;
}

const char* ClientImp::getSignature() {
    return Quarrix::startedProtocol().getSignatureAPI();
}

Result ClientImp::connect(boolean checkRunning) {
    if (checkRunning && isRunning()) {
        QX_LOG_INFO("Attempt to connect a running client.");
        return APIResult::IS_RUNNING;
    }
    // The first test spares a wait for a run that has just begun; the second, a race with another connect.
    std::unique_lock lock(_recvlock, std::defer_lock);
    if (!isConnected()) {
        lock.lock();
    }
    if (!lock || isConnected()) {
        QX_LOG_INFO("Attempt to connect already connected client.");
        return APIResult::IS_CONNECTED;
    }

    // OK means that a server took the connection and the log-in was sent, not that it was
    // accepted. A refusal seen later in awaitLogin() does not lead on to the next server.
    const Result result = connectMany(/*reconnecting=*/!checkRunning);
    if (result != APIResult::OK) {
        return result;
    }
    // The dispatch in awaitLogin() delivers queued local rejections, and with no handler there is
    // nobody to receive them.
    if (_handler == nullptr) {
        discardDeferred();
    }
    return awaitLogin();
}

Result ClientImp::connectMany(boolean reconnecting) {
    // Stays the result if the list is empty or has only empty hosts. Otherwise the last server
    // tried decides: a failed lookup followed by an empty host still gives SOCKERR_DNS.
    Result result = APIResult::COULD_NOT_CONNECT;
    for (const QXServer& server : _servers) {
        if (_debugMessages) {
            QX_LOG_INFO("Attempting to connect to " << server.host << ":" << server.port);
        }
        if (!server.host.empty()) {
            result = connectOne(server, reconnecting);
        }
        if (result == APIResult::OK || _stopCalled) {
            break;
        }
    }
    return result;
}

Result ClientImp::connectOne(const QXServer& server, boolean reconnecting) {
    if (_debugMessages) {
        QX_LOG_INFO("connectOne(" << server.host << ", " << server.port << ")");
    }
    // Must be reset before the log-in: awaitLogin() accepts a success only if this status is still
    // OK, so one left from an earlier run would spoil it. Feeds and buffers are cleared for the
    // same attempt, so nothing from the previous server mixes with this one.
    _exitStatus = APIResult::OK;
    clearErrorStop();
    clearFeeds();
    clearBuffers();

    Result result = openConnection(server, reconnecting);
    if (result == APIResult::OK) {
        result = sendLogin();
    }
    if (result != APIResult::OK) {
        closeSockets();
    }
    return result;
}

Result ClientImp::openConnection(const QXServer& server, boolean reconnecting) {
    int rsock = -1;
    int wsock = -1;
    // "pipes:5,6" gives 5 for reading and 6 for writing. Nine digits at most keep the numbers
    // within an int; a text that does not yield both is taken as a host name.
    if (std::sscanf(server.host.c_str(), "pipes:%9d,%9d", &rsock, &wsock) != 2) {
        return openSocket(server);
    }
    QX_LOG_INFO("Testing with pipes.");
    if (reconnecting) {
        // We may have closed these descriptors ourselves. Whatever has their numbers now must not get the
        // password.
        return couldNotConnect(EBADF);
    }
    adoptConnection(rsock, wsock);
    return APIResult::OK;
}

Result ClientImp::openSocket(const QXServer& server) {
    std::optional<sockaddr_in> address = resolve(server.host);
    if (!address) {
        QX_LOG_ERROR("Could not get IP address.");
        return APIResult::SOCKERR_DNS;
    }
    // Checked before the cast, which would turn 70000 into 4464 and connect to the wrong port.
    if (server.port < 1 || server.port > UINT16_MAX) {
        return couldNotConnect(EINVAL);
    }
    address->sin_port = htons(static_cast<uint16_t>(server.port));

    // Non-blocking, so that connect() returns at once and awaitSocket() can watch the wake pipe
    // during the wait.
    Quarrix::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) {
        QX_LOG_ERROR("Error creating socket: " << Quarrix::ferror);
        return APIResult::SOCKERR_CREATE;
    }
    const int on = 1;
    if (::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        QX_LOG_ERROR("Could not disable Nagle's algorithm.");
        return APIResult::SOCKERR_CREATE;
    }
    // After EINTR the connection attempt goes on in the background just as after EINPROGRESS, so
    // both are left to awaitSocket().
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 &&
        errno != EINPROGRESS && errno != EINTR) {
        return couldNotConnect(errno);
    }

    const Result result = awaitSocket(socket.get());
    if (result == APIResult::OK) {
        const int connected = socket.release();
        // A socket serves both directions, so the same descriptor is passed twice; only the test
        // pipes have two.
        adoptConnection(connected, connected);
    }
    return result;
}

/// Waits as long as a blocking connect would, which can be minutes; but a stop() ends this wait.
Result ClientImp::awaitSocket(int socket) {
    pollfd watched[] = {{socket, POLLOUT, 0}, {_wakePipe.descriptor(), POLLIN, 0}};
    while (watched[0].revents == 0) {
        if (_stopCalled) {
            return APIResult::IS_STOPPING;
        }
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
            return couldNotConnect(errno);
        }
        // An undrained pipe would make the next poll() return at once, over and over. After
        // draining, the loop reads _stopCalled again before it waits.
        if (watched[1].revents != 0 && !_wakePipe.drain()) {
            return couldNotConnect(EPIPE);
        }
    }
    int error = 0;
    socklen_t size = sizeof error;
    // The socket also becomes ready when the attempt has failed, so readiness proves nothing;
    // SO_ERROR holds the outcome, with 0 for success.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        error = errno;
    }
    return error == 0 ? APIResult::OK : couldNotConnect(error);
}

Result ClientImp::sendLogin() {
    // The version goes first, and if that fails the user name and password are not sent.
    const Result result = send(*getVersionMessage());
    if (result != APIResult::OK) {
        return result;
    }
    ClientConnectMessage login;
    login.user = _username;
    login.password = _password;
    return send(login);
}

Result ClientImp::awaitLogin() {
    // The parameter is the exit status that does not count against a successful log-in. If SUCCESS
    // arrives and the handler of a later frame throws, dispatch() stores EXCEPTION_THROWN; this
    // equals the parameter, so the client stays connected while the exception goes on to the
    // caller.
    const auto conclude = [this](Result harmless) {
        // Reading the flag also clears it; left set, it would keep the next dispatch() from making
        // a single pass.
        const bool answered = std::exchange(_receivedConnectResponse, false);
        _dispatchThreadID = std::this_thread::get_id();
        if (!answered) {
            storeExitStatus(_stopCalled ? APIResult::IS_STOPPING : APIResult::COULD_NOT_LOGIN);
        }
        if (answered && _exitStatus == harmless) {
            _connected = true;
        } else {
            closeSockets();
        }
    };

    try {
        dispatch(true);
    } catch (...) {
        // A handler that throws on a frame behind the verdict does not undo the log-in.
        conclude(APIResult::EXCEPTION_THROWN);
        throw;
    }
    conclude(APIResult::OK);
    return isConnected() ? APIResult::OK : _exitStatus.load();
}

void ClientImp::handle(const ShpQXMessage&, const ConnectResponseMessage& m) {
    if (m.connectionResponse == ConnectionResponse::SUCCESS) {
        const SendLock lock(_sendlock);
        _orderIDs = IdAllocator(m.sessionID, ORDER_COUNTER_BITS);
        ++_logins;
    } else {
        _exitStatus = reasonForRefusal(m.connectionResponse);  // says more than any error before it
        _stopRequested = true;
    }
    // Ends the loop's passes, but only during a log-in: a response on a connection already in use
    // must not stop dispatching.
    _receivedConnectResponse = !isConnected();
}

Result ClientImp::close() {
    if (isRunning()) {
        return APIResult::IS_RUNNING;
    }
    if (!isConnected()) {
        return APIResult::NOT_CONNECTED;
    }
    const std::lock_guard recvLock(_recvlock);
    const SendLock sendLock(_sendlock);  // over both steps, so that no request gets OK behind the log-out
    // The result is ignored because the sockets are closed whether or not the log-out could be
    // sent.
    send(sendLock, ClientDisconnectMessage());
    closeSockets(sendLock);
    return APIResult::OK;
}

void ClientImp::adoptConnection(int rsock, int wsock) {
    const SendLock lock(_sendlock);
    _connection.adopt(rsock, wsock);
}

void ClientImp::closeSockets() {
    // The temporary lock lives until the end of the full expression, so it covers the whole call.
    closeSockets(SendLock(_sendlock));
}

// The unused parameter makes the caller show that it holds the send lock, and lets close() come
// here without locking again.
void ClientImp::closeSockets(const SendLock&) {
    _connected = false;
    _connection.close();
}

}  // namespace QXAPI
