/*
 * Sends the application's log lines, test requests and user locks to the gateway as messages, and
 * routes the lock's answer back to the handler. The methods that send go through send().
 */
#include <iostream>

#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/client/AdminClientHandler.h"
#include "qxapi/client/ClientImp.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {

void ClientImp::log(const char* message, LogLevel::Type level) {
    QX_LOG_INFO(message);
    InsertLogMessage request;
    request.description = orEmpty(message);
    request.level = level;
    send(request);
}

void ClientImp::requestTest(APITest::Type test) {
    // This test sends no message: the connection is shut down under the send lock, and the wake-up
    // makes a waiting loop take another pass.
    if (test == APITest::FORCE_LOCAL_DISCONNECT) {
        const SendLock lock(_sendlock);
        _connection.shutdown();
        notifySelector();
    } else if (test != APITest::INVOKE_EVENT_REPORT) {
        TestMessage request;
        request.test = test;
        send(request);
    }
}

APIResult::Type ClientImp::lockUser(const char* clRequestID, const char* username, bool locked) {
    LockUserMessage request;
    request.contents = {orEmpty(clRequestID), locked, orEmpty(username)};
    return send(request);
}

void ClientImp::handle(const ShpQXMessage& msg, const LockResponseMessage& m) {
    // The cast gives null for a null handler too, so a missing handler also ends in
    // handleDefault().
    if (auto* const admin = dynamic_cast<AdminClientHandler*>(_handler)) {
        admin->onLockResponse(m.contents, *_parent);
    } else {
        handleDefault(msg);
    }
}

void ClientImp::handleDefault(const ShpQXMessage& msg) {
    std::cerr << "Handler not implemented for: " << *msg << std::endl;
}

}  // namespace QXAPI
