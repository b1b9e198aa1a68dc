#include "loopback/Gateway.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "qxapi/Backend/Sorvik/MsgHead.h"
#include "qxapi/generated/api/FeedFlag.h"
#include "qxapi/generated/api/RuThereMessage.h"
#include "qxapi/generated/api/VersionMessage.h"

namespace Loopback {
namespace {

using namespace QXAPI;
using Sorvik::MsgHead;

void require(bool condition, const std::string& complaint) {
    if (!condition) {
        throw std::runtime_error("loopback gateway: " + complaint);
    }
}

bool isReady(int fd, short event, std::chrono::milliseconds timeout) {
    pollfd watched{fd, event, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

Gateway::Gateway(int backlog) : _listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    require(::bind(_listener.get(), generic, size) == 0 && ::listen(_listener.get(), backlog) == 0 &&
                ::getsockname(_listener.get(), generic, &size) == 0,
            "cannot listen");
    _port = ntohs(address.sin_port);
}

bool Gateway::hasCaller(std::chrono::milliseconds timeout) const {
    return isReady(_listener.get(), POLLIN, timeout);
}

void Gateway::accept() {
    hangUp();
    require(hasCaller(PATIENCE), "no client has connected");
    const int socket = ::accept4(_listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    require(::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0, "cannot accept");
    adopt(socket, socket);
}

void Gateway::adopt(int input, int output) {
    hangUp();
    _connection.adopt(input, output);
}

ClientConnectMessage Gateway::readLogin() {
    next<VersionMessage>();
    return next<ClientConnectMessage>();
}

void Gateway::acceptLogin(SessionID session, const std::vector<APIFeed>& feeds) {
    accept();
    readLogin();
    answerLogin(session, feeds);
}

void Gateway::answerLogin(SessionID session, const std::vector<APIFeed>& feeds) {
    ConfigMessage config;
    config.feedsList = feeds;
    sendBytes(frame(verdict(ConnectionResponse::SUCCESS, session)) + (feeds.empty() ? "" : frame(config)));
}

bool Gateway::hasInput(std::chrono::milliseconds timeout) const {
    return _consumed < _input.size() || isReady(_connection.rsock(), POLLIN, timeout);
}

ShpQXMessage Gateway::nextMessage() {
    if (!fill(MsgHead::SIZE)) {
        return {};
    }
    const MsgHead head = MsgHead::load(&_input[_consumed]);
    require(head.length > MsgHead::MIN_LENGTH, "a frame without a body");
    if (!fill(head.recordSize())) {
        return {};
    }
    ShpQXMessage message =
        QXMessage::decodeMessage(head.id, &_input[_consumed + MsgHead::SIZE], head.bodySize());
    require(message && frame(*message).size() == head.recordSize(), "a frame that is no message");
    _consumed += head.recordSize();
    return message;
}

ShpQXMessage Gateway::nextOfType(MsgType_t id) {
    for (;;) {
        ShpQXMessage message = nextMessage();
        require(message != nullptr, "the client has closed the connection");
        if (message->getMsgType() == id) {
            return message;
        }
        if (message->getMsgType() != RuThereMessage::ID) {
            std::ostringstream complaint;
            complaint << "expected type 0x" << std::hex << id << ", but got " << *message;
            require(false, complaint.str());
        }
    }
}

std::string Gateway::nextBytes(size_t size) {
    fill(size);
    std::string bytes = _input.substr(_consumed, size);
    _consumed += bytes.size();
    return bytes;
}

bool Gateway::fill(size_t size) {
    while (_input.size() - _consumed < size) {
        require(isReady(_connection.rsock(), POLLIN, PATIENCE), "the client has sent nothing");
        char bytes[16384];
        const ssize_t count = _connection.read(bytes, sizeof bytes);
        if (count > 0) {
            _input.erase(0, std::exchange(_consumed, 0)).append(bytes, static_cast<size_t>(count));
        } else if (count == 0 || errno != EAGAIN) {
            return false;
        }
    }
    return true;
}

bool Gateway::sendBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = _connection.write(bytes.data(), bytes.size());
        if (count >= 0) {
            bytes.remove_prefix(static_cast<size_t>(count));
        } else if (errno == EAGAIN) {
            require(isReady(_connection.wsock(), POLLOUT, PATIENCE), "the client does not read");
        } else {
            return false;
        }
    }
    return true;
}

void Gateway::hangUp() {
    _connection.close();
    _input.clear();
    _consumed = 0;
}

void Gateway::endOutput() const {
    ::shutdown(_connection.wsock(), SHUT_WR);
}

std::string Gateway::frame(const QXMessage& message) {
    char bytes[MsgHead::SIZE + MsgHead::MAX_BODY_SIZE];
    const size_t size = QXMessage::encodeMessage(message, bytes + MsgHead::SIZE, MsgHead::MAX_BODY_SIZE);
    MsgHead::forBody(size, message.getMsgType(), 0).store(bytes);
    return {bytes, MsgHead::SIZE + size};
}

ConnectResponseMessage Gateway::verdict(ConnectionResponse::Type response, SessionID session) {
    ConnectResponseMessage message;
    message.connectionResponse = response;
    message.sessionID = static_cast<ClientSessionID_t>(session);
    message.userType = UserType::REGULAR;
    return message;
}

APIFeed makeFeed(FeedID_t feedID, const std::vector<MarketID_t>& markets) {
    APIFeed feed{"F" + std::to_string(feedID), "Loopback", feedID,
                 1 << FeedFlag::MARKET_DATA | 1 << FeedFlag::TRADING};
    for (const MarketID_t marketID : markets) {
        feed.marketList.push_back({marketID, "M" + std::to_string(marketID), feedID});
    }
    return feed;
}

}  // namespace Loopback
