#include "loopback/StandIn.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/generated/api/FeedFlag.h"
#include "qxapi/generated/api/MDSource.h"
#include "qxapi/generated/api/MsgHandler.h"

namespace Loopback {
namespace {

using namespace QXAPI;
using Clock = std::chrono::steady_clock;
using Quarrix::TimeUtil;

constexpr std::chrono::milliseconds TICK{50};
constexpr int BOOK_DEPTH = 3;
constexpr FeedID_t TRADING_FEED = 1;
constexpr FeedID_t REFERENCE_FEED = 2;

struct Listing {
    FeedMarketID id;
    const char* name;
    const char* centre;  // the price that the market moves around
    const char* increment;
};

constexpr Listing LISTINGS[] = {
    {{1, TRADING_FEED}, "EUR/USD", "1.08540", "0.00001"},
    {{2, TRADING_FEED}, "GBP/USD", "1.27120", "0.00001"},
    {{3, TRADING_FEED}, "USD/JPY", "151.320", "0.001"},
    {{1, REFERENCE_FEED}, "USD/CHF", "0.88310", "0.00001"},
    {{2, REFERENCE_FEED}, "AUD/USD", "0.65870", "0.00001"},
};

const Listing* findListing(FeedID_t feedID, MarketID_t marketID) {
    for (const Listing& listing : LISTINGS) {
        if (listing.id == FeedMarketID{marketID, feedID}) {
            return &listing;
        }
    }
    return nullptr;
}

ConfigMessage configuration() {
    ConfigMessage config;
    config.feedsList = {
        {"SPOT", "Loopback", TRADING_FEED, 1 << FeedFlag::MARKET_DATA | 1 << FeedFlag::TRADING},
        {"REFERENCE", "Loopback", REFERENCE_FEED, 1 << FeedFlag::MARKET_DATA},
    };
    for (APIFeed& feed : config.feedsList) {
        for (const Listing& listing : LISTINGS) {
            if (listing.id.feedID == feed.feedID) {
                feed.marketList.push_back({listing.id.marketID, listing.name, feed.feedID, QXFloat::NA,
                                           listing.increment, InstrumentType::SPOT, StandardTenor::SP});
            }
        }
    }
    return config;
}

/// Level 0 is the best. The market swings by twelve increments, to and fro.
QXFloat priceOf(const Listing& listing, int ticks, Side::Type side, int level) {
    const int swing = 2 * std::abs(ticks % 12 - 6) - 6;
    const int distance = 2 + 3 * level;
    return QXFloat(listing.centre) +
           QXFloat(listing.increment) * (side == Side::BID ? swing - distance : swing + distance);
}

MktDataMessage snapshotOf(const Listing& listing, int ticks) {
    MktDataMessage message;
    message.mvd.fmID = listing.id;
    message.mvd.timeApiServer = TimeUtil::now();
    message.mvd.isSnapshot = true;
    for (const Side::Type side : {Side::BID, Side::OFR}) {
        for (int level = 0; level < BOOK_DEPTH; ++level) {
            const QXFloat amount = QXFloat("500000") * (2 + 3 * level + (ticks + side + level) % 3);
            message.mvd.mdEntryList.push_back({priceOf(listing, ticks, side, level), amount, QXFloat::NA,
                                               MDUpdateAction::NEW, MDElement::LEVEL, side,
                                               MDSource::MARKET_DATA, 1});
        }
    }
    return message;
}

/// Sets the members in which an event repeats the terms of its order.
template <class Event>
void copyTerms(Event& event, const SubmitOrder& order) {
    event.side = order.side;
    event.amount = order.amount;
    event.price = order.price;
}

}  // namespace

/// One connection, from the log-in on.
class StandIn::Session : public MsgHandlerT<ShpQXMessage> {
public:
    explicit Session(StandIn& owner) : _owner(owner), _gateway(owner._gateway) {}

    void serve() {
        std::this_thread::sleep_for(TICK);  // so that a client that does not wait for the feeds shows it
        _gateway.send(configuration());
        while (_open && !_owner._stopping) {
            answerUntil(Clock::now() + TICK);
            publish();
        }
    }

private:
    using MsgHandlerT::handle;

    void answerUntil(Clock::time_point end) {
        for (auto now = Clock::now(); _open && now < end; now = Clock::now()) {
            if (!_gateway.hasInput(std::chrono::ceil<std::chrono::milliseconds>(end - now))) {
                return;
            }
            if (const ShpQXMessage request = _gateway.nextMessage()) {
                dispatchMessage(request, request.get(), request->getMsgType());
            } else {
                _open = false;
            }
        }
    }

    void publish() {
        ++_owner._ticks;
        for (const Listing* listing : _watched) {
            _gateway.send(snapshotOf(*listing, _owner._ticks));
        }
    }

    void handleDefault(const ShpQXMessage&) override { ++_owner._requestsBeyondMarketData; }

    void handle(const ShpQXMessage&, const ClientDisconnectMessage&) override { _open = false; }

    void handle(const ShpQXMessage& msg, const TestMessage& m) override {
        handleDefault(msg);
        _open = m.test != APITest::FORCE_REMOTE_DISCONNECT;
    }

    void handle(const ShpQXMessage&, const RuThereMessage& m) override {
        ImHereMessage answer;
        answer.dpdSeqNo = m.dpdSeqNo;
        answer.timeApiClient = m.timeApiClient;
        answer.timeApiServer = TimeUtil::now();
        _gateway.send(answer);
    }

