/*
 * Submits, modifies and cancels orders, and refuses locally what cannot be sent. _clOrdIDs leads
 * from the client's text to an order number and the log-in it was given under, while _orderIDs
 * holds the numbers still open; both are used under _sendlock. A refusal that the application
 * should hear of becomes a rejection message for callHandler(), and forgetOrder() takes an order
 * out once it has ended.
 */
#include <boost/make_shared.hpp>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/client/ClientImp.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {
namespace {

using Quarrix::TimeUtil;
using Result = APIResult::Type;

/// Stands for an identifier or a sequence number that the client does not know.
constexpr int UNKNOWN = -1;

}  // namespace

ClientImp::OrderResult ClientImp::submitOrder(SubmitOrderMessage& request) {
    SubmitOrder& order = request.contents;
    if (const Result refusal = checkMarket(order.feedID, order.marketID); refusal != APIResult::OK) {
        return {refusal, 0};
    }
    // An empty clOrdID skips this block and ends in the same rejection as a duplicate.
    if (!order.clOrdID.empty()) {
        // Covers lookup, numbering and sending, so orders go out in the order of their numbers. It
        // ends with the block: rejectOrder() may lead to a handler that sends something itself,
        // which needs this lock.
        const SendLock lock(_sendlock);
        // Tests and reserves the text in one step. Of two threads that submit the same clOrdID,
        // one gets the new entry and the other falls through to the rejection.
        if (const auto [entry, isNew] = _clOrdIDs.try_emplace(order.clOrdID); isNew) {
            order.orderID = _orderIDs.allocate();
            order.timeApiClient = TimeUtil::now();
            entry->second = {order.orderID, _logins};
            return {send(lock, request), order.orderID};
        }
    }
    rejectOrder(RejectReason::DUPLICATE_ORDER, order.clOrdID, order.feedID, order.marketID);
    return {APIResult::DUPLICATE_CLIENT_ORDERID, 0};
}

ClientImp::OrderResult ClientImp::modifyOrder(const char* clOrdID, const char* clNewID, const QXFloat& amount,
                                              const QXFloat& minFillAmt, const QXFloat& price) {
    ModifyOrderMessage request;
    ModifyOrder& change = request.contents;
    change.clOrdID = orEmpty(clOrdID);
    change.clNewID = orEmpty(clNewID);
    // The map knows an order's number and log-in only. Feed and market therefore go out as
    // unknown, and side, type and time in force as fixed values, whatever the order itself has.
    change.feedID = UNKNOWN;
    change.marketID = UNKNOWN;
    change.side = Side::BID;
    change.amount = amount;
    change.price = price;
    change.minAmount = minFillAmt;
    change.ordType = OrderType::MARKET;
    change.timeInForce = TimeInForce::GTC;

    SendLock lock(_sendlock);
    const auto entry = _clOrdIDs.find(change.clOrdID);
    if (entry == _clOrdIDs.end()) {
        lock.unlock();
        QX_LOG_WARN("Order " << change.clOrdID << " was not found.");
        rejectOrder(RejectReason::UNKNOWN_ORDER, change.clNewID, UNKNOWN, UNKNOWN);
        return {APIResult::INVALID_ORDERID, 0};
    }
    const KnownOrder order = entry->second;
    // Both texts lead to the order from here on. If "A" with number 5 is changed to "B", a cancel
    // can name either.
    if (clNewID != nullptr) {
        _clOrdIDs[change.clNewID] = order;
    }
    change.orderID = order.id;
    change.timeApiClient = TimeUtil::now();
    return {send(lock, request), order.id};
}

Result ClientImp::cancelOrder(const char* cxlID, OrderID_t orderID) {
    SendLock lock(_sendlock);
    // The caller gives no log-in, so the present one is filled in and sendCancel() is left with
    // the test whether the number is open.
    const KnownOrder order{orderID, _logins};
    return sendCancel(std::move(lock), cxlID, order, "");
}

