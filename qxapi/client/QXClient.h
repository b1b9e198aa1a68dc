#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "qxapi/client/QXFloat.h"
#include "qxapi/client/QXHandler.h"
#include "qxapi/generated/api/APIFeed.h"
#include "qxapi/generated/api/APIResult.h"
#include "qxapi/generated/api/APITest.h"
#include "qxapi/generated/api/FeedFlag.h"
#include "qxapi/generated/api/LogLevel.h"
#include "qxapi/generated/api/MDSource.h"

namespace QXAPI {

using boolean = bool;

class ClientImp;

/// One user's session with the gateway. Call QXInit::initialize() before you create one.
///
/// A client has no thread of its own. After connect(), give it one with run(), or call processEvents()
/// from a loop of yours; all that the gateway sends comes back there, as calls on a QXHandler.
///
/// Any thread may send requests, a handler included. A request never waits for the network: it is written
/// at once, or queued for the event loop. OK means no more than that. Every request can also fail with
///  - NOT_CONNECTED before the log-in and after the connection is lost;
///  - IS_STOPPING from a stop() or a fatal error until the next run or connection;
///  - SOCKERR_WRITING, which ends the session;
///  - BUFFER_FULL if 1 MiB is queued, or the request is too large for a frame (32 KiB). This drops what is
///    queued and ends the run. (Both give the session's first error in their place, if there was one.)
/// What is still queued when a connection ends is lost. A null text is everywhere the empty text.
class QXClient {
public:
    /// Does not connect yet. The second server is for when the first cannot be reached.
    /// A host "pipes:R,W" names two open descriptors to read from and write to, in place of a socket. They
    /// serve one connection, and the client closes them.
    /// @throws std::runtime_error if the process is out of descriptors.
    QXClient(const char* user, const char* password, const char* host, int port);
    QXClient(const char* user, const char* password, const char* host1, int port1, const char* host2,
             int port2);

    /// Neither stops a run nor closes the connection: stop(), join() and close() come first.
    virtual ~QXClient();

    QXClient(const QXClient&) = delete;
    QXClient& operator=(const QXClient&) = delete;

    /// A new client that is logged in, for the caller to release().
    /// @return null if `user`, `password` or the first host is null.
    /// @throws std::runtime_error if connect() fails.
    static QXClient* open(const char* user, const char* password, const char* host, int port);
    static QXClient* open(const char* user, const char* password, const char* host1, int port1,
                          const char* host2, int port2);

    /// The count starts at 1, and the release() that brings it to 0 deletes the client. Any thread may call
    /// them.
    void addref();
    void release();

    /// Starts logging, for the whole process, to syslog and to a binary log in `directory`; with `enable`
    /// to a text log as well.
    /// @return COULD_NOT_OPEN unless files can be created in `directory`; NOT_IMPLEMENTED (253) if it is
    ///         null; NOT_RUNNING before QXInit::initialize().
    static APIResult::Type setlog(const char* directory, bool enable);

    /// Whether to probe the gateway every 0.4 s and to give the session up after 5 s of silence. On by
    /// default. This and the other settings are for before connect().
    void setUseHeartbeat(bool use);

    /// Logs every request and connection attempt. It takes effect only while the environment variable
    /// THIRD_PARTY_JAVA is set.
    void setDebug(boolean debug);

    /// Whether later subscriptions are sticky; by default they are not. run() sends the sticky ones again
    /// after a reconnect, but only if `clearSubscriptionsOnStop` has been set to false. They are remembered
    /// by feed and market alone, so a feed's order flow and the data of its market 0 displace each other.
    void setStickySubscriptions(boolean sticky);
    void setStickySubscriptions(boolean sticky, bool clearSubscriptionsOnStop);

    /// The 32 hexadecimal digits that name the API's schema at log-in.
    const char* getSignature();

    /// Connects, logs in and waits for the verdict. The feeds follow later, without a callback: run the loop
    /// until getFeeds() has some. No handler hears of events that arrive together with the verdict.
    /// @return IS_RUNNING, IS_CONNECTED, the last server's SOCKERR_ code, the reason for a refusal, or the
    ///         error that ended the wait.
    APIResult::Type connect();

    /// Logs out and closes the connection.
    /// @return IS_RUNNING while a run lasts; NOT_CONNECTED.
    APIResult::Type close();

    boolean isConnected();

