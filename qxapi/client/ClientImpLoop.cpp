#include <poll.h>

#include <cerrno>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/Backend/Sorvik/MsgHead.h"
#include "qxapi/client/ClientImp.h"
#include "qxapi/generated/api/MsgFactory.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {
namespace {

using Quarrix::TimeUtil;
using Sorvik::MsgHead;

constexpr Timestamp_t FOREVER = -1;

/// poll(), taken up again after a signal for what is left of the time. Starting the time afresh would let a
/// steady signal, such as a profiler's, keep us from ever probing or timing out.
int pollThroughSignals(pollfd* watched, nfds_t count, Timestamp_t timeout) {
    const Timestamp_t deadline = timeout > 0 ? TimeUtil::readClock(CLOCK_MONOTONIC) + timeout : 0;
    for (;;) {
        const int ready =
            ::poll(watched, count, timeout == FOREVER ? -1 : static_cast<int>(timeout / TimeUtil::ONE_MSEC));
        if (QX_LIKELY(ready >= 0 || errno != EINTR)) {
            return ready;
        }
        if (timeout > 0) {
            timeout = std::max<Timestamp_t>(deadline - TimeUtil::readClock(CLOCK_MONOTONIC), 0);
        }
    }
}

/// Has a buffer in reading mode while it lives, and keeps the unread bytes however the reading ends.
class Reading {
public:
    explicit Reading(Quarrix::Buffer& buffer) : _buffer(buffer) { _buffer.flip(); }
    ~Reading() { _buffer.compact(); }

    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    Quarrix::Buffer& _buffer;
};

}  // namespace

void ClientImp::dispatch(boolean loop) {
    try {
        runPasses(loop);
    } catch (...) {
        QX_LOG_ERROR("Exception in dispatch");
        storeExitStatus(APIResult::EXCEPTION_THROWN);
        notifySelector();  // for the frames behind the one that threw
        throw;
    }
    // An application with a loop of its own watches only for input, so it must be told of what is left to do.
    if (_hasDeferred || (_hasBacklog && _connection.wsock() >= 0)) {
        notifySelector();
    }
}

void ClientImp::runPasses(boolean loop) {
    Timestamp_t lastReceived = TimeUtil::now();
    // Each call probes at its first chance, but not behind a backlog: an application that waits for a stalled
    // connection calls again and again, and would fill the buffer with probes.
    if (!_hasBacklog) {
        _lastProbeTime = 0;
    }
    bool stop = false;
    while (!stop && !_receivedConnectResponse) {
        Ready ready;
        stop = isStopRequested();
        if (!waitForWork(loop && !stop, ready)) {
            return;
        }
        const Timestamp_t now = TimeUtil::now();
        stop = stop || isStopRequested();

        if (!ready.any() && (stop || !loop)) {
            return;
        }
        if (!ready.any() && _timeoutTime > 0 && now - lastReceived > _timeoutTime) {
            QX_LOG_CRITICAL("Timeout on heartbeats, stopping dispatch.");
            storeExitStatus(APIResult::TIMEOUT);
            return;
        }
        if (_useHeartbeat && !stop && (!ready.any() || now - _lastProbeTime > _sleepTime)) {
            probe(now);
        }

        bool received = false;
        if ((ready.wakePipe && !takeWakeUp()) || (ready.input && !readInput(received))) {
            return;
        }
        if (_hasDeferred) {
            deliverDeferred();
        }
        if (ready.output) {
            flushOutBuffer(SendLock(_sendlock));
        }
        if (received) {
            lastReceived = TimeUtil::now();  // after the callbacks: their time is not the gateway's silence
        }
    }
}

/// @return false if the loop must end.
bool ClientImp::waitForWork(bool block, Ready& ready) {
    pollfd watched[] = {{_wakePipe.descriptor(), POLLIN, 0},
                        {_connection.rsock(), POLLIN, 0},
                        {_connection.wsock(), POLLOUT, 0}};
    const Timestamp_t timeout = !block ? 0 : _sleepTime > 0 ? _sleepTime : FOREVER;
    if (pollThroughSignals(watched, _hasBacklog ? 3 : 2, timeout) < 0) {
        QX_LOG_WARN("Error on calling select(): " << Quarrix::ferror);
        storeExitStatus(APIResult::SOCKERR_READING);
        return false;
    }
    // A hang-up or an error counts as ready too: the read or the write then says what it is.
    ready = {watched[0].revents != 0, watched[1].revents != 0, watched[2].revents != 0};
    return true;
}