    void handle(const ShpQXMessage& msg, const SubscribeMessage& m) override {
        if (m.sub.apiType != APIType::MARKETDATA) {
            handleDefault(msg);
        }
        SubscriptionEventMessage answer;
        answer.contents = {m.sub, m.clSubID, SubscriptionStatus::ENABLED, "", m.sticky};
        const Listing* const listing = findListing(m.sub.feedID, m.sub.marketID);
        if (m.sub.apiType == APIType::MARKETDATA && listing != nullptr) {
            _watched.insert(listing);
        } else if (m.sub.apiType == APIType::TRADING && m.sub.feedID == TRADING_FEED) {
            _hasOrderFlow = true;
        } else {
            answer.contents.status = SubscriptionStatus::ERROR;
            answer.contents.reason = "not on offer";
        }
        _gateway.send(answer);
    }

    void handle(const ShpQXMessage& msg, const SubmitOrderMessage& m) override {
        handleDefault(msg);
        const SubmitOrder& order = m.contents;
        const Listing* const listing = findListing(order.feedID, order.marketID);
        if (listing == nullptr || order.feedID != TRADING_FEED || !_hasOrderFlow) {
            return reject(order,
                          listing == nullptr ? RejectReason::INVALID_MARKET : RejectReason::NOT_SUBSCRIBED);
        }
        acknowledge(order);

        const bool buys = order.side == Side::BID;
        const QXFloat best = priceOf(*listing, _owner._ticks, buys ? Side::OFR : Side::BID, 0);
        if (order.ordType == OrderType::MARKET || (buys ? order.price >= best : order.price <= best)) {
            fill(order, best);
        } else if (order.timeInForce == TimeInForce::IOC || order.timeInForce == TimeInForce::FOK) {
            cancel(order, "", CancelReason::BY_EXCHANGE);
        } else {
            _resting[order.orderID] = order;
        }
    }

    void handle(const ShpQXMessage& msg, const CancelOrderMessage& m) override {
        handleDefault(msg);
        if (const auto resting = _resting.extract(m.contents.orderID)) {
            return cancel(resting.mapped(), m.contents.cxlID, CancelReason::CANCEL_REQUESTED);
        }
        auto rejected = eventOf<OrderCancelRejectedMessage>(m.contents);
        rejected.contents.cxlID = m.contents.cxlID;
        rejected.contents.reason = CancelRejectReason::UNKNOWN_ORDER;
        _gateway.send(rejected);
    }

    void reject(const SubmitOrder& order, RejectReason::Type reason) {
        auto rejected = eventOf<OrderRejectedMessage>(order);
        rejected.contents.reason = reason;
        _gateway.send(rejected);
    }

    void acknowledge(const SubmitOrder& order) {
        auto received = eventOf<OrderReceivedMessage>(order);
        copyTerms(received.contents, order);
        received.contents.ordType = order.ordType;
        received.contents.timeInForce = order.timeInForce;
        _gateway.send(received);

        auto submitted = eventOf<OrderSubmittedMessage>(order);
        submitted.contents.amount = order.amount;
        submitted.contents.ordStatus = OrderStatus::ACCEPTED;
        _gateway.send(submitted);
    }

    void fill(const SubmitOrder& order, const QXFloat& price) {
        auto trade = eventOf<TradeCaptureMessage>(order);
        copyTerms(trade.contents, order);
        trade.contents.price = price;
        trade.contents.isTaker = true;
        trade.contents.matchStatus = MatchStatus::DONE;
        _gateway.send(trade);
        _gateway.send(eventOf<OrderDoneMessage>(order));
    }

    void cancel(const SubmitOrder& order, const std::string& cxlID, CancelReason::Type reason) {
        auto canceled = eventOf<OrderCanceledMessage>(order);
        copyTerms(canceled.contents, order);
        canceled.contents.cxlID = cxlID;
        canceled.contents.reason = reason;
        _gateway.send(canceled);
    }

    /// The next event of the sequence, about the order that `request` names.
    template <class Message, class Request>
    Message eventOf(const Request& request) {
        Message message;
        message.contents.sequenceID = ++_owner._lastSequenceID;
        message.contents.orderID = request.orderID;
        message.contents.clOrdID = request.clOrdID;
        message.contents.feedID = request.feedID;
        message.contents.marketID = request.marketID;
        message.contents.timeApiServer = TimeUtil::now();
        return message;
    }

    StandIn& _owner;
    Gateway& _gateway;
    bool _open = true;
    bool _hasOrderFlow = false;
    std::set<const Listing*> _watched;
    std::map<OrderID_t, SubmitOrder> _resting;
};

StandIn::StandIn(std::string user, std::string password)
    : _user(std::move(user)), _password(std::move(password)), _thread([this] { run(); }) {}

StandIn::~StandIn() {
    _stopping = true;
    _thread.join();
}

void StandIn::run() {
    while (!_stopping) {
        try {
            if (_gateway.hasCaller(TICK) && logIn()) {
                Session(*this).serve();
            }
        } catch (const std::runtime_error& error) {
            std::cerr << error.what() << '\n';
        }
        _gateway.hangUp();
    }
}

bool StandIn::logIn() {
    _gateway.accept();
    const ClientConnectMessage login = _gateway.readLogin();
    if (login.user == _user && login.password == _password) {
        _gateway.answerLogin(SessionID{++_lastSessionID});
        return true;
    }
    _gateway.send(Gateway::verdict(login.user == _user ? ConnectionResponse::FAILED_INVALID_PASSWORD
                                                       : ConnectionResponse::FAILED_INVALID_USER));
    // The client leaves first: hanging up on its probe would reset the connection, ahead of the verdict.
    while (_gateway.nextMessage()) {
    }
    return false;
}

}  // namespace Loopback
