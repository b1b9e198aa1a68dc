/*
 * Puts every generated message type, of the API family and of the backend family, through the same
 * checks. Each type is wrapped in a Subject, whose functions work on void pointers, and a Filler
 * gives its members predictable values by walking them in order. The fixture builds one list of
 * subjects per family, and the objects that they create stay alive until the test ends. The tests
 * then compare objects, bytes and texts, and check the factory, the dispatcher and the registry
 * against the same lists.
 */
#include <functional>
#include <map>

#include "qxapi/Backend/Sorvik/MsgDescriptor.h"
#include "qxapi/generated/QXProtocol/Members.h"
#include "qxapi/generated/api/Members.h"
#include "qxapi/generated/api/MsgFactory.h"
#include "qxapi/generated/api/MsgHandler.h"
#include "tests/generated/Fixture.h"
#include "tests/support/Hex.h"

namespace Testing {
namespace {

namespace kind = Sorvik::kind;
using QXAPI::QXMessage;
using QXAPI::ShpQXMessage;

/// Gives every scalar and string of an object a value of its own, and every list `listSize` elements.
/// The leaf with the number `raised` gets a value that is greater by one.
struct Filler {
    // Leaves are counted from 0, so -1 raises none of them.
    int raised = -1;
    size_t listSize = 2;
    int leaves = 0;

    // A nested record is walked with this same filler, so the count of leaves runs on through it
    // instead of starting again.
    template <class Kind, class Value>
    bool operator()(Kind, const char*, Value& value) {
        if constexpr (std::is_same_v<Kind, kind::Record>) {
            Sorvik::Members<Value>::each(*this, value);
        } else {
            // Has to be read before the count goes up in the next line: the first leaf is number 0
            // but gets the value 1, or 2 if it is raised.
            const int extra = leaves == raised ? 1 : 0;
            // Stays between 0 and 100, which fits even a one-byte member. The hundredth leaf gets
            // 0.
            const int number = ++leaves % 100 + extra;
            if constexpr (std::is_base_of_v<kind::String, Kind>) {
                // Adding 100 keeps three digits, so the strings sort as their numbers do: "s109"
                // comes before "s110", whereas "s9" would come after "s10".
                value = "s" + std::to_string(100 + number);
            } else if constexpr (std::is_same_v<Kind, kind::Bool>) {
                // A bool has no room for a running number: it is false, and true only if raised,
                // which still makes the raised object the greater one.
                value = extra != 0;
            } else if constexpr (std::is_same_v<Kind, kind::Decimal> || std::is_same_v<Kind, kind::Int64>) {
                // The factor spreads the value over the wide type: from number 5 on, it needs more
                // than 32 bits, so a member that is cut to 32 bits on its way shows up.
                value = Value(int64_t{number} * 1'000'000'007);
            } else {
                value = static_cast<Value>(number);
            }
        }
        return true;
    }

    template <class Element, class Value>
    bool operator()(kind::List<Element>, const char* name, Value& list) {
        list.resize(listSize);
        for (auto& element : list) {
            (*this)(Element{}, name, element);
        }
        return true;
    }
};

/// A message type with its C++ type erased, so that the tests below are compiled only once.
struct Subject {
    const char* name;
    uint16_t id;
    // The only std::function here, as creating needs the fixture that will own the object. The
    // other entries capture nothing and are plain function pointers.
    std::function<void*()> create;
    void (*fill)(void*, Filler&);
    std::string (*encode)(const void*);
    void (*decode)(const std::string&, void*);
    std::string (*text)(const void*);
    bool (*equal)(const void*, const void*);
    bool (*less)(const void*, const void*);

