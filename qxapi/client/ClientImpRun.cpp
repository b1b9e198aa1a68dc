/*
 * Runs the receiving side, either for one dispatch or for sessions that reconnect until a stop or
 * a final error. run() holds _recvlock throughout, and a set _handler marks the run as active.
 * _stopCalled records a stop by the application, whereas _stopRequested is also set by errors,
 * which a reconnect may clear.
 */
#include "qxapi/client/ClientImp.h"

namespace QXAPI {
namespace {

using Result = APIResult::Type;

/// A full buffer and a garbled stream would only come back on the next connection.
bool isWorthAReconnect(Result status) {
    return status != APIResult::OK && status != APIResult::BUFFER_FULL && status != APIResult::PROTOCOL_ERROR;
}

}  // namespace

Result ClientImp::run(QXHandler* h, boolean loop) {
    if (h == nullptr) {
        return APIResult::INVALID_PARAMETER;
    }
    const std::lock_guard lock(_recvlock);
    if (_handler != nullptr) {
        return APIResult::IS_RUNNING;  // we have the lock, so this is a call from inside a callback
    }
    if (!isConnected()) {
        return APIResult::NOT_CONNECTED;
    }

    beginRun(h);
    try {
        loop ? runSessions() : dispatch(false);
    } catch (...) {
        // Without this, _handler would stay set after an exception and later calls would return
        // IS_RUNNING.
        endRun(loop);
        throw;
    }
    endRun(loop);
    return _exitStatus;
}

void ClientImp::runSessions() {
    _handler->onStart(*_parent);
    do {
        resendStickySubscriptions();
        // onStart() or a callback of reconnect() may already have called stop().
        if (!_stopCalled) {
            dispatch(true);
        }
    } while (!_stopCalled && isWorthAReconnect(_exitStatus) && reconnect());
    _handler->onStop(*_parent);
}

bool ClientImp::reconnect() {
    const Result cause = _exitStatus;
    // Comes before connecting because send() refuses nearly everything while a stop is requested.
    clearErrorStop();
    _handler->onDisconnect(*_parent);
    closeSockets();
    resetStickySubscriptions();

    const Result result = _stopCalled ? APIResult::IS_STOPPING : connect(false);
    if (result != APIResult::OK) {
        // A stop by the application keeps the error that broke the connection as the exit status;
        // a failed attempt to connect replaces it.
        _exitStatus = result == APIResult::IS_STOPPING ? cause : result;
        return false;
    }
    _logHeartbeatSeqMismatch = false;  // probes that were under way will never be answered
    _handler->onConnect(*_parent);
    return true;
}

void ClientImp::beginRun(QXHandler* h) {
    const std::lock_guard lock(_runlock);
    _dispatchThreadID = std::this_thread::get_id();
    _handler = h;
    _stopRequested = false;
}

void ClientImp::endRun(boolean loop) {
    if (loop) {
        clearStickySubscriptionsOnStop();
    }
    const std::lock_guard lock(_runlock);
    _dispatchThreadID = std::thread::id();
    _handler = nullptr;
    _stopCalled = false;
}

boolean ClientImp::isRunning() const {
    const std::lock_guard lock(_runlock);
    return _handler != nullptr;
}

Result ClientImp::stop() {
    // Keeps endRun() from slipping in between test and assignment, which would leave _stopCalled
    // set for the next run.
    const std::lock_guard lock(_runlock);
    if (_handler == nullptr) {
        return APIResult::NOT_RUNNING;
    }
    _stopCalled = true;
    _stopRequested = true;
    notifySelector();
    return APIResult::OK;
}

Result ClientImp::join() {
    // The dispatch thread already owns _recvlock and would get it again at once, though its run
    // has not ended.
    if (_dispatchThreadID.load() == std::this_thread::get_id()) {
        return APIResult::NOT_IMPLEMENTED;
    }
    const std::lock_guard lock(_recvlock);
    return APIResult::OK;
}

/// Takes back a stop that an error asked for. One that the application asked for stands.
void ClientImp::clearErrorStop() {
    const std::lock_guard lock(_runlock);
    _stopRequested = _stopCalled.load();
}

void ClientImp::storeExitStatus(Result error) {
    Result none = APIResult::OK;
    // Keeps the first error: a write failure after BUFFER_FULL changes nothing.
    _exitStatus.compare_exchange_strong(none, error);
}

void ClientImp::stopWith(Result error) {
    // Stored before the flag, so a loop that sees the stop finds its reason.
    storeExitStatus(error);
    _stopRequested = true;
    notifySelector();
}

}  // namespace QXAPI