/// @return false if the loop must end.
bool ClientImp::takeWakeUp() {
    if (!_wakePipe.drain()) {
        closeSockets();
        return false;
    }
    // What an exception left behind comes before anything new, the end of the stream included.
    decodeMessages();
    return true;
}

/// @return false if the loop must end.
bool ClientImp::readInput(bool& received) {
    if (!_inbuffer.hasRemaining()) {
        storeExitStatus(APIResult::BUFFER_FULL);
        return false;
    }
    const ssize_t count = _connection.read(_inbuffer.current(), _inbuffer.remaining());
    if (QX_LIKELY(count > 0)) {
        received = true;
        _inbuffer.advancePosition(static_cast<size_t>(count));
        decodeMessages();
        return true;
    }
    if (count == 0) {
        QX_LOG_INFO("Socket closed (EOF).");
        storeExitStatus(APIResult::SOCKERR_CLOSED);
    } else if (errno == EAGAIN) {
        return true;
    } else {
        QX_LOG_ERROR("Error reading from socket: '" << Quarrix::ferror << "'");
        storeExitStatus(APIResult::SOCKERR_READING);
    }
    closeSockets();
    return false;
}

void ClientImp::decodeMessages() {
    const Reading reading(_inbuffer);
    if (QX_UNLIKELY(_inputRejected) && _inbuffer.hasRemaining()) {
        return rejectInput();
    }
    while (_inbuffer.remaining() >= MsgHead::SIZE) {
        const char* const frame = _inbuffer.current();
        const MsgHead head = MsgHead::load(frame);
        if (QX_UNLIKELY(head.length < MsgHead::MIN_LENGTH || head.length > MAX_FRAME_LENGTH)) {
            QX_LOG_ERROR("Invalid message length.");
            return rejectInput();
        }
        if (_inbuffer.remaining() < head.recordSize()) {
            return;
        }
        const ShpQXMessage& message = reusableMessage(head.id);
        if (QX_UNLIKELY(!message ||
                        !QXMessage::decodeInto(*message, frame + MsgHead::SIZE, head.bodySize()))) {
            QX_LOG_ERROR("Could not decode message!");
            return rejectInput();
        }
        _inbuffer.advancePosition(head.recordSize());  // first, or a frame whose handler throws comes again
        dispatchMessage(message, message.get(), head.id);
    }
}

/// The one message of this type that all its frames are read into; nothing for an unknown type.
const ShpQXMessage& ClientImp::reusableMessage(MsgType_t id) {
    static const ShpQXMessage NONE;
    for (const auto& [type, message] : _reusableMessages) {
        if (type == id) {
            return message;
        }
    }
    ShpQXMessage message = MsgFactory::createMessage(id);
    return message ? _reusableMessages.emplace_back(id, std::move(message)).second : NONE;
}

/// What we drop may end inside a frame, whose rest could pass for a frame of its own. So all that follows on
/// this connection is dropped too.
void ClientImp::rejectInput() {
    _inbuffer.setPosition(_inbuffer.limit());
    _inputRejected = true;
    stopWith(APIResult::PROTOCOL_ERROR);
}

void ClientImp::callHandler(ShpQXMessage msg) {
    {
        const std::lock_guard lock(_deferredlock);
        _deferred.push_back(std::move(msg));
        _hasDeferred = true;
    }
    notifySelector();
}

/// Delivers what is queued now. What is added meanwhile waits for the next pass: a handler that tries every
/// rejected request again would otherwise keep the loop from the connection, and from a stop().
void ClientImp::deliverDeferred() {
    for (size_t due = countDeferred(); due > 0; --due) {
        handleLocalRejection(takeDeferred());
    }
}

size_t ClientImp::countDeferred() {
    const std::lock_guard lock(_deferredlock);
    return _deferred.size();
}

ShpQXMessage ClientImp::takeDeferred() {
    const std::lock_guard lock(_deferredlock);
    ShpQXMessage message = std::move(_deferred.front());
    _deferred.pop_front();
    _hasDeferred = !_deferred.empty();
    return message;
}

void ClientImp::discardDeferred() {
    const std::lock_guard lock(_deferredlock);
    if (!_deferred.empty()) {
        QX_LOG_WARN("Clearing undelivered deferred messages as the client is not running.");
        _deferred.clear();
        _hasDeferred = false;
    }
}

}  // namespace QXAPI