    /// Runs the event loop on this thread until stop(), BUFFER_FULL or PROTOCOL_ERROR. After any other error
    /// it makes one attempt, without delay, to log in again, and goes on if that succeeds. While another
    /// thread runs the loop it waits for its turn. The session's first error decides, even one from before
    /// this run: after BUFFER_FULL or PROTOCOL_ERROR, close() and connect() before you run again.
    /// @return the session's first error, which stays until the next log-in, or OK; else NOT_CONNECTED,
    ///         INVALID_PARAMETER for a null handler, or IS_RUNNING inside a callback.
    APIResult::Type run(QXHandler* handler);

    /// Handles what is ready now, until nothing is, and returns as run() does. It never reconnects. It probes
    /// the gateway once if it finds something to do; an idle call sends no probe and notices no silence.
    APIResult::Type processEvents(QXHandler* handler);

    /// The descriptors to wait on before processEvents(): the connection (-1 if there is none), and one that
    /// is readable whenever the client has work of its own, and so all the while that requests are queued
    /// behind a stalled connection. Do not read from either.
    /// While another thread runs the loop, it waits for that to end.
    void get(int& fd1, int& fd2);

    boolean isRunning();

    /// Asks the running event loop to end, and returns at once; join() waits for it.
    /// Any thread may call it, a handler included.
    /// @return NOT_RUNNING if no loop is running.
    APIResult::Type stop();

    /// Both wait until no loop is running.
    /// @return NOT_IMPLEMENTED (253) at once inside a callback, and on the thread that connected until a loop
    ///         has started.
    APIResult::Type join();
    APIResult::Type wait();

    /// The mean round trip of the last 64 probes in nanoseconds, or 0. Ask from a callback: while another
    /// thread runs the loop, it waits for that to end.
    Timestamp_t getAveragePingTime();

    /// The session's feeds, in the order in which they arrived, and look-ups that give null for what is
    /// unknown. The pointers are valid until the loop handles the next configuration, or the client connects
    /// again: use them in a callback, or while no loop runs.
    const APIFeed* getFeeds(int& n);
    const APIFeed* getFeedByName(const char* name);
    const APIFeed* getFeedByID(FeedID_t id);
    const APIMarket* getMarketByName(const APIFeed& feed, const char* name);
    const APIMarket* getMarketByID(const APIFeed& feed, MarketID_t marketID);

    /// Market data. The gateway answers with onSubscriptionEvent(), which echoes `clSubID`.
    /// @return INVALID_FEED, INVALID_MARKET or INVALID_MARKETDATA_FEED without sending anything.
    APIResult::Type subscribeMD(FeedID_t feedID, MarketID_t marketID);
    APIResult::Type subscribeMD(FeedID_t feedID, MarketID_t marketID, const std::string& clSubID);
    APIResult::Type unsubscribeMD(FeedID_t feedID, MarketID_t marketID);
    APIResult::Type unsubscribeMD(FeedID_t feedID, MarketID_t marketID, const std::string& clSubID);

    /// Every market of every feed that has market data, up to the first failure.
    APIResult::Type subscribeAllMD();

    /// A feed's order flow.
    /// @return INVALID_FEED or INVALID_TRADING_FEED without sending anything.
    APIResult::Type subscribeOF(FeedID_t feedID);
    APIResult::Type subscribeOF(FeedID_t feedID, const std::string& clSubID);
    APIResult::Type unsubscribeOF(FeedID_t feedID);
    APIResult::Type unsubscribeOF(FeedID_t feedID, const std::string& clSubID);

    APIResult::Type unsubscribeAll();

    APIResult::Type requestSnapshot(FeedID_t feedID, MarketID_t marketID);

    /// Asks for onBatchComplete() whenever the gateway has finished a batch of these markets.
    /// @return the result and the identifier of the batch's definition; INVALID_BATCHID and -1 for no
    ///         markets; INVALID_PARAMETER and -1 for a feed or a market that is unknown.
    std::pair<APIResult::Type, int> registerMarketComb(FeedID_t feedID, const MarketID_t* marketIds,
                                                       int nmarkets);
    APIResult::Type unregisterMarketComb(int batchDefID);

    /// How far the order events of a feed have come, over all connections; -2 if there has been none.
    SequenceID_t getSequenceID(FeedID_t feedID);

    /// The last drop copy's number in the sequence of the feed that it came from.
    SequenceID_t getOrigFeedSequenceID();

