// Input: a message type's index in one byte, then a body. An index beyond the catalogue is an unknown type.

#include <sstream>
#include <string>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "tests/fuzz/Completed.h"
#include "tests/support/Messaging.h"

namespace Quarrix {
namespace {

// With 71 types, byte 70 gives the last registered one, while byte 71 goes through as the
// identifier 71.
Sorvik::MsgType_t identifierAt(size_t index) {
    size_t count = 0;
    const int* const identifiers = __protocol->getMessageIndex(count);
    return static_cast<Sorvik::MsgType_t>(index < count ? identifiers[index] : index);
}

// Only a protocol error counts as a refusal; any other exception leaves the entry point and ends
// the fuzzer.
ShpMessage decodeOrNull(Sorvik::MsgType_t id, std::string_view body) {
    try {
        return Message::decodeMessage(CALLSITE, id, body.data(), body.size());
    } catch (const QXProtocolError&) {
        return nullptr;
    }
}

std::string bodyOf(const ShpMessage& message) {
    // One buffer serves every call, so the bytes are copied into the returned string before the
    // next call overwrites them.
    static char body[2 * MESSAGE_BUFFER_SIZE];
    return {body, Message::encodeMessage(message, body, sizeof body)};
}

std::string textOf(const ShpMessage& message) {
    std::ostringstream text;
    message->dump(text, true);
    return text.str();
}

// The block begins at the control header, not at the payload, so the limit is counted from there.
void checkBounds(const ShpMessage& message) {
    const char* const block = reinterpret_cast<const char*>(message->getControl());
    message->getControl()->getDescriptor()->checkbounds(message->getPayload(), block,
                                                        block + MESSAGE_BUFFER_SIZE);
}

void exercise(Sorvik::MsgType_t id, std::string_view body) {
    const ShpMessage message = decodeOrNull(id, body);
    if (!message) {
        return;
    }
    const ShpMessage copy = Message::COPY_MESSAGE(message);
    checkBounds(message);
    checkBounds(copy);

    const std::string encoded = bodyOf(copy);
    QX_ASSERT(encoded == bodyOf(message));
    const ShpMessage again = decodeOrNull(id, encoded);
    // Equality is judged by bytes and text, which also shows that encoding is stable after one
    // round.
    QX_ASSERT(again && bodyOf(again) == encoded && textOf(again) == textOf(message));
}

}  // namespace
}  // namespace Quarrix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up by the first input and kept until the process ends.
    static const Testing::MessagingScope messaging;
    if (size > 0) {
        const Sorvik::MsgType_t id = Quarrix::identifierAt(data[0]);
        const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
        Quarrix::exercise(id, body);
        Quarrix::exercise(id, Testing::completed(body));
    }
    const auto& pool = Quarrix::Message::getAtomicPool();
    // The pointers in exercise are gone by now, so the pool's two counts must agree again after
    // each input.
    QX_ASSERT(pool.size() == pool.live());
    return 0;
}
