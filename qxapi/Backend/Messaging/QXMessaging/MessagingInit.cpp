#include "qxapi/Backend/Messaging/QXMessaging/MessagingInit.h"

#include "qxapi/Backend/Messaging/QXMessaging/Message.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"

namespace Quarrix {
namespace {

constexpr size_t PREALLOCATED_MESSAGES = 64;

}  // namespace

int MessagingInit::_initialized = 0;

void MessagingInit::initialize() {
    if (_initialized++ == 0) {
        Message::initialize();
        Quarrix::initialize();
        Message::preAllocate(PREALLOCATED_MESSAGES);
    }
}

void MessagingInit::finalize() {
    if (_initialized > 0 && --_initialized == 0) {
        Quarrix::finalize();
        Message::finalize();
    }
}

}  // namespace Quarrix
