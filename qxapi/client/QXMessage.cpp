/*
 * Turns messages into bodies and back with a FastCodec over the caller's bytes, and into text with
 * dump(). decodeMessage() creates an object by type and has decodeInto() fill it, so both treat
 * bad bytes alike.
 */
#include "qxapi/client/QXMessage.h"

#include <sstream>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"
#include "qxapi/generated/api/MsgFactory.h"

namespace QXAPI {

size_t QXMessage::encodeMessage(const QXMessage& msg, char* buf, size_t max) {
    Sorvik::FastCodec codec(buf, buf + max);
    msg.write(&codec);
    return codec.size();
}

ShpQXMessage QXMessage::decodeMessage(MsgType_t id, const char* bytes, size_t length) {
    ShpQXMessage msg = MsgFactory::createMessage(id);
    // An unknown id leaves `msg` empty, and nothing is read. A failed read drops the half-filled
    // object.
    if (msg && !decodeInto(*msg, bytes, length)) {
        msg.reset();
    }
    return msg;
}

bool QXMessage::decodeInto(QXMessage& msg, const char* bytes, size_t length) {
    if (length == 0) {
        return false;
    }
    try {
        char* begin = const_cast<char*>(bytes);  // a codec that reads never writes
        Sorvik::FastCodec codec(begin, begin + length);
        msg.read(&codec);
        return true;
    } catch (const Sorvik::CodecError&) {
        return false;
    }
}

std::ostream& operator<<(std::ostream& os, const QXMessage& m) {
    m.dump(os, false);
    return os;
}

Quarrix::FastOStream& operator<<(Quarrix::FastOStream& os, const QXMessage& m) {
    // dump() wants a std::ostream, so the text takes a detour through a string.
    std::ostringstream stream;
    m.dump(stream, false);
    const std::string text = stream.str();
    return os.write(text.data(), text.size());
}

}  // namespace QXAPI
