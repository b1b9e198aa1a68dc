#pragma once

#include "qxapi/client/QXHandler.h"
#include "qxapi/generated/api/LockResponse.h"

namespace QXAPI {

class QXAdmin;

/// The handler of an administrative client: the operations of QXHandler, under the same rules, and one
/// more. The client in every call is the QXAdmin whose run() was called.
class QXAdminHandler {
public:
    virtual ~QXAdminHandler() = default;

    virtual void onStart(QXAdmin& admin) = 0;
    virtual void onStop(QXAdmin& admin) = 0;
    virtual void onDisconnect(QXAdmin& admin) = 0;
    virtual void onConnect(QXAdmin& admin) = 0;
    virtual void onHeartbeat(const Heartbeat& heartbeat, QXAdmin& admin) = 0;
    virtual void onSubscriptionEvent(const SubscriptionEvent& event, QXAdmin& admin) = 0;
    virtual void onMarketData(const MarketView& view, QXClient& client) = 0;
    virtual void onEventReport(const EventReport& report, QXAdmin& admin) = 0;
    virtual void onDateRollover(const DateRollover& rollover, QXAdmin& admin) = 0;
    virtual void onBatchComplete(int batchDefID, QXClient& client) = 0;
    virtual void onOrderReceived(const OrderReceived& event, QXClient& client) = 0;
    virtual void onOrderRejected(const OrderRejected& event, QXClient& client) = 0;
    virtual void onOrderSubmitted(const OrderSubmitted& event, QXClient& client) = 0;
    virtual void onOrderCanceled(const OrderCanceled& event, QXClient& client) = 0;
    virtual void onOrderCancelRejected(const OrderCancelRejected& event, QXClient& client) = 0;
    virtual void onTradeCapture(const TradeCapture& trade, QXClient& client) = 0;
    virtual void onOrderDone(const OrderDone& event, QXClient& client) = 0;
    virtual void onDropCopy(const DropCopy& trade, QXAdmin& admin) = 0;
    virtual void onReplayDone(const ReplayDone& replay, QXAdmin& admin) = 0;

    /// The answer to QXAdmin::lockUser().
    virtual void onLockResponse(const LockResponse& response, QXClient& client) = 0;
};

}  // namespace QXAPI
