/*
 * Builds the messages that the benchmarks share and encodes them to plain bodies, with fixed
 * contents so that runs can be compared.
 */
#include "bench/Samples.h"

namespace Bench {

using namespace QXAPI;

constexpr Timestamp_t NOW = 1'700'000'000'123'456'789;

MktDataMessage tenLineView() {
    MktDataMessage message;
    message.mvd = {{7, 3}, NOW, NOW + 11'000, NOW + 12'000, NOW + 15'000, NOW + 19'000, NOW + 40'000,
                   false,  {}};
    for (int line = 0; line < 10; ++line) {
        MDEntry& entry = message.mvd.mdEntryList.emplace_back();
        entry.price = QXFloat("1.08745") + QXFloat("0.00001") * line;
        entry.amount = QXFloat("1000000");
        entry.element = MDElement::LEVEL;
        entry.side = line < 5 ? Side::BID : Side::OFR;
        entry.source = 1;
        entry.numberOfOrders = 3;
    }
    return message;
}

SubmitOrderMessage limitOrder() {
    SubmitOrderMessage message;
    SubmitOrder& order = message.contents;
    // The upper part is the session number that Session logs in with.
    order.orderID = OrderID_t{5} << 40 | 1234;
    order.clOrdID = "order-0001234";
    order.timeApiClient = NOW;
    order.feedID = 3;
    order.marketID = 7;
    order.side = Side::BID;
    order.amount = QXFloat("1000000");
    order.price = QXFloat("1.0875");
    order.ordType = OrderType::LIMIT;
    order.timeInForce = TimeInForce::GTC;
    return message;
}

std::string bodyOf(const QXMessage& message) {
    char body[1024];
    // The length comes from encodeMessage(), as a body may contain zero bytes.
    return {body, QXMessage::encodeMessage(message, body, sizeof body)};
}

}  // namespace Bench
