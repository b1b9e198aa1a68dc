#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "qxapi/Backend/Common/Buffer.h"
#include "qxapi/client/Connection.h"
#include "qxapi/client/IdAllocator.h"
#include "qxapi/client/QXClient.h"
#include "qxapi/client/WakePipe.h"
#include "qxapi/generated/api/MsgHandler.h"

namespace QXAPI {

inline const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

/// What opens every connection: the library's version, its build and the signatures of its schemas.
ShpQXMessage getVersionMessage();

/// All that is behind a QXClient, whose header has the contracts of the public operations.
/// Each group of operations below has a source file of its own.
///
/// "The loop's thread" is whichever holds _recvlock.
class ClientImp final : public MsgHandlerT<ShpQXMessage> {
public:
    using Result = APIResult::Type;
    using OrderResult = std::pair<Result, OrderID_t>;

    // ClientImp.cpp
    ClientImp(QXClient* parent, const char* user, const char* password, const char* host1, int port1,
              const char* host2, int port2);
    static Result setlog(const char* directory, bool enable);
    static const char* getSignature();
    void setUseHeartbeat(boolean use);
    void setDebug(boolean debug);
    void setStickySubscriptions(boolean sticky) { _stickySubscriptions = sticky; }
    void setStickySubscriptions(boolean sticky, boolean clearSubscriptionsOnStop);
    void get(int& fd1, int& fd2);

    // ClientImpConnect.cpp
    Result connect(boolean checkRunning);
    Result close();
    boolean isConnected() const { return _connected; }

    // ClientImpRun.cpp
    Result run(QXHandler* h, boolean loop);
    boolean isRunning() const;
    Result stop();
    Result join();

    // ClientImpProbes.cpp
    Timestamp_t getAveragePingTime() const;

    // ClientImpFeeds.cpp
    const APIFeed* getFeeds(int& n) const;
    const APIFeed* getFeedByName(const char* name) const;
    const APIFeed* getFeedByID(FeedID_t id) const;
    const APIMarket* getMarketByName(const APIFeed& feed, const char* name) const;
    const APIMarket* getMarketByID(const APIFeed& feed, MarketID_t marketID) const;

    // ClientImpSubscriptions.cpp
    Result subscribe(APIType::Type apiType, FeedID_t feedID, MarketID_t marketID, const std::string& clSubID);
    Result unsubscribe(APIType::Type apiType, FeedID_t feedID, MarketID_t marketID,
                       const std::string& clSubID);
    Result subscribeAllMD();
    Result unsubscribeAll();
    Result requestSnapshot(FeedID_t feedID, MarketID_t marketID);
    std::pair<Result, int> registerMarketComb(FeedID_t feedID, const MarketID_t* marketIds, int nmarkets);
    Result unregisterMarketComb(int batchDefID);

    // ClientImpOrders.cpp
    /// Numbers and stamps `request`, which has the order's terms already, and sends it.
    OrderResult submitOrder(SubmitOrderMessage& request);
    OrderResult modifyOrder(const char* clOrdID, const char* clNewID, const QXFloat& amount,
                            const QXFloat& minFillAmt, const QXFloat& price);
    Result cancelOrder(const char* cxlID, OrderID_t orderID);
    Result cancelOrder(const char* cxlID, const char* clOrdID);
    Result cancelAll(FeedID_t feedID, const char* cxlID);
    Result cancelAll(const char* cxlID);

    // ClientImpOrderEvents.cpp
    SequenceID_t getSequenceID(FeedID_t feedID) const;
    SequenceID_t getOrigFeedSequenceID() const { return _lastOrigFeedSequenceID; }
    Result replay(FeedID_t feedID, SequenceID_t fromSequenceID, SequenceID_t toSequenceID);

    // ClientImpAdmin.cpp
    void log(const char* message, LogLevel::Type level);
    void requestTest(APITest::Type test);
    Result lockUser(const char* clRequestID, const char* username, bool locked);

private:
    static constexpr size_t BUFFER_SIZE = 1024 * 1024;
    static constexpr size_t BUFFER_MARGIN = 8192;  // with less room than this, nothing more is queued
    static constexpr size_t MAX_FRAME_LENGTH = 32768;
    static constexpr size_t MAX_PING_TIMES = 64;
    static constexpr short ORDER_COUNTER_BITS = 40;

    /// As an argument, the proof that the caller holds _sendlock.
    using SendLock = std::unique_lock<boost::mutex>;

    struct QXServer {
        std::string host;
        int port;
    };

    struct PingTime {
        Timestamp_t sent;
        Timestamp_t atServer;
        Timestamp_t received;
    };

    /// An order with the log-in that numbered it. A gateway may repeat a session identifier, and then the
    /// same number stands for another order.
    struct KnownOrder {
        OrderID_t id;
        uint64_t login;
    };

