/*
 * Starts the library's services in a fixed order and stops them in the reverse order, so that each
 * can lean on those started before it for as long as it runs.
 */
#include "qxapi/client/QXInit.h"

#include "qxapi/Backend/Common/CommonInit.h"
#include "qxapi/Backend/Common/ThreadRegistry.h"
#include "qxapi/Backend/Logging/LoggingInit.h"
#include "qxapi/Backend/Messaging/QXMessaging/MessagingInit.h"
#include "qxapi/generated/api/ProtoInit.h"

namespace QXAPI {

void QXInit::initialize() {
    Quarrix::CommonInit::initialize();
    Quarrix::ThreadRegistry::initialize();
    // Needs the registry that the line above has started.
    Quarrix::ThreadRegistry::registerThread("QXAPI");
    Quarrix::MessagingInit::initialize();
    Quarrix::LoggingInit::initialize();
    ProtoInit::initialize();
}

void QXInit::finalize() {
    ProtoInit::finalize();
    Quarrix::LoggingInit::finalize();
    Quarrix::MessagingInit::finalize();
    Quarrix::ThreadRegistry::finalize();
    Quarrix::CommonInit::finalize();
}

}  // namespace QXAPI
