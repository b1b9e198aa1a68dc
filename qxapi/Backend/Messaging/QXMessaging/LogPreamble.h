#pragma once

#include <string>

#include "qxapi/Backend/Messaging/QXMessaging/Message.h"

namespace Sorvik {
class MsgLogFile;
}

namespace Quarrix {

/// The first record of a binary log: a new VersionMessage that describes this build, its two schemas and
/// this process. Any thread may call it, once messaging has been started.
ShpMessage getVersionMessage(int syncSize);

/// The second record: a new ProtocolDefinitionMessage with the protocol's compressed definition.
ShpMessage getProtocolDefinitionMessage();

/// Finds out which backend schema wrote `file`, which must be open, on the backend protocol.
/// @return false, with `signature` unchanged, unless the first record is a VersionMessage of at most
///         MESSAGE_BUFFER_SIZE bytes. Damage to it is reported on standard error, and makes the result false
///         too unless a well-formed signature came before the fault.
bool getLogSignature(Sorvik::MsgLogFile* file, std::string& signature);

}  // namespace Quarrix