    /// What one wait found.
    struct Ready {
        bool wakePipe = false;
        bool input = false;
        bool output = false;

        bool any() const { return wakePipe || input || output; }
    };

    // ClientImpConnect.cpp
    Result connectMany(boolean reconnecting);
    Result connectOne(const QXServer& server, boolean reconnecting);
    Result openConnection(const QXServer& server, boolean reconnecting);
    Result openSocket(const QXServer& server);
    Result awaitSocket(int socket);
    Result sendLogin();
    Result awaitLogin();
    void adoptConnection(int rsock, int wsock);
    void closeSockets();
    void closeSockets(const SendLock&);
    void handle(const ShpQXMessage&, const ConnectResponseMessage& m) override;

    // ClientImpRun.cpp
    void runSessions();
    bool reconnect();
    void beginRun(QXHandler* h);
    void endRun(boolean loop);
    boolean isStopRequested() const { return _stopRequested; }
    void clearErrorStop();
    void storeExitStatus(Result error);
    void stopWith(Result error);

    // ClientImpLoop.cpp
    void dispatch(boolean loop);
    void runPasses(boolean loop);
    bool waitForWork(bool block, Ready& ready);
    bool takeWakeUp();
    bool readInput(bool& received);
    void decodeMessages();
    const ShpQXMessage& reusableMessage(MsgType_t id);
    void rejectInput();
    void callHandler(ShpQXMessage msg);
    void deliverDeferred();
    size_t countDeferred();
    ShpQXMessage takeDeferred();
    void discardDeferred();
    void notifySelector() const { _wakePipe.wake(); }

    // ClientImpSend.cpp
    Result send(const QXMessage& msg) { return send(SendLock(_sendlock), msg); }
    Result send(const SendLock& lock, const QXMessage& msg);
    bool frame(const SendLock&, const QXMessage& msg);
    Result flushOutBuffer(const SendLock& lock);
    Result abandonOutput(const SendLock&, Result error);
    void clearBuffers();

    // ClientImpProbes.cpp
    void probe(Timestamp_t now);
    std::vector<FeedID_t> feedsInMask(FeedSeqID_t mask) const;
    void handle(const ShpQXMessage&, const ImHereMessage& m) override;
    void handle(const ShpQXMessage&, const HeartbeatMessage& m) override;

    // ClientImpFeeds.cpp
    const APIFeed* findFeed(FeedID_t id) const;
    size_t countListings(FeedID_t feedID, MarketID_t marketID) const;
    Result checkMarket(FeedID_t feedID, MarketID_t marketID) const;
    Result checkSubscription(const Subscription& sub) const;
    bool feedHasMarkets(FeedID_t feedID, const std::vector<MarketID_t>& markets) const;
    std::vector<FeedMarketID> marketsWithData() const;
    std::vector<FeedID_t> sortedFeedIDs() const;
    void clearFeeds();
    void handle(const ShpQXMessage&, const ConfigMessage& m) override;

    // ClientImpSubscriptions.cpp
    void resendStickySubscriptions();
    void resetStickySubscriptions();
    void clearStickySubscriptionsOnStop();
    void onBatchComplete(int batchDefID) { notify(&QXHandler::onBatchComplete, batchDefID); }
    void handle(const ShpQXMessage&, const SubscriptionEventMessage& m) override;
    void handle(const ShpQXMessage& msg, const MktDataMessage&) override;
    void handle(const ShpQXMessage&, const BatchesCompletedMessage& m) override;
    void handle(const ShpQXMessage&, const EventReportMessage& m) override;
    void handle(const ShpQXMessage&, const DateRolloverMessage& m) override;

    // ClientImpOrders.cpp
    Result sendCancel(SendLock lock, const char* cxlID, KnownOrder order, const char* clOrdID);
    void rejectOrder(RejectReason::Type reason, const std::string& clOrdID, FeedID_t feedID,
                     MarketID_t marketID);
    void rejectCancel(const char* cxlID, OrderID_t orderID, const char* clOrdID);
    void forgetOrder(OrderID_t orderID, const std::string& clOrdID);

    // ClientImpOrderEvents.cpp
    template <class Message, class Event>
    void report(const ShpQXMessage& msg, void (QXHandler::*callback)(const Event&, QXClient&));
    void handleLocalRejection(const ShpQXMessage& msg);
    void updateLastSequenceID(FeedID_t feedID, SequenceID_t sequenceID);
    void handle(const ShpQXMessage& msg, const OrderReceivedMessage&) override;
    void handle(const ShpQXMessage& msg, const OrderSubmittedMessage&) override;
    void handle(const ShpQXMessage& msg, const OrderRejectedMessage& m) override;
    void handle(const ShpQXMessage& msg, const OrderCanceledMessage& m) override;
    void handle(const ShpQXMessage& msg, const OrderCancelRejectedMessage&) override;
    void handle(const ShpQXMessage& msg, const TradeCaptureMessage&) override;
    void handle(const ShpQXMessage& msg, const OrderDoneMessage& m) override;
    void handle(const ShpQXMessage& msg, const DropCopyMessage& m) override;
    void handle(const ShpQXMessage&, const LastSequenceIDMessage& m) override;
    void handle(const ShpQXMessage&, const ReplayDoneMessage& m) override;