    // The filler is a copy, so its final count of leaves is lost; a caller that needs the count
    // calls fill directly.
    void* filled(Filler filler = {}) const {
        void* object = create();
        fill(object, filler);
        return object;
    }
};

template <class T>
Subject subjectFor(std::function<void*()> create) {
    // Static, so that the lambdas below can use it without a capture; with one, they would not
    // convert to function pointers.
    static constexpr auto as = [](const void* object) -> T& {
        return *static_cast<T*>(const_cast<void*>(object));
    };
    return {Sorvik::Members<T>::NAME,
            T::ID,
            std::move(create),
            [](void* object, Filler& filler) { Sorvik::Members<T>::each(filler, as(object)); },
            [](const void* object) { return encode(as(object)); },
            [](const std::string& bytes, void* object) { decode(bytes, as(object)); },
            [](const void* object) { return textOf(as(object)); },
            [](const void* a, const void* b) { return as(a) == as(b); },
            [](const void* a, const void* b) { return as(a) < as(b); }};
}

class AllTypes : public GeneratedTypes {
protected:
    template <class... T>
    std::vector<Subject> apiSubjects(Sorvik::TypeList<T...>) {
        // The cast to T* comes before the pointer turns into void*, because `as` later casts
        // straight back to T*. A base pointer need not have the same address.
        return {subjectFor<T>([this] { return static_cast<T*>(newApiMessage(T::ID)); })...};
    }

    template <class... T>
    std::vector<Subject> backendSubjects(Sorvik::TypeList<T...>) {
        return {subjectFor<T>([this] { return &create<T>(); })...};
    }

    // The vector may move its pointers when it grows, but not the messages, so the returned
    // pointer holds until the fixture is gone.
    QXMessage* newApiMessage(uint16_t id) {
        return owned.emplace_back(QXAPI::MsgFactory::createMessage(id)).get();
    }

    void forBothFamilies(const std::function<void(const Subject&)>& test) {
        for (const auto* family : {&api, &backend}) {
            for (const Subject& subject : *family) {
                SCOPED_TRACE(std::string(family == &api ? "QXAPI::" : "Quarrix::") + subject.name);
                test(subject);
            }
        }
    }

