#pragma once

#include "qxapi/client/QXAdminHandler.h"
#include "qxapi/client/QXClient.h"

namespace QXAPI {

/// A client for an administrator. Its constructors, open() and run() work as those of QXClient do.
class QXAdmin : public QXClient {
public:
    using QXClient::QXClient;

    static QXAdmin* open(const char* user, const char* password, const char* host, int port);
    static QXAdmin* open(const char* user, const char* password, const char* host1, int port1,
                         const char* host2, int port2);

    APIResult::Type run(QXAdminHandler* handler);

    /// @return NOT_IMPLEMENTED: the protocol has no message for it.
    APIResult::Type allowClientsToConnect() { return QXClient::allowClientsToConnect(); }

    /// Locks or unlocks a user. Under run(), the answer comes to QXAdminHandler::onLockResponse().
    APIResult::Type lockUser(const char* clRequestID, const char* username, bool locked) {
        return QXClient::lockUser(clRequestID, username, locked);
    }
};

}  // namespace QXAPI
