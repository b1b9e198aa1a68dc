/*
 * Opens administrator clients and runs them, with an adapter that lets QXClient::run() serve a
 * QXAdminHandler.
 */
#include "qxapi/client/QXAdmin.h"

#include "qxapi/client/AdminClientHandler.h"

namespace QXAPI {

QXAdmin* QXAdmin::open(const char* user, const char* password, const char* host, int port) {
    return open(user, password, host, port, nullptr, 0);
}

QXAdmin* QXAdmin::open(const char* user, const char* password, const char* host1, int port1,
                       const char* host2, int port2) {
    if (user == nullptr || password == nullptr || host1 == nullptr) {
        return nullptr;
    }
    // If connectOrThrow() throws, the pointer frees the client; after release() it belongs to the
    // caller.
    auto admin = std::make_unique<QXAdmin>(user, password, host1, port1, host2, port2);
    admin->connectOrThrow();
    return admin.release();
}

APIResult::Type QXAdmin::run(QXAdminHandler* handler) {
    if (handler == nullptr) {
        return APIResult::INVALID_PARAMETER;
    }
    // May live on the stack, since the run ends before this call returns.
    AdminClientHandler adapter(handler, this);
    return QXClient::run(&adapter);
}

}  // namespace QXAPI
