/*
 * Builds the two records that open a binary log, and reads the backend schema's signature back
 * from the first. describeBuild() puts that signature into extra1, where getLogSignature() looks
 * for it, so the two must agree on the field.
 */
#include "qxapi/Backend/Messaging/QXMessaging/LogPreamble.h"

#include <unistd.h>

#include <string_view>

#include "qxapi/Backend/Common/Util.h"
#include "qxapi/Backend/Messaging/QXMessaging/BuildDescription.h"
#include "qxapi/Backend/Sorvik/MsgIterator.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"

namespace Quarrix {
namespace {

void assignProcessId(bufstl::bufstring& text) {
    char digits[16];
    text.assign(digits, static_cast<size_t>(Util::itoa(::getpid(), digits, 10)));
}

/// Decoding stores at least a NUL in every string that it reaches, and extra5 comes last.
bool wasDecodedWhole(const VersionMessage& version) {
    return !version.extra5.empty();
}

bool isSignature(std::string_view text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

ShpMessage getVersionMessage(int syncSize) {
    ShpMessage message = Message::CREATE_MESSAGE(VersionMessage);
    auto& version = *static_cast<VersionMessage*>(message->getPayload());
    describeBuild(version, "Kestrine");
    version.syncSize = syncSize;
    assignProcessId(version.extra2);
    return message;
}

ShpMessage getProtocolDefinitionMessage() {
    ShpMessage message = Message::CREATE_MESSAGE(ProtocolDefinitionMessage);
    size_t size = 0;
    const auto* const definition = static_cast<const char*>(__protocol->getCompressedDefinition(size));
    // The length is passed along because compressed data may contain NUL bytes.
    static_cast<ProtocolDefinitionMessage*>(message->getPayload())->proto.assign(definition, size);
    return message;
}

bool getLogSignature(Sorvik::MsgLogFile* file, std::string& signature) {
    alignas(Sorvik::MSG_BLOCK_ALIGNMENT) char block[MESSAGE_BUFFER_SIZE];
    Sorvik::MsgIterator first(file);
    // The order matters: an empty file has no record whose id could be asked for, and the length
    // must be known to fit before anything is decoded into the fixed block.
    if (first.done() || first.id() != VersionMessage::ID || first.length() > sizeof block) {
        return false;
    }
    const auto& version =
        *static_cast<const VersionMessage*>(first.decode(block, sizeof block)->getMessage());
    // A damaged record still serves if extra1 came through as 32 lowercase hexadecimal digits,
    // while one cut after 20 of them is refused. A record decoded whole is accepted without that
    // test.
    if (!wasDecodedWhole(version) && !isSignature(version.extra1.c_str())) {
        return false;
    }
    signature = version.extra1.c_str();
    return true;
}

}  // namespace Quarrix
