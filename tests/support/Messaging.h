#pragma once

#include "qxapi/Backend/Messaging/QXMessaging/Message.h"
#include "qxapi/Backend/Messaging/QXMessaging/MessagingInit.h"

namespace Testing {

/// Keeps the backend protocol and the message pool up while it lives.
struct MessagingScope {
    MessagingScope() { Quarrix::MessagingInit::initialize(); }
    ~MessagingScope() { Quarrix::MessagingInit::finalize(); }

    MessagingScope(const MessagingScope&) = delete;
    MessagingScope& operator=(const MessagingScope&) = delete;
};

template <typename T>
T& payloadOf(const Sorvik::MsgControl* block) {
    QX_ASSERT(block->getId() == T::ID);
    return *static_cast<T*>(block->getMessage());
}

template <typename T>
T& payloadOf(const Quarrix::ShpMessage& message) {
    return payloadOf<T>(message->getControl());
}

}  // namespace Testing