    // ClientImpAdmin.cpp
    void handle(const ShpQXMessage& msg, const LockResponseMessage& m) override;
    void handle(const ShpQXMessage&, const TradeLimitDataMessage&) override {}
    void handle(const ShpQXMessage&, const JsonFromServer&) override {}
    void handleDefault(const ShpQXMessage& msg) override;

    using MsgHandlerT::handle;

    /// Calls the application's handler, if a run has installed one. No lock but _recvlock may be held.
    template <class Callback, class Argument>
    void notify(Callback callback, const Argument& argument) {
        if (_handler != nullptr) {
            (_handler->*callback)(argument, *_parent);
        }
    }

    // Fixed at construction, or set before the client is used.
    QXClient* const _parent;
    const std::string _username;
    const std::string _password;
    std::vector<QXServer> _servers;
    const WakePipe _wakePipe;
    boolean _useHeartbeat = false;
    Timestamp_t _sleepTime = 0;    // the longest wait, and the time between probes; 0 without probes
    Timestamp_t _timeoutTime = 0;  // the silence that ends a session; 0 for none
    boolean _debugMessages = false;
    boolean _stickySubscriptions = false;
    boolean _clearSubscriptionsOnStop = true;

    // Read by any thread without a lock.
    std::atomic<Result> _exitStatus{APIResult::OK};  // the session's first error
    std::atomic<bool> _connected{false};             // logged in; cleared only under _sendlock
    std::atomic<bool> _stopRequested{false};         // by stop() or by an error; cleared only under _runlock
    std::atomic<bool> _stopCalled{false};            // by stop(), in this run; changed only under _runlock
    std::atomic<bool> _hasBacklog{false};            // _outbuffer is not empty; changed only under _sendlock
    std::atomic<bool> _hasDeferred{false};  // _deferred is not empty; changed only under _deferredlock
    std::atomic<std::thread::id> _dispatchThreadID{};
    std::atomic<SequenceID_t> _lastOrigFeedSequenceID{0};

    // Lock order: _recvlock, then any one of the others. The handler is called with _recvlock alone.

    mutable boost::recursive_mutex _recvlock;  // held throughout a run or a connect; guards the members below
    Quarrix::Buffer _inbuffer{BUFFER_SIZE};
    bool _inputRejected = false;  // frames can no longer be told apart on this connection
    std::vector<std::pair<MsgType_t, ShpQXMessage>> _reusableMessages;
    bool _receivedConnectResponse = false;
    Timestamp_t _lastProbeTime = 0;
    SequenceID_t _lastSentSeqNo = 0;
    SequenceID_t _lastReceivedSeqNo = 0;
    bool _logHeartbeatSeqMismatch = true;
    std::deque<PingTime> _pingTimeQueue;

    // Numbering a request and queueing it happen under one hold of this lock, and so does the change from one
    // connection to the next: a request cannot slip from the session that it was made for into another.
    alignas(64) boost::mutex _sendlock;  // guards the members below
    Connection _connection;  // changed only with _recvlock held too, so the loop reads it without this lock
    Quarrix::Buffer _outbuffer{BUFFER_SIZE};
    size_t _restOfFrame = 0;  // how many bytes at the front of _outbuffer complete a partly written frame
    BatchDefID_t _batchDefID = 0;  // the last one handed out
    uint64_t _logins = 0;
    IdAllocator _orderIDs{-1, ORDER_COUNTER_BITS};
    std::unordered_map<std::string, KnownOrder> _clOrdIDs;
    std::map<FeedMarketID, SubscribeMessage> _stickySubscriptionsMap;  // `sticky` false: to be sent again

    alignas(64) mutable boost::mutex _runlock;  // guards the member below
    QXHandler* _handler = nullptr;  // changed only with _recvlock held too, so the loop needs no more

    boost::mutex _deferredlock;  // guards the member below
    std::deque<ShpQXMessage> _deferred;

    mutable boost::mutex _sequencelock;  // guards the member below
    std::map<FeedID_t, SequenceID_t> _feedSeqIDMap;

    alignas(64) mutable boost::mutex _cfglock;  // guards the four members below
    std::vector<APIFeed> _feeds;
    std::vector<FeedID_t> _sortedFeedIDs;
    std::map<FeedID_t, size_t> _feedIDMap;                        // to the position in _feeds
    std::vector<std::pair<FeedID_t, MarketID_t>> _sortedMarkets;  // so that an order need not scan its feed
};

}  // namespace QXAPI
