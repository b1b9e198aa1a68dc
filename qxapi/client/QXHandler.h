#pragma once

#include "qxapi/generated/api/DateRollover.h"
#include "qxapi/generated/api/DropCopy.h"
#include "qxapi/generated/api/EventReport.h"
#include "qxapi/generated/api/Heartbeat.h"
#include "qxapi/generated/api/MarketView.h"
#include "qxapi/generated/api/OrderCancelRejected.h"
#include "qxapi/generated/api/OrderCanceled.h"
#include "qxapi/generated/api/OrderDone.h"
#include "qxapi/generated/api/OrderReceived.h"
#include "qxapi/generated/api/OrderRejected.h"
#include "qxapi/generated/api/OrderSubmitted.h"
#include "qxapi/generated/api/ReplayDone.h"
#include "qxapi/generated/api/SubscriptionEvent.h"
#include "qxapi/generated/api/TradeCapture.h"

namespace QXAPI {

class QXClient;

/// What an application implements to hear from the gateway. AbstractQXHandler has empty defaults.
///
/// The calls come one at a time, on the thread of run() or processEvents(). A record is valid only during
/// its call: copy what you keep. A call may send requests and may stop(); while it lasts, nothing is read.
/// An exception from it ends the run, and leaves run() or processEvents().
class QXHandler {
public:
    virtual ~QXHandler() = default;

    /// A run has begun. Not called by processEvents().
    virtual void onStart(QXClient& client) = 0;

    /// A run is ending, other than by an exception. Not called by processEvents().
    virtual void onStop(QXClient& client) = 0;

    /// A run has lost its session. It will try once to log in again, unless stop() is called.
    virtual void onDisconnect(QXClient& client) = 0;

    /// A run has logged in again. Not called for the connection that the run began with.
    virtual void onConnect(QXClient& client) = 0;

    virtual void onHeartbeat(const Heartbeat& heartbeat, QXClient& client) = 0;
    virtual void onSubscriptionEvent(const SubscriptionEvent& event, QXClient& client) = 0;
    virtual void onMarketData(const MarketView& view, QXClient& client) = 0;
    virtual void onEventReport(const EventReport& report, QXClient& client) = 0;
    virtual void onDateRollover(const DateRollover& rollover, QXClient& client) = 0;

    /// `batchDefID` is what registerMarketComb() returned.
    virtual void onBatchComplete(int batchDefID, QXClient& client) = 0;

    /// The life of an order. A rejection, a cancellation and its completion each end it. The two kinds of
    /// rejection also come from the client itself, with the sequence number -1; those end nothing.
    virtual void onOrderReceived(const OrderReceived& event, QXClient& client) = 0;
    virtual void onOrderRejected(const OrderRejected& event, QXClient& client) = 0;
    virtual void onOrderSubmitted(const OrderSubmitted& event, QXClient& client) = 0;
    virtual void onOrderCanceled(const OrderCanceled& event, QXClient& client) = 0;
    virtual void onOrderCancelRejected(const OrderCancelRejected& event, QXClient& client) = 0;
    virtual void onTradeCapture(const TradeCapture& trade, QXClient& client) = 0;
    virtual void onOrderDone(const OrderDone& event, QXClient& client) = 0;

    virtual void onDropCopy(const DropCopy& trade, QXClient& client) = 0;
    virtual void onReplayDone(const ReplayDone& replay, QXClient& client) = 0;
};

}  // namespace QXAPI
