/*
 * Turns order messages into callbacks of the application's QXHandler and keeps a last sequence
 * number for each feed. The order handlers end in report(), which stamps the arrival time and
 * updates that number before it calls notify(). Messages that end an order drop it through
 * forgetOrder() first. The numbers in _feedSeqIDMap are read and written under _sequencelock.
 */
#include <algorithm>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/client/ClientImp.h"

namespace QXAPI {

/// What every event of an order goes through.
template <class Message, class Event>
void ClientImp::report(const ShpQXMessage& msg, void (QXHandler::*callback)(const Event&, QXClient&)) {
    // The handlers get a const message, but the time has to be written into the one that msg
    // holds. The cast is unchecked, so Message must be the real type of *msg.
    Event& event = static_cast<Message&>(*msg).contents;
    event.timeApiClient = Quarrix::TimeUtil::now();
    updateLastSequenceID(event.feedID, event.sequenceID);
    notify(callback, event);
}

void ClientImp::handle(const ShpQXMessage& msg, const OrderReceivedMessage&) {
    report<OrderReceivedMessage>(msg, &QXHandler::onOrderReceived);
}

void ClientImp::handle(const ShpQXMessage& msg, const OrderSubmittedMessage&) {
    report<OrderSubmittedMessage>(msg, &QXHandler::onOrderSubmitted);
}

void ClientImp::handle(const ShpQXMessage& msg, const OrderRejectedMessage& m) {
    // Forgotten before the callback, so that a handler which submits again under the same clOrdID
    // is not refused as a duplicate.
    forgetOrder(m.contents.orderID, m.contents.clOrdID);
    report<OrderRejectedMessage>(msg, &QXHandler::onOrderRejected);
}

void ClientImp::handle(const ShpQXMessage& msg, const OrderCanceledMessage& m) {
    forgetOrder(m.contents.orderID, m.contents.clOrdID);
    report<OrderCanceledMessage>(msg, &QXHandler::onOrderCanceled);
}

void ClientImp::handle(const ShpQXMessage& msg, const OrderCancelRejectedMessage&) {
    report<OrderCancelRejectedMessage>(msg, &QXHandler::onOrderCancelRejected);
}

void ClientImp::handle(const ShpQXMessage& msg, const TradeCaptureMessage&) {
    report<TradeCaptureMessage>(msg, &QXHandler::onTradeCapture);
}

void ClientImp::handle(const ShpQXMessage& msg, const OrderDoneMessage& m) {
    forgetOrder(m.contents.orderID, m.contents.clOrdID);
    report<OrderDoneMessage>(msg, &QXHandler::onOrderDone);
}

void ClientImp::handle(const ShpQXMessage& msg, const DropCopyMessage& m) {
    _lastOrigFeedSequenceID = m.origFeedSequenceID;
    report<DropCopyMessage>(msg, &QXHandler::onDropCopy);
}

/// Unlike the gateway's, our own rejection forgets nothing: the text that it names may belong to a live
/// order.
void ClientImp::handleLocalRejection(const ShpQXMessage& msg) {
    if (msg->getMsgType() == OrderRejectedMessage::ID) {
        report<OrderRejectedMessage>(msg, &QXHandler::onOrderRejected);
    } else {
        dispatchMessage(msg, msg.get(), msg->getMsgType());
    }
}

void ClientImp::updateLastSequenceID(FeedID_t feedID, SequenceID_t sequenceID) {
    const std::lock_guard lock(_sequencelock);
    // The first event of a feed creates its entry; later ones can only raise it. After 7, a
    // replayed 5 leaves 7 in place.
    SequenceID_t& last = _feedSeqIDMap.try_emplace(feedID, sequenceID).first->second;
    last = std::max(last, sequenceID);
}

void ClientImp::handle(const ShpQXMessage&, const LastSequenceIDMessage& m) {
    const std::lock_guard lock(_sequencelock);
    // Unlike updateLastSequenceID(), this overwrites: the number given here counts even if it is
    // lower than the stored one.
    _feedSeqIDMap[m.feedID] = m.sequenceID;
}

SequenceID_t ClientImp::getSequenceID(FeedID_t feedID) const {
    // Differs from the -1 that local rejections carry as their sequence number.
    constexpr SequenceID_t NONE = -2;
    const std::lock_guard lock(_sequencelock);
    const auto entry = _feedSeqIDMap.find(feedID);
    return entry != _feedSeqIDMap.end() ? entry->second : NONE;
}

APIResult::Type ClientImp::replay(FeedID_t feedID, SequenceID_t fromSequenceID, SequenceID_t toSequenceID) {
    ReplayMessage request;
    request.feedID = feedID;
    request.first = fromSequenceID;
    request.last = toSequenceID;
    return send(request);
}

void ClientImp::handle(const ShpQXMessage&, const ReplayDoneMessage& m) {
    notify(&QXHandler::onReplayDone, m.contents);
}

}  // namespace QXAPI