    /// Asks for a range of a feed's events again. onReplayDone() follows them.
    APIResult::Type replay(FeedID_t feedID, SequenceID_t fromSequenceID, SequenceID_t toSequenceID);

    /// Submits an order under `clOrdID`, which stays taken until the gateway rejects, cancels or completes
    /// it. The text and the order's identifier stay taken also when sending fails, so try again under a new
    /// text. Decimals that are left out are NA.
    /// @return the result and the order's identifier. The identifier is 0 for INVALID_FEED, INVALID_MARKET
    ///         and DUPLICATE_CLIENT_ORDERID (empty or taken); the last also comes to onOrderRejected().
    std::pair<APIResult::Type, OrderID_t> submitOrder(const char* clOrdID, FeedID_t feedID,
                                                      MarketID_t marketID, Side::Type side,
                                                      const QXFloat& amount, const QXFloat& price,
                                                      OrderType::Type ordType, TimeInForce::Type tif);
    std::pair<APIResult::Type, OrderID_t> submitOrder(const char* clOrdID, FeedID_t feedID,
                                                      MarketID_t marketID, Side::Type side,
                                                      const QXFloat& amount, const QXFloat& price,
                                                      const QXFloat& stopPrice, const QXFloat& maxShowAmt,
                                                      OrderType::Type ordType, TimeInForce::Type tif,
                                                      const char* quoteID);
    std::pair<APIResult::Type, OrderID_t> submitOrder(const char* clOrdID, FeedID_t feedID,
                                                      MarketID_t marketID, Side::Type side,
                                                      const QXFloat& amount, const QXFloat& price,
                                                      const QXFloat& stopPrice, const QXFloat& maxShowAmt,
                                                      const QXFloat& minFillAmt, OrderType::Type ordType,
                                                      TimeInForce::Type tif);
    std::pair<APIResult::Type, OrderID_t> submitOrder(const char* clOrdID, FeedID_t feedID,
                                                      MarketID_t marketID, Side::Type side,
                                                      const QXFloat& amount, const QXFloat& price,
                                                      const QXFloat& stopPrice, const QXFloat& maxShowAmt,
                                                      const QXFloat& minFillAmt, OrderType::Type ordType,
                                                      TimeInForce::Type tif, const char* quoteID);

    /// Gives an order new terms and the further name `clNewID`. Whatever the order is, the request carries
    /// feed and market -1, BID, MARKET and GTC.
    /// @return the result and the order's identifier; INVALID_ORDERID and 0 for an unknown `clOrdID`, which
    ///         also comes to onOrderRejected().
    std::pair<APIResult::Type, OrderID_t> modifyOrder(const char* clOrdID, const char* clNewID,
                                                      const QXFloat& amount, const QXFloat& price);
    std::pair<APIResult::Type, OrderID_t> modifyOrder(const char* clOrdID, const char* clNewID,
                                                      const QXFloat& amount, const QXFloat& minFillAmt,
                                                      const QXFloat& price);

    /// Cancels an open order of this log-in. Those of earlier log-ins can only be reached with cancelAll().
    /// @return INVALID_ORDERID for any other order, which also comes to onOrderCancelRejected().
    APIResult::Type cancelOrder(const char* cxlID, OrderID_t orderID);
    APIResult::Type cancelOrder(const char* cxlID, const char* clOrdID);

    APIResult::Type cancelAll(FeedID_t feedID, const char* cxlID);

    /// One request for each known feed, up to the first failure. Until a log-in's feeds have arrived, which
    /// may be after onConnect(), it sends nothing and returns OK; after a session has ended, NOT_CONNECTED.
    APIResult::Type cancelAll(const char* cxlID);

    /// Puts a line into our own log, and into the gateway's at `level` (LOGINFO unless given).
    void log(const char* message);
    void log(const char* message, LogLevel::Type level);

    /// FORCE_LOCAL_DISCONNECT breaks the connection at this end, and INVOKE_EVENT_REPORT does nothing. The
    /// other tests are the gateway's to stage.
    void test(APITest::Type test);

protected:
    APIResult::Type allowClientsToConnect();
    APIResult::Type lockUser(const char* clRequestID, const char* username, bool locked);

    /// The second half of open(), for any class of client.
    void connectOrThrow();

private:
    std::unique_ptr<ClientImp> imp;
    std::atomic<uint32_t> _rc{1};
};

}  // namespace QXAPI
