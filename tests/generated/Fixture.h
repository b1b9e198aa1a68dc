#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "qxapi/Backend/Sorvik/BufferAllocator.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "qxapi/generated/api/ProtoInit.h"
#include "tests/support/Flatten.h"

namespace Testing {

/// Both families of types, started, and a block for backend objects to live in.
class GeneratedTypes : public testing::Test {
protected:
    GeneratedTypes() {
        QXAPI::ProtoInit::initialize();
        Quarrix::initialize();
    }
    ~GeneratedTypes() override { Quarrix::finalize(); }

    template <class T>
    T& create() {
        return *new (bufstl::alloc_proxy<T>(alloc).allocate(1)) T(alloc);
    }

    std::vector<char> block = std::vector<char>(1 << 22);
    Sorvik::BufferAllocator alloc{block.data(), static_cast<int>(block.size()), "test", "test"};
};

/// Converts to the argument that either family's read() and write() take.
struct AnyCodec {
    operator void*() { return &codec; }
    operator Sorvik::FastCodec&() { return codec; }

    Sorvik::FastCodec codec;
};

template <class T>
std::string encode(const T& object) {
    std::string bytes(32768, '\0');
    AnyCodec any{{bytes.data(), bytes.data() + bytes.size()}};
    object.write(any);
    return bytes.substr(0, any.codec.size());
}

/// Reads all of `bytes` into `object`.
template <class T>
T& decode(std::string bytes, T& object) {
    AnyCodec any{{bytes.data(), bytes.data() + bytes.size()}};
    object.read(any);
    EXPECT_EQ(any.codec.remaining(), 0u);
    return object;
}

template <class T>
std::string textOf(const T& object) {
    std::ostringstream text;
    text << object;
    return text.str();
}

}  // namespace Testing
