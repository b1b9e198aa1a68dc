// Input: one byte that picks a message type, then a body. A raw identifier would hardly ever name one.

#include <sstream>
#include <vector>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/generated/api/Members.h"
#include "qxapi/generated/api/ProtoInit.h"
#include "tests/fuzz/Completed.h"

namespace QXAPI {
namespace {

// The remainder maps every byte to a known type: with 52 types, byte 60 picks the one at position
// 8.
template <class... T>
MsgType_t identifierAt(Sorvik::TypeList<T...>, size_t index) {
    constexpr MsgType_t IDS[] = {T::ID...};
    return IDS[index % sizeof...(T)];
}

// Holds the two operators to each other as well: objects that are equal must not be ordered.
template <class T>
bool equalAs(const QXMessage& a, const QXMessage& b) {
    const auto& x = static_cast<const T&>(a);
    const auto& y = static_cast<const T&>(b);
    return x == y && !(x < y);
}

// The fold compares as the type whose ID matches; an identifier outside the list gives false.
template <class... T>
bool equal(Sorvik::TypeList<T...>, const QXMessage& a, const QXMessage& b) {
    return ((a.getMsgType() == T::ID && equalAs<T>(a, b)) || ...);
}

// A body that does not decode ends the run quietly. One that does must survive printing, encoding
// and a second decoding with an equal result.
void exercise(MsgType_t id, std::string_view body) {
    const ShpQXMessage message = QXMessage::decodeMessage(id, body.data(), body.size());
    if (!message) {
        return;
    }
    std::ostringstream text;
    text << *message;

    std::vector<char> encoded(10 * body.size());  // a negative decimal can grow from one byte to ten
    // Cut to the bytes really written, so that the second decoding is not helped by leftover
    // zeros.
    encoded.resize(QXMessage::encodeMessage(*message, encoded.data(), encoded.size()));
    const ShpQXMessage again = QXMessage::decodeMessage(id, encoded.data(), encoded.size());
    QX_ASSERT(again && equal(Catalogue{}, *message, *again));
}

}  // namespace
}  // namespace QXAPI

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXAPI::ProtoInit::initialize();
    if (size > 0) {
        const QXAPI::MsgType_t id = QXAPI::identifierAt(QXAPI::Catalogue{}, data[0]);
        const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
        QXAPI::exercise(id, body);
        QXAPI::exercise(id, Testing::completed(body));
    }
    return 0;
}
