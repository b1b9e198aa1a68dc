#pragma once

#include <cstddef>

#include "qxapi/Backend/Sorvik/MsgHead.h"

namespace Sorvik {

class MsgDescriptor;

/// A family of message types. Everything that it hands out is its own, and lives as long as it does. Any
/// thread may call it.
class MsgProtocol {
public:
    virtual ~MsgProtocol() = default;

    virtual const char* getName() const = 0;

    /// @return null if the protocol has no type of that identifier.
    virtual MsgDescriptor* getDescriptor(MsgType_t id) const = 0;

    /// The bytes that describe the protocol at the head of a log file; `sz` receives their count.
    virtual const void* getCompressedDefinition(size_t& sz) const = 0;

    /// The same description as text, or null if there is none.
    virtual const char* getDefinition() const { return nullptr; }

    /// The versions of the backend, client and storage schemas, each as 32 lower-case hexadecimal digits.
    virtual const char* getSignature() const = 0;
    virtual const char* getSignatureAPI() const = 0;
    virtual const char* getSignatureStorage() const = 0;

    /// Every type's identifier, at the type's index; `nbMessages` receives their count.
    virtual const int* getMessageIndex(size_t& nbMessages) const = 0;

    /// @return null if the protocol has no type of that identifier.
    virtual const char* getMessageName(MsgType_t id) const = 0;
};

}  // namespace Sorvik
