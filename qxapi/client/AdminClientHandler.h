#pragma once

#include "qxapi/client/AbstractQXHandler.h"
#include "qxapi/client/QXAdmin.h"

namespace QXAPI {

/// Lets the event loop, which knows only QXHandler, drive an administrative handler. It owns nothing.
class AdminClientHandler : public AbstractQXHandler {
public:
    AdminClientHandler(QXAdminHandler* handler, QXAdmin* admin) : _handler(handler), _admin(admin) {}

    void onStart(QXClient&) override { _handler->onStart(*_admin); }
    void onStop(QXClient&) override { _handler->onStop(*_admin); }
    void onDisconnect(QXClient&) override { _handler->onDisconnect(*_admin); }
    void onConnect(QXClient&) override { _handler->onConnect(*_admin); }
    void onHeartbeat(const Heartbeat& x, QXClient&) override { _handler->onHeartbeat(x, *_admin); }
    void onSubscriptionEvent(const SubscriptionEvent& x, QXClient&) override {
        _handler->onSubscriptionEvent(x, *_admin);
    }
    void onMarketData(const MarketView& x, QXClient&) override { _handler->onMarketData(x, *_admin); }
    void onEventReport(const EventReport& x, QXClient&) override { _handler->onEventReport(x, *_admin); }
    void onDateRollover(const DateRollover& x, QXClient&) override { _handler->onDateRollover(x, *_admin); }
    void onBatchComplete(int id, QXClient&) override { _handler->onBatchComplete(id, *_admin); }
    void onOrderReceived(const OrderReceived& x, QXClient&) override {
        _handler->onOrderReceived(x, *_admin);
    }
    void onOrderRejected(const OrderRejected& x, QXClient&) override {
        _handler->onOrderRejected(x, *_admin);
    }
    void onOrderSubmitted(const OrderSubmitted& x, QXClient&) override {
        _handler->onOrderSubmitted(x, *_admin);
    }
    void onOrderCanceled(const OrderCanceled& x, QXClient&) override {
        _handler->onOrderCanceled(x, *_admin);
    }
    void onOrderCancelRejected(const OrderCancelRejected& x, QXClient&) override {
        _handler->onOrderCancelRejected(x, *_admin);
    }
    void onTradeCapture(const TradeCapture& x, QXClient&) override { _handler->onTradeCapture(x, *_admin); }
    void onOrderDone(const OrderDone& x, QXClient&) override { _handler->onOrderDone(x, *_admin); }
    void onDropCopy(const DropCopy& x, QXClient&) override { _handler->onDropCopy(x, *_admin); }
    void onReplayDone(const ReplayDone& x, QXClient&) override { _handler->onReplayDone(x, *_admin); }

    virtual void onLockResponse(const LockResponse& x, QXClient&) { _handler->onLockResponse(x, *_admin); }

private:
    QXAdminHandler* _handler;
    QXAdmin* _admin;
};

}  // namespace QXAPI