Result ClientImp::cancelOrder(const char* cxlID, const char* clOrdID) {
    const std::string key = orEmpty(clOrdID);
    SendLock lock(_sendlock);
    if (const auto entry = _clOrdIDs.find(key); entry != _clOrdIDs.end()) {
        // The lock moves along, so the order cannot be forgotten between this lookup and the
        // sending.
        return sendCancel(std::move(lock), cxlID, entry->second, clOrdID);
    }
    lock.unlock();
    QX_LOG_WARN("Order " << key << " was not found.");
    rejectCancel(cxlID, UNKNOWN, clOrdID);
    return APIResult::INVALID_ORDERID;
}

Result ClientImp::sendCancel(SendLock lock, const char* cxlID, KnownOrder order, const char* clOrdID) {
    // Numbers can recur after a new log-in: if "A" was 5 under log-in 1, then 5 may be another
    // order under log-in 2, and a cancel of "A" must not hit it. The second test catches a text
    // that outlived its order, such as the old name of a modified one.
    if (order.login != _logins || !_orderIDs.contains(order.id)) {
        lock.unlock();
        rejectCancel(cxlID, order.id, clOrdID);
        return APIResult::INVALID_ORDERID;
    }
    CancelOrderMessage request;
    request.contents.orderID = order.id;
    request.contents.cxlID = orEmpty(cxlID);
    request.contents.clOrdID = orEmpty(clOrdID);
    request.contents.timeApiClient = TimeUtil::now();
    return send(lock, request);
}

Result ClientImp::cancelAll(FeedID_t feedID, const char* cxlID) {
    CancelAllOrderMessage request;
    request.contents.cxlID = orEmpty(cxlID);
    request.contents.feedID = feedID;
    request.contents.timeApiClient = TimeUtil::now();
    return send(request);
}

Result ClientImp::cancelAll(const char* cxlID) {
    const std::vector<FeedID_t> feeds = sortedFeedIDs();
    if (feeds.empty()) {
        // An attempt to connect again has forgotten the feeds, but their orders may still be open.
        const SendLock lock(_sendlock);
        return _logins > 0 && !isConnected() ? APIResult::NOT_CONNECTED : APIResult::OK;
    }
    for (const FeedID_t feedID : feeds) {
        // The first failure ends the loop, so the feeds after it are not asked to cancel anything.
        if (const Result result = cancelAll(feedID, cxlID); result != APIResult::OK) {
            return result;
        }
    }
    return APIResult::OK;
}

// Builds the type of message that a gateway rejection has, so that both reach onOrderRejected().
// Call it without _sendlock.
void ClientImp::rejectOrder(RejectReason::Type reason, const std::string& clOrdID, FeedID_t feedID,
                            MarketID_t marketID) {
    const auto message = boost::make_shared<OrderRejectedMessage>();
    OrderRejected& rejection = message->contents;
    rejection.sequenceID = UNKNOWN;
    rejection.orderID = UNKNOWN;
    rejection.clOrdID = clOrdID;
    rejection.feedID = feedID;
    rejection.marketID = marketID;
    rejection.reason = reason;
    callHandler(message);
}

void ClientImp::rejectCancel(const char* cxlID, OrderID_t orderID, const char* clOrdID) {
    const auto message = boost::make_shared<OrderCancelRejectedMessage>();
    OrderCancelRejected& rejection = message->contents;
    rejection.sequenceID = UNKNOWN;
    // -1 if the text was not found, but the real number if the order was found or named and is no
    // longer open.
    rejection.orderID = orderID;
    rejection.clOrdID = orEmpty(clOrdID);
    rejection.cxlID = orEmpty(cxlID);
    rejection.feedID = UNKNOWN;
    rejection.marketID = UNKNOWN;
    rejection.reason = CancelRejectReason::UNKNOWN_ORDER;
    callHandler(message);
}

void ClientImp::forgetOrder(OrderID_t orderID, const std::string& clOrdID) {
    const SendLock lock(_sendlock);
    const auto entry = _clOrdIDs.find(clOrdID);
    const bool known = entry != _clOrdIDs.end();
    // Say "A" is number 5 from log-in 1 and log-in 2 is current. The end of 5 under "A" then
    // leaves 5 open, as a newer order may hold it, and erases just the text.
    if (!known || entry->second.login == _logins || entry->second.id != orderID) {
        _orderIDs.remove(orderID);  // but not for an earlier log-in's order, whose number may be in use again
    }
    if (known) {
        _clOrdIDs.erase(entry);
    }
}

}  // namespace QXAPI
