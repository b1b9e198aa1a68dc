// Input: eight bytes that give the sizes of the portions, then what the gateway sends to a client that is
// logged in. However the stream is cut up, the application must hear the same.
// Chance hardly ever makes a valid frame, so the bytes first go out as the body of every type that they fit.

#include <sys/socket.h>

#include <algorithm>

#include "loopback/Gateway.h"
#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/client/QXInit.h"
#include "qxapi/generated/api/Members.h"
#include "tests/client/Recorder.h"
#include "tests/fuzz/Completed.h"

namespace QXAPI {
namespace {

constexpr size_t PORTIONS = 8;
constexpr size_t LONGEST_BODY = 256;  // the whole stream must fit into the socket

/// Leaves out the verdict, which would end nearly every session.
template <class... T>
std::string framesWithBody(Sorvik::TypeList<T...>, const std::string& body) {
    std::string frames;
    for (const MsgType_t id : {T::ID...}) {
        const ShpQXMessage message = QXMessage::decodeMessage(id, body.data(), body.size());
        if (message && id != ConnectResponseMessage::ID) {
            frames += Loopback::Gateway::frame(*message);
        }
    }
    return frames;
}

/// @return the callbacks, and how the session ended.
template <class NextSize>
std::string play(std::string_view stream, NextSize nextSize) {
    int ends[2];
    QX_ASSERT(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    static Loopback::Gateway gateway;
    gateway.adopt(ends[0], ends[0]);
    gateway.answerLogin(Loopback::SessionID{5}, {Loopback::makeFeed(1, {1, 2})});

    const std::string host = "pipes:" + std::to_string(ends[1]) + "," + std::to_string(ends[1]);
    QXClient client("user", "password", host.c_str(), 0);
    QX_ASSERT(client.connect() == APIResult::OK);
    client.submitOrder("A", 1, 1, Side::BID, "1", "1", OrderType::LIMIT, TimeInForce::GTC);

    Recorder handler;
    APIResult::Type result = APIResult::OK;
    while (!stream.empty() && result == APIResult::OK) {
        const size_t size = std::min(nextSize(), stream.size());
        gateway.sendBytes(stream.substr(0, size));
        stream.remove_prefix(size);
        result = client.processEvents(&handler);
        client.getAveragePingTime();
    }
    client.subscribeAllMD();
    client.cancelOrder("x", "A");
    client.close();

    // A verdict in mid-session ends it too, but only once the portion that it came in is through.
    const bool refused = result != APIResult::OK && result != APIResult::PROTOCOL_ERROR;
    return refused ? "refused" : handler.drain() + APIResult::toString(result);
}

}  // namespace
}  // namespace QXAPI

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QXAPI::QXInit::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace QXAPI;
    if (size > PORTIONS && size < 65536) {
        const std::string bytes(data + PORTIONS, data + size);
        const std::string stream =
            framesWithBody(Catalogue{}, Testing::completed(bytes.substr(0, LONGEST_BODY))) + bytes;
        size_t turn = 0;
        QX_ASSERT(play(stream, [&] { return size_t{data[turn++ % PORTIONS]} + 1; }) ==
                  play(stream, [&] { return stream.size(); }));
    }
    return 0;
}
