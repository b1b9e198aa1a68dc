/*
 * Sends subscriptions, snapshot requests and market combinations, and passes market data and
 * related events to the handler. Sticky subscriptions are kept in _stickySubscriptionsMap under
 * _sendlock so that runSessions() can send them again after a reconnect. Inside the map, the
 * sticky flag of a request means that it was sent on the present connection; false means that it
 * is still owed.
 */
#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/client/ClientImp.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {

using Result = APIResult::Type;

Result ClientImp::subscribe(APIType::Type apiType, FeedID_t feedID, MarketID_t marketID,
                            const std::string& clSubID) {
    SubscribeMessage request;
    request.sub = {apiType, feedID, marketID};
    request.clSubID = clSubID;
    request.sticky = _stickySubscriptions;
    if (const Result refusal = checkSubscription(request.sub); refusal != APIResult::OK) {
        return refusal;
    }

    // The market comes first here, the reverse of the order in request.sub. The API type is not
    // part of the key, so one request is kept for each market of a feed.
    const FeedMarketID key{marketID, feedID};
    const SendLock lock(_sendlock);
    if (_stickySubscriptionsMap.count(key) != 0) {
        QX_LOG_WARN("Sending duplicate subscription for stickied "
                    << feedID << "%" << marketID << ". Check code / setStickySubscriptions() arguments.");
    }
    const Result result = send(lock, request);
    // The map changes only once the request is sent. A plain subscription that succeeds removes a
    // sticky one for the same market, which then no longer returns after a reconnect.
    if (result == APIResult::OK && request.sticky) {
        _stickySubscriptionsMap[key] = request;
    } else if (result == APIResult::OK) {
        _stickySubscriptionsMap.erase(key);
    }
    return result;
}

Result ClientImp::subscribeAllMD() {
    for (const FeedMarketID& market : marketsWithData()) {
        const Result result = subscribe(APIType::MARKETDATA, market.feedID, market.marketID, {});
        // Markets before the failing one stay subscribed.
        if (result != APIResult::OK) {
            return result;
        }
    }
    return APIResult::OK;
}

Result ClientImp::unsubscribe(APIType::Type apiType, FeedID_t feedID, MarketID_t marketID,
                              const std::string& clSubID) {
    UnsubscribeMessage request;
    request.sub = {apiType, feedID, marketID};
    request.clSubID = clSubID;
    if (const Result refusal = checkSubscription(request.sub); refusal != APIResult::OK) {
        return refusal;
    }
    const SendLock lock(_sendlock);
    // Erased whatever becomes of the sending: if the connection is already lost, the next one must
    // not bring the subscription back.
    _stickySubscriptionsMap.erase({marketID, feedID});
    return send(lock, request);
}

Result ClientImp::unsubscribeAll() {
    const SendLock lock(_sendlock);
    _stickySubscriptionsMap.clear();
    return send(lock, UnsubscribeAllMessage());
}

void ClientImp::resendStickySubscriptions() {
    const SendLock lock(_sendlock);
    if (!_stickySubscriptionsMap.empty()) {
        QX_LOG_INFO("Sticky resubscribe: " << _stickySubscriptionsMap.size());
    }
    for (auto& [key, request] : _stickySubscriptionsMap) {
        if (!request.sticky) {
            // Set before sending because the request itself carries the flag to the gateway.
            // Afterwards it holds the outcome, so a failed request is tried again at the next call
            // and a sent one is skipped.
            request.sticky = true;
            request.sticky = send(lock, request) == APIResult::OK;  // else it is still owed
        }
    }
}

/// For when a connection is lost: the gateway has forgotten them.
void ClientImp::resetStickySubscriptions() {
    // Takes _sendlock itself, hence the call before the lock below. If it empties the map, nothing
    // is left to mark.
    clearStickySubscriptionsOnStop();
    const SendLock lock(_sendlock);
    for (auto& [key, request] : _stickySubscriptionsMap) {
        request.sticky = false;
    }
}

void ClientImp::clearStickySubscriptionsOnStop() {
    if (_clearSubscriptionsOnStop) {
        const SendLock lock(_sendlock);
        _stickySubscriptionsMap.clear();
    }
}

Result ClientImp::requestSnapshot(FeedID_t feedID, MarketID_t marketID) {
    RequestSnapshotMessage request;
    request.feedID = feedID;
    request.markets = {marketID};
    // Nothing is remembered, so a snapshot is not asked for again after a reconnect.
    return send(request);
}

std::pair<Result, int> ClientImp::registerMarketComb(FeedID_t feedID, const MarketID_t* marketIds,
                                                     int nmarkets) {
    // Tested before the pointer: a count of 0 gives INVALID_BATCHID even with a null list. The -1
    // in the refusals means that no number was assigned.
    if (nmarkets <= 0) {
        return {APIResult::INVALID_BATCHID, -1};
    }
    if (marketIds == nullptr) {
        return {APIResult::INVALID_PARAMETER, -1};
    }
    BatchRegisterMessage request;
    request.feedID = feedID;
    request.marketIDList.assign(marketIds, marketIds + nmarkets);
    if (!feedHasMarkets(feedID, request.marketIDList)) {
        return {APIResult::INVALID_PARAMETER, -1};
    }

    const SendLock lock(_sendlock);
    // One more increment would overflow.
    if (_batchDefID == INT32_MAX) {
        return {APIResult::INVALID_BATCHID, -1};
    }
    // Taken under the lock, so concurrent calls get different numbers. A failed send still uses
    // its number up and returns it beside the error.
    request.batchDefID = ++_batchDefID;
    return {send(lock, request), request.batchDefID};
}

Result ClientImp::unregisterMarketComb(int batchDefID) {
    BatchUnregisterMessage request;
    request.batchDefID = batchDefID;
    return send(request);
}

void ClientImp::handle(const ShpQXMessage&, const SubscriptionEventMessage& m) {
    notify(&QXHandler::onSubscriptionEvent, m.contents);
}

void ClientImp::handle(const ShpQXMessage& msg, const MktDataMessage&) {
    MarketView& view = static_cast<MktDataMessage&>(*msg).mvd;
    view.timeApiClient = Quarrix::TimeUtil::now();
    notify(&QXHandler::onMarketData, view);
}

void ClientImp::handle(const ShpQXMessage&, const BatchesCompletedMessage& m) {
    // One message can complete several batches, and each gets its own call.
    for (const int batchDefID : m.batchesCompleted) {
        onBatchComplete(batchDefID);
    }
}

void ClientImp::handle(const ShpQXMessage&, const EventReportMessage& m) {
    notify(&QXHandler::onEventReport, m.contents);
}

void ClientImp::handle(const ShpQXMessage&, const DateRolloverMessage& m) {
    notify(&QXHandler::onDateRollover, m.contents);
}

}  // namespace QXAPI
