#include <algorithm>
#include <cerrno>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"
#include "qxapi/Backend/Sorvik/MsgHead.h"
#include "qxapi/client/ClientImp.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {
namespace {

using Result = APIResult::Type;
using Sorvik::MsgHead;

bool mayPrecedeLogin(MsgType_t id) {
    return id == VersionMessage::ID || id == ClientConnectMessage::ID || id == RuThereMessage::ID;
}

/// How many bytes behind the first `written` belong to a frame that begins before them. The first whole frame
/// in `bytes` starts at `boundary`.
size_t restOfFrame(const char* bytes, size_t boundary, size_t written) {
    while (boundary < written) {
        boundary += MsgHead::load(bytes + boundary).recordSize();
    }
    return boundary - written;
}

}  // namespace

Result ClientImp::send(const SendLock& lock, const QXMessage& msg) {
    const MsgType_t id = msg.getMsgType();
    if (QX_UNLIKELY(isStopRequested() && id != ClientDisconnectMessage::ID)) {
        return APIResult::IS_STOPPING;
    }
    if (QX_UNLIKELY(!isConnected() && !mayPrecedeLogin(id))) {
        return APIResult::NOT_CONNECTED;
    }
    if (QX_UNLIKELY(_debugMessages) && id != RuThereMessage::ID) {
        QX_LOG_INFO("send: " << msg);
    }

    if (QX_UNLIKELY(!frame(lock, msg))) {
        QX_LOG_ERROR("Buffer full; stopping.");
        return abandonOutput(lock, APIResult::BUFFER_FULL);
    }
    const bool loopKnowsOfBacklog = _hasBacklog;
    const Result result = flushOutBuffer(lock);
    if (QX_UNLIKELY(result != APIResult::OK)) {
        QX_LOG_ERROR("Error writing to socket: " << Quarrix::ferror);
    } else if (QX_UNLIKELY(_hasBacklog && !loopKnowsOfBacklog)) {
        notifySelector();
    }
    return result;
}

/// Appends the message to the output buffer, whole or not at all.
bool ClientImp::frame(const SendLock&, const QXMessage& msg) {
    if (_outbuffer.remaining() < BUFFER_MARGIN) {
        return false;
    }
    char* const frame = _outbuffer.current();
    const size_t room =
        std::min(_outbuffer.remaining() - MsgHead::SIZE, MAX_FRAME_LENGTH - MsgHead::MIN_LENGTH);
    try {
        const size_t bodySize = QXMessage::encodeMessage(msg, frame + MsgHead::SIZE, room);
        MsgHead::forBody(bodySize, msg.getMsgType(), Quarrix::TimeUtil::now()).store(frame);
        _outbuffer.advancePosition(MsgHead::SIZE + bodySize);
        return true;
    } catch (const Sorvik::CodecError&) {
        return false;
    }
}

/// Writes as much as the connection takes at once. After a failure errno has the reason.
Result ClientImp::flushOutBuffer(const SendLock& lock) {
    const size_t pending = _outbuffer.position();
    const ssize_t count = pending > 0 ? _connection.write(_outbuffer.buffer(), pending) : 0;
    if (QX_UNLIKELY(count < 0 && errno != EAGAIN)) {
        return abandonOutput(lock, APIResult::SOCKERR_WRITING);
    }
    const size_t written = count > 0 ? static_cast<size_t>(count) : 0;
    const bool hasBacklog = written < pending;
    _restOfFrame = hasBacklog ? restOfFrame(_outbuffer.buffer(), _restOfFrame, written) : 0;

    _outbuffer.flip();
    _outbuffer.advancePosition(written);
    _outbuffer.compact();
    // The loop reads the flag in each pass: leave its cache line alone if we can.
    if (_hasBacklog != hasBacklog) {
        _hasBacklog = hasBacklog;
    }
    return APIResult::OK;
}

/// Drops the queued frames and ends the session. The rest of a frame that is partly written stays: the
/// gateway would take whatever we sent next for that rest, and read an order that nobody gave.
Result ClientImp::abandonOutput(const SendLock&, Result error) {
    _outbuffer.setPosition(_restOfFrame);
    _hasBacklog = _restOfFrame > 0;
    stopWith(error);
    return _exitStatus;
}

void ClientImp::clearBuffers() {
    _inbuffer.clear();
    _inputRejected = false;

    const SendLock lock(_sendlock);
    _outbuffer.clear();
    _restOfFrame = 0;
    _hasBacklog = false;
}

}  // namespace QXAPI
