// Input: a message identifier in two bytes, then a body.

#include <cstring>
#include <sstream>
#include <vector>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/generated/api/Members.h"
#include "qxapi/generated/api/ProtoInit.h"

namespace QXAPI {
namespace {

template <class T>
bool equalAs(const QXMessage& a, const QXMessage& b) {
    const auto& x = static_cast<const T&>(a);
    const auto& y = static_cast<const T&>(b);
    return x == y && !(x < y);
}

template <class... T>
bool equal(Sorvik::TypeList<T...>, const QXMessage& a, const QXMessage& b) {
    return ((a.getMsgType() == T::ID && equalAs<T>(a, b)) || ...);
}

void exercise(MsgType_t id, const char* body, size_t size) {
    const ShpQXMessage message = QXMessage::decodeMessage(id, body, size);
    if (!message) {
        return;
    }
    std::ostringstream text;
    text << *message;

    std::vector<char> encoded(10 * size);  // a negative decimal can grow from one byte to ten
    encoded.resize(QXMessage::encodeMessage(*message, encoded.data(), encoded.size()));
    const ShpQXMessage again = QXMessage::decodeMessage(id, encoded.data(), encoded.size());
    QX_ASSERT(again && equal(Catalogue{}, *message, *again));
}

}  // namespace
}  // namespace QXAPI

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXAPI::ProtoInit::initialize();
    QXAPI::MsgType_t id = 0;
    if (size >= sizeof id) {
        std::memcpy(&id, data, sizeof id);
        QXAPI::exercise(id, reinterpret_cast<const char*>(data) + sizeof id, size - sizeof id);
    }
    return 0;
}