    std::vector<ShpQXMessage> owned;
    const std::vector<Subject> api = apiSubjects(QXAPI::Catalogue{});
    const std::vector<Subject> backend = backendSubjects(Quarrix::Catalogue{});
};

TEST_F(AllTypes, ReadingOverwritesEveryMemberOfAnObjectInUse) {
    forBothFamilies([](const Subject& type) {
        const void* original = type.filled();
        // The original has lists of two. The targets are a fresh object, one with shorter lists
        // and one with longer lists, whose numbering starts at 50: a first number is 51 there and
        // 1 in the original. Reading must grow, shrink and replace.
        for (void* target : {type.create(), type.filled({-1, 1, 50}), type.filled({-1, 3, 50})}) {
            type.decode(type.encode(original), target);
            EXPECT_TRUE(type.equal(target, original));
        }
    });
}

TEST_F(AllTypes, EveryMemberTakesPartInComparisonAndEncoding) {
    forBothFamilies([](const Subject& type) {
        Filler filler;
        void* plain = type.create();
        // Filled by reference, unlike in `filled`, so that filler.leaves holds the number of
        // leaves for the loop below.
        type.fill(plain, filler);
        EXPECT_TRUE(type.equal(plain, plain));
        EXPECT_FALSE(type.less(plain, type.filled()));

        const void* previous = nullptr;
        for (int leaf = 0; leaf < filler.leaves; ++leaf) {
            const void* raised = type.filled({leaf});
            EXPECT_FALSE(type.equal(plain, raised)) << leaf;
            EXPECT_TRUE(type.less(plain, raised) && !type.less(raised, plain)) << leaf;
            // Comparison goes member by member from the front: with leaf 0 raised, an object
            // starts 2, 2; with leaf 1 raised, it starts 1, 3 and is less.
            EXPECT_TRUE(previous == nullptr || type.less(raised, previous)) << "an earlier member decides";
            EXPECT_NE(type.encode(plain), type.encode(raised)) << leaf;
            previous = raised;
        }
    });
}

// Tries each proper prefix from one byte up. The same target is used throughout, so a refused read
// must leave an object that can be read into again.
TEST_F(AllTypes, ABodyCutShortAnywhereIsRefused) {
    forBothFamilies([](const Subject& type) {
        const std::string body = type.encode(type.filled());
        void* target = type.create();
        for (size_t size = 1; size < body.size(); ++size) {
            EXPECT_THROW(type.decode(body.substr(0, size), target), Sorvik::CodecError) << size;
        }
    });
}

TEST_F(AllTypes, TwinsReadEachOtherAndAgreeInBytesAndText) {
    // The counts are fixed here so that a type that drops out of a catalogue is noticed; adding a
    // type means raising them.
    ASSERT_EQ(api.size(), 52u);
    ASSERT_EQ(backend.size(), 71u);
    std::map<uint16_t, Subject> twins;
    for (const Subject& type : backend) {
        twins.emplace(type.id, type);
    }
    for (const Subject& type : api) {
        SCOPED_TRACE(type.name);
        // at() throws if an API type has no backend type with its identifier. The reverse is not
        // asked: 71 against 52 leaves 19 without a twin.
        const Subject& twin = twins.at(type.id);
        for (const auto& [from, to] : {std::pair(type, twin), std::pair(twin, type)}) {
            const void* original = from.filled();
            void* copy = to.create();
            to.decode(from.encode(original), copy);
            EXPECT_EQ(toHex(to.encode(copy)), toHex(from.encode(original)));
            EXPECT_EQ(flatten(to.text(copy)), flatten(from.text(original)));
        }
    }
}

TEST_F(AllTypes, TheFactoryKnowsEachIdentifierAndNoOther) {
    size_t known = 0;
    // Wider than the identifier on purpose of the loop: a uint16_t could never exceed UINT16_MAX,
    // and the loop would not end.
    for (unsigned id = 0; id <= UINT16_MAX; ++id) {
        if (const ShpQXMessage message = QXAPI::MsgFactory::createMessage(static_cast<uint16_t>(id))) {
            EXPECT_EQ(message->getMsgType(), id);
            ++known;
        }
    }
    EXPECT_EQ(known, api.size());
}

TEST_F(AllTypes, TheApiDispatcherRoutesByIdentifier) {
    // The using declaration keeps the inherited overloads of handle visible, which the one
    // declared here would hide.
    struct Handler : QXAPI::MsgHandlerT<ShpQXMessage> {
        using MsgHandlerT::handle;
        void handle(const ShpQXMessage&, const QXAPI::MassQuoteAckMessage& m) override { acks.push_back(&m); }
        void handleDefault(const ShpQXMessage&) override { ++others; }

        std::vector<const QXMessage*> acks;
        size_t others = 0;
    } handler;

    for (const Subject& type : api) {
        const QXMessage* message = newApiMessage(type.id);
        handler.dispatchMessage(owned.back(), message, type.id);
    }
    // An identifier without a type must reach neither function: the counts below leave room for
    // one acknowledgement and 51 others, which the 52 known types already use up.
    handler.dispatchMessage(owned.back(), owned.back().get(), 0xFFFF);
    ASSERT_EQ(handler.acks.size(), 1u);
    EXPECT_EQ(handler.acks[0]->getMsgType(), 0x0209);
    EXPECT_EQ(handler.others, api.size() - 1);
}

TEST_F(AllTypes, TheRegistryDescribesEachBackendTypeAndNoOther) {
    size_t count = 0;
    const int* ids = Quarrix::__protocol->getMessageIndex(count);
    ASSERT_EQ(count, backend.size());
    // The registry must list the types in the order of the catalogue, as the position links both
    // here.
    for (size_t index = 0; index < count; ++index) {
        const Subject& type = backend[index];
        Sorvik::MsgDescriptor* descriptor = Quarrix::__protocol->getDescriptor(type.id);
        EXPECT_EQ(ids[index], type.id);
        EXPECT_EQ(descriptor->index(), static_cast<short>(index));
        EXPECT_EQ(descriptor->protocol(), Quarrix::__protocol);
        EXPECT_STREQ(Quarrix::__protocol->getMessageName(type.id), type.name);

        const void* original = type.filled();
        void* copy = type.create();
        descriptor->copy(copy, original);
        descriptor->checkbounds(copy, copy, block.data() + block.size());
        EXPECT_TRUE(type.equal(copy, original)) << type.name;
    }
    for (unsigned id = 0; id <= UINT16_MAX; ++id) {
        // Each named identifier takes one off, so zero is left only if exactly the listed number
        // have names. One too many would wrap the unsigned count and fail too.
        count -= Quarrix::__protocol->getMessageName(static_cast<uint16_t>(id)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace Testing
