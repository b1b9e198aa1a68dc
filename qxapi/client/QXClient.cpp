/*
 * Forwards nearly every call to the ClientImp that each client creates for itself and owns through
 * `imp`. What is decided here is small: the values that stand in for arguments a shorter overload
 * leaves out, the filling of an order message, the reference count, and the making of a client
 * that is already connected. Shorter overloads lead to the fullest one, so a change made there
 * reaches them too. Nothing here takes a lock; apart from the atomic count, whatever holds between
 * threads is up to ClientImp.
 */
#include "qxapi/client/QXClient.h"

#include <stdexcept>

#include "qxapi/client/ClientImp.h"

namespace QXAPI {

using Result = APIResult::Type;
using OrderResult = std::pair<Result, OrderID_t>;

// A null second host with port 0 stands for having no second server.
QXClient::QXClient(const char* user, const char* password, const char* host, int port)
    : QXClient(user, password, host, port, nullptr, 0) {}

// ClientImp gets `this` while the client is still being built: `imp` is not yet set, `_rc` is
// declared after it and so not yet initialised, and the part of a derived class does not exist.
// Its constructor may keep the pointer but must not use the client through it.
QXClient::QXClient(const char* user, const char* password, const char* host1, int port1, const char* host2,
                   int port2)
    : imp(std::make_unique<ClientImp>(this, user, password, host1, port1, host2, port2)) {}

// Defaulted here and not in the header, because unique_ptr can only delete a ClientImp where that
// type is complete.
QXClient::~QXClient() = default;

QXClient* QXClient::open(const char* user, const char* password, const char* host, int port) {
    return open(user, password, host, port, nullptr, 0);
}

QXClient* QXClient::open(const char* user, const char* password, const char* host1, int port1,
                         const char* host2, int port2) {
    // The second host is not checked, since null is a legal value for it: the overload for one
    // server passes just that.
    if (user == nullptr || password == nullptr || host1 == nullptr) {
        return nullptr;
    }
    // The unique_ptr owns the client until it is connected, so an exception from connectOrThrow()
    // deletes it on the way out.
    auto client = std::make_unique<QXClient>(user, password, host1, port1, host2, port2);
    client->connectOrThrow();
    // This is the release() of unique_ptr, not that of QXClient. It gives up the pointer without
    // touching the count, which stays at 1 and now belongs to the caller.
    return client.release();
}

void QXClient::connectOrThrow() {
    const Result result = connect();
    if (result != APIResult::OK) {
        // A std::string must not be joined to a null pointer, hence orEmpty() around the name of
        // the result.
        throw std::runtime_error(std::string("Error connecting: ") + orEmpty(APIResult::toString(result)));
    }
}

// The caller must already hold a reference, since a count that has reached 0 cannot be revived.
// That is also why relaxed order is enough: the increment publishes no other data.
void QXClient::addref() {
    _rc.fetch_add(1, std::memory_order_relaxed);
}

void QXClient::release() {
    // fetch_sub() returns the count from before the subtraction, so 1 marks the last reference.
    // After one addref() the count is 2: the first release() sees 2 and leaves the client alone,
    // the second sees 1 and deletes it. The acquire-release order makes what other threads wrote
    // before their release() visible to the thread that deletes.
    if (_rc.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Only a client made with new may get here, so one on the stack or in a smart pointer must
        // keep its first reference. No member may be touched after this line.
        delete this;
    }
}

Result QXClient::setlog(const char* directory, bool enable) {
    return ClientImp::setlog(directory, enable);
}

void QXClient::setUseHeartbeat(bool use) {
    imp->setUseHeartbeat(use);
}

void QXClient::setDebug(boolean debug) {
    imp->setDebug(debug);
}

void QXClient::setStickySubscriptions(boolean sticky) {
    imp->setStickySubscriptions(sticky);
}

void QXClient::setStickySubscriptions(boolean sticky, bool clearSubscriptionsOnStop) {
    imp->setStickySubscriptions(sticky, clearSubscriptionsOnStop);
}

const char* QXClient::getSignature() {
    return ClientImp::getSignature();
}

Result QXClient::connect() {
    return imp->connect(true);
}

Result QXClient::close() {
    return imp->close();
}

boolean QXClient::isConnected() {
    return imp->isConnected();
}

Result QXClient::run(QXHandler* handler) {
    return imp->run(handler, true);
}

// Shares ClientImp::run() with run(); the flag alone separates one pass over what is ready from a
// loop that lasts.
Result QXClient::processEvents(QXHandler* handler) {
    return imp->run(handler, false);
}

void QXClient::get(int& fd1, int& fd2) {
    imp->get(fd1, fd2);
}

boolean QXClient::isRunning() {
    return imp->isRunning();
}

Result QXClient::stop() {
    return imp->stop();
}

Result QXClient::join() {
    return imp->join();
}

Result QXClient::wait() {
    return join();
}

Timestamp_t QXClient::getAveragePingTime() {
    return imp->getAveragePingTime();
}

const APIFeed* QXClient::getFeeds(int& n) {
    return imp->getFeeds(n);
}

const APIFeed* QXClient::getFeedByName(const char* name) {
    return imp->getFeedByName(name);
}

const APIFeed* QXClient::getFeedByID(FeedID_t id) {
    return imp->getFeedByID(id);
}

const APIMarket* QXClient::getMarketByName(const APIFeed& feed, const char* name) {
    return imp->getMarketByName(feed, name);
}

const APIMarket* QXClient::getMarketByID(const APIFeed& feed, MarketID_t marketID) {
    return imp->getMarketByID(feed, marketID);
}

Result QXClient::subscribeMD(FeedID_t feedID, MarketID_t marketID) {
    return subscribeMD(feedID, marketID, {});
}

Result QXClient::subscribeMD(FeedID_t feedID, MarketID_t marketID, const std::string& clSubID) {
    return imp->subscribe(APIType::MARKETDATA, feedID, marketID, clSubID);
}

Result QXClient::unsubscribeMD(FeedID_t feedID, MarketID_t marketID) {
    return unsubscribeMD(feedID, marketID, {});
}

Result QXClient::unsubscribeMD(FeedID_t feedID, MarketID_t marketID, const std::string& clSubID) {
    return imp->unsubscribe(APIType::MARKETDATA, feedID, marketID, clSubID);
}

Result QXClient::subscribeAllMD() {
    return imp->subscribeAllMD();
}

Result QXClient::subscribeOF(FeedID_t feedID) {
    return subscribeOF(feedID, {});
}

Result QXClient::subscribeOF(FeedID_t feedID, const std::string& clSubID) {
    // Order flow belongs to a feed as a whole, so 0 fills the place of the market, and the APIType
    // tells the request from one for market data. unsubscribeOF() passes the same pair, and the
    // two must stay alike.
    return imp->subscribe(APIType::TRADING, feedID, 0, clSubID);
}

Result QXClient::unsubscribeOF(FeedID_t feedID) {
    return unsubscribeOF(feedID, {});
}

Result QXClient::unsubscribeOF(FeedID_t feedID, const std::string& clSubID) {
    return imp->unsubscribe(APIType::TRADING, feedID, 0, clSubID);
}

Result QXClient::unsubscribeAll() {
    return imp->unsubscribeAll();
}

Result QXClient::requestSnapshot(FeedID_t feedID, MarketID_t marketID) {
    return imp->requestSnapshot(feedID, marketID);
}

std::pair<Result, int> QXClient::registerMarketComb(FeedID_t feedID, const MarketID_t* marketIds,
                                                    int nmarkets) {
    return imp->registerMarketComb(feedID, marketIds, nmarkets);
}

Result QXClient::unregisterMarketComb(int batchDefID) {
    return imp->unregisterMarketComb(batchDefID);
}

SequenceID_t QXClient::getSequenceID(FeedID_t feedID) {
    return imp->getSequenceID(feedID);
}

SequenceID_t QXClient::getOrigFeedSequenceID() {
    return imp->getOrigFeedSequenceID();
}

Result QXClient::replay(FeedID_t feedID, SequenceID_t fromSequenceID, SequenceID_t toSequenceID) {
    return imp->replay(feedID, fromSequenceID, toSequenceID);
}

OrderResult QXClient::submitOrder(const char* clOrdID, FeedID_t feedID, MarketID_t marketID, Side::Type side,
                                  const QXFloat& amount, const QXFloat& price, OrderType::Type ordType,
                                  TimeInForce::Type tif) {
    // The three NA are, in this order, the stop price, the largest amount to show and the least
    // amount to fill.
    return submitOrder(clOrdID, feedID, marketID, side, amount, price, QXFloat::NA, QXFloat::NA, QXFloat::NA,
                       ordType, tif, "");
}

// This overload and the next both take eleven arguments. The ninth tells them apart: an order type
// here, the least amount to fill there.
OrderResult QXClient::submitOrder(const char* clOrdID, FeedID_t feedID, MarketID_t marketID, Side::Type side,
                                  const QXFloat& amount, const QXFloat& price, const QXFloat& stopPrice,
                                  const QXFloat& maxShowAmt, OrderType::Type ordType, TimeInForce::Type tif,
                                  const char* quoteID) {
    return submitOrder(clOrdID, feedID, marketID, side, amount, price, stopPrice, maxShowAmt, QXFloat::NA,
                       ordType, tif, quoteID);
}

OrderResult QXClient::submitOrder(const char* clOrdID, FeedID_t feedID, MarketID_t marketID, Side::Type side,
                                  const QXFloat& amount, const QXFloat& price, const QXFloat& stopPrice,
                                  const QXFloat& maxShowAmt, const QXFloat& minFillAmt,
                                  OrderType::Type ordType, TimeInForce::Type tif) {
    return submitOrder(clOrdID, feedID, marketID, side, amount, price, stopPrice, maxShowAmt, minFillAmt,
                       ordType, tif, "");
}

// The other overloads end here, so this is the one place where arguments become a message. Values
// are copied as they come, NA included, and the order's identifier is not set here but comes back
// from ClientImp in the pair.
OrderResult QXClient::submitOrder(const char* clOrdID, FeedID_t feedID, MarketID_t marketID, Side::Type side,
                                  const QXFloat& amount, const QXFloat& price, const QXFloat& stopPrice,
                                  const QXFloat& maxShowAmt, const QXFloat& minFillAmt,
                                  OrderType::Type ordType, TimeInForce::Type tif, const char* quoteID) {
    SubmitOrderMessage request;
    // The quote's identifier sits on the message itself, while the other fields go into its
    // `contents`.
    request.quoteID = orEmpty(quoteID);
    SubmitOrder& order = request.contents;
    order.clOrdID = orEmpty(clOrdID);
    order.feedID = feedID;
    order.marketID = marketID;
    order.side = side;
    order.amount = amount;
    order.price = price;
    order.ordType = ordType;
    order.timeInForce = tif;
    order.stopPrice = stopPrice;
    order.maxShow = maxShowAmt;
    order.minAmount = minFillAmt;
    return imp->submitOrder(request);
}

OrderResult QXClient::modifyOrder(const char* clOrdID, const char* clNewID, const QXFloat& amount,
                                  const QXFloat& price) {
    // The amount to fill goes between amount and price. All three are QXFloat, so a swapped pair
    // would still compile.
    return modifyOrder(clOrdID, clNewID, amount, QXFloat::NA, price);
}

OrderResult QXClient::modifyOrder(const char* clOrdID, const char* clNewID, const QXFloat& amount,
                                  const QXFloat& minFillAmt, const QXFloat& price) {
    return imp->modifyOrder(clOrdID, clNewID, amount, minFillAmt, price);
}

Result QXClient::cancelOrder(const char* cxlID, OrderID_t orderID) {
    return imp->cancelOrder(cxlID, orderID);
}

Result QXClient::cancelOrder(const char* cxlID, const char* clOrdID) {
    return imp->cancelOrder(cxlID, clOrdID);
}

Result QXClient::cancelAll(FeedID_t feedID, const char* cxlID) {
    return imp->cancelAll(feedID, cxlID);
}

Result QXClient::cancelAll(const char* cxlID) {
    return imp->cancelAll(cxlID);
}

void QXClient::log(const char* message) {
    log(message, LogLevel::LOGINFO);
}

void QXClient::log(const char* message, LogLevel::Type level) {
    imp->log(message, level);
}

void QXClient::test(APITest::Type test) {
    imp->requestTest(test);
}

Result QXClient::allowClientsToConnect() {
    return APIResult::NOT_IMPLEMENTED;
}

// Protected, so that only a derived client can offer it. The answer comes to
// QXAdminHandler::onLockResponse(), which QXHandler's users do not implement.
Result QXClient::lockUser(const char* clRequestID, const char* username, bool locked) {
    return imp->lockUser(clRequestID, username, locked);
}

}  // namespace QXAPI
