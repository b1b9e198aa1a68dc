#pragma once

#include "qxapi/client/QXHandler.h"

namespace QXAPI {

/// A handler that ignores everything. Derive from it, and override what you need.
class AbstractQXHandler : public QXHandler {
public:
    void onStart(QXClient&) override {}
    void onStop(QXClient&) override {}
    void onDisconnect(QXClient&) override {}
    void onConnect(QXClient&) override {}
    void onHeartbeat(const Heartbeat&, QXClient&) override {}
    void onSubscriptionEvent(const SubscriptionEvent&, QXClient&) override {}
    void onMarketData(const MarketView&, QXClient&) override {}
    void onEventReport(const EventReport&, QXClient&) override {}
    void onDateRollover(const DateRollover&, QXClient&) override {}
    void onBatchComplete(int, QXClient&) override {}
    void onOrderReceived(const OrderReceived&, QXClient&) override {}
    void onOrderRejected(const OrderRejected&, QXClient&) override {}
    void onOrderSubmitted(const OrderSubmitted&, QXClient&) override {}
    void onOrderCanceled(const OrderCanceled&, QXClient&) override {}
    void onOrderCancelRejected(const OrderCancelRejected&, QXClient&) override {}
    void onTradeCapture(const TradeCapture&, QXClient&) override {}
    void onOrderDone(const OrderDone&, QXClient&) override {}
    void onDropCopy(const DropCopy&, QXClient&) override {}
    void onReplayDone(const ReplayDone&, QXClient&) override {}
};

}  // namespace QXAPI
