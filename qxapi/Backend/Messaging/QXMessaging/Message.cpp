#include "qxapi/Backend/Messaging/QXMessaging/Message.h"

#include <iostream>
#include <stdexcept>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"
#include "qxapi/Backend/Sorvik/Record.h"
#include "qxapi/generated/QXProtocol/Members.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "qxapi/generated/QXProtocol/QXProtocolWriter.h"

namespace Quarrix {
namespace {

template <class... Messages>
constexpr bool fitsABlock(Sorvik::TypeList<Messages...>) {
    return ((Sorvik::MsgControl::OFFSET + sizeof(Messages) <= MESSAGE_BUFFER_SIZE) && ...);
}
static_assert(fitsABlock(Catalogue{}), "a message object is larger than a pooled block");

[[noreturn, gnu::cold]] void failDecoding(const char* kind, Sorvik::MsgType_t id,
                                          const std::exception& error) {
    std::cerr << kind << " Error decoding message of type '" << id << "': " << error.what() << std::endl;
    throw QXProtocolError(error.what());
}

}  // namespace

void Message::initialize() {
    AtomicallyPooled::initialize(UINT32_MAX);
}

void Message::finalize() {
    AtomicallyPooled::finalize();
}

Message::Message(const CallSite& cs, Sorvik::MsgType_t type) : _msgType(type) {
    _ctrl = Sorvik::MsgControl::initialize(cs.location, _buffer, sizeof _buffer, nullptr, __protocol, type);
}

Message::~Message() {
    _ctrl->finalize();
}

void Message::recycle() {
    delete this;
}

ShpMessage Message::createMessage(const CallSite& cs, Sorvik::MsgType_t type) {
    return new Message(cs, type);
}

ShpMessage Message::decodeMessage(const CallSite& cs, Sorvik::MsgType_t id, const char* buffer,
                                  size_t length) {
    try {
        ShpMessage message = createMessage(cs, id);
        char* const body = const_cast<char*>(buffer);
        Sorvik::FastCodec codec(body, body + length);
        message->_ctrl->read(codec);
        return message;
    } catch (const std::runtime_error& error) {
        failDecoding("std::runtime_error", id, error);
    } catch (const std::logic_error& error) {
        failDecoding("std::logic_error", id, error);
    }
}

size_t Message::encodeMessage(const ShpMessage& msg, char* buffer, size_t maxsize) {
    const Message* const px = msg.get();
    QX_ASSERT(px != 0);
    Sorvik::FastCodec codec(buffer, buffer + maxsize);
    px->_ctrl->write(codec);
    return codec.size();
}

ShpMessage Message::copyMessage(const CallSite& cs, Sorvik::MsgType_t type, const void* payload,
                                size_t /*sz*/) {
    ShpMessage copy = createMessage(cs, type);
    copy->getDescriptor()->copy(copy->getPayload(), payload);
    return copy;
}

ShpMessage Message::copyMessage(const CallSite& cs, const ShpMessage& msg) {
    return msg ? copyMessage(cs, msg->_msgType, msg->getPayload(), 0) : nullptr;
}

void Message::dump(FastOStream& fos, bool pretty) const {
    Sorvik::writeFramed<AsciiWriter>(fos, getMsgName(), pretty,
                                     [this](AsciiWriter& writer) { writer.dispatch(_buffer); });
}

void Message::dump(std::ostream& os, bool pretty) const {
    StaticOStream<Sorvik::MAX_DUMP_SIZE> text;
    dump(text, pretty);
    os << text.ends();
}

}  // namespace Quarrix
