/*
 * Measures the line to the gateway with numbered probes and reports which feeds are active.
 * probe() sends a question with its time, the ImHereMessage handler stores the echoed times in
 * _pingTimeQueue, and getAveragePingTime() averages them. That handler takes no lock itself: run()
 * holds _recvlock while it dispatches, and the average takes the same lock.
 */
#include <algorithm>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/client/ClientImp.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {
namespace {

SequenceID_t nextProbeNumber(SequenceID_t last) {
    // Wraps one early: 2147483645 gives 2147483646, which gives 0. A received INT32_MAX also gives
    // 0 instead of overflowing.
    return last >= INT32_MAX - 1 ? 0 : last + 1;
}

}  // namespace

void ClientImp::probe(Timestamp_t now) {
    RuThereMessage question;
    question.dpdSeqNo = _lastSentSeqNo = nextProbeNumber(_lastSentSeqNo);
    question.timeApiClient = _lastProbeTime = now;
    send(question);
}

void ClientImp::handle(const ShpQXMessage&, const ImHereMessage& m) {
    if (_pingTimeQueue.size() == MAX_PING_TIMES) {
        _pingTimeQueue.pop_front();
    }
    _pingTimeQueue.push_back({m.timeApiClient, m.timeApiServer, Quarrix::TimeUtil::now()});

    // Each answer sets the next expectation, so one gap counts once: after 4, a 7 is compared with
    // 5, and the next should be 8.
    const SequenceID_t expected = nextProbeNumber(std::exchange(_lastReceivedSeqNo, m.dpdSeqNo));
    // The first mismatch only sets the flag; those after it are logged. reconnect() clears the
    // flag again.
    if (m.dpdSeqNo != expected && std::exchange(_logHeartbeatSeqMismatch, true)) {
        QX_LOG_WARN("Sequence number mismatch.  Expected(" << expected << ") - Received(" << m.dpdSeqNo
                                                           << ")");
    }
}

Timestamp_t ClientImp::getAveragePingTime() const {
    __extension__ using Wide = __int128;  // the sending times are echoes, and can be anything

    const std::lock_guard lock(_recvlock);
    if (_pingTimeQueue.empty()) {
        return 0;
    }
    Wide sum = 0;
    for (const PingTime& ping : _pingTimeQueue) {
        sum += Wide{ping.received} - ping.sent;
    }
    // The division drops the fraction: round trips of 100 and 105 give 102. An absurd echo can
    // push the average out of 64 bits, hence the clamp.
    return static_cast<Timestamp_t>(
        std::clamp<Wide>(sum / Wide{_pingTimeQueue.size()}, INT64_MIN, INT64_MAX));
}

void ClientImp::handle(const ShpQXMessage&, const HeartbeatMessage& m) {
    if (m.contents.activeFeeds.empty()) {
        notify(&QXHandler::onHeartbeat, Heartbeat{m.contents.timeApiServer, feedsInMask(m.feedSeqID)});
    } else {
        notify(&QXHandler::onHeartbeat, m.contents);
    }
}

/// Bit n stands for the feed with the n-th smallest identifier.
std::vector<FeedID_t> ClientImp::feedsInMask(FeedSeqID_t mask) const {
    std::vector<FeedID_t> active;
    auto bits = static_cast<uint32_t>(mask);
    // Needs ascending order. With feeds 3, 7 and 9, a mask of 5 (binary 101) yields 3 and 9.
    for (const FeedID_t feedID : sortedFeedIDs()) {
        if ((bits & 1) != 0) {
            active.push_back(feedID);
        }
        bits >>= 1;
    }
    return active;
}

}  // namespace QXAPI
