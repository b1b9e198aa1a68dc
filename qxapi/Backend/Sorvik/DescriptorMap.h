#pragma once

#include <cstddef>
#include <memory>

#include "qxapi/Backend/Sorvik/MsgDescriptor.h"
#include "qxapi/Backend/Sorvik/Record.h"

namespace Sorvik {

template <class Catalogue>
class DescriptorMap;

/// Owns one descriptor for each message type of a protocol, and finds it by identifier.
/// It never changes after construction, so any number of threads may search it.
template <class... Messages>
class DescriptorMap<TypeList<Messages...>> {
public:
    /// The identifiers, by INDEX.
    static constexpr int IDS[sizeof...(Messages)] = {Messages::ID...};

    explicit DescriptorMap(MsgProtocol* protocol) {
        static_assert(((IDS[Messages::INDEX] == Messages::ID) && ...),
                      "an INDEX is not its message's position");
        static_assert(((occurrences(Messages::ID) == 1) && ...), "two messages share an identifier");
        (add<Messages>(protocol), ...);
    }

    /// @return null if no type has this identifier.
    MsgDescriptor* find(MsgType_t id) const { return _slots[slotFor(id)].descriptor.get(); }

private:
    // Open addressing, in a table sparse enough that the first probe nearly always decides.
    static constexpr unsigned SLOT_BITS = 9;
    static constexpr size_t SLOTS = size_t{1} << SLOT_BITS;
    static_assert(2 * sizeof...(Messages) <= SLOTS);

    struct Slot {
        std::unique_ptr<MsgDescriptor> descriptor;
        MsgType_t id = 0;
    };

    static constexpr int occurrences(int id) { return ((Messages::ID == id ? 1 : 0) + ...); }

    /// The slot that holds `id`, or the empty one where it would go.
    size_t slotFor(MsgType_t id) const {
        size_t slot = id * 0x9E3779B1u >> (32 - SLOT_BITS);
        while (_slots[slot].descriptor && _slots[slot].id != id) {
            slot = (slot + 1) % SLOTS;
        }
        return slot;
    }

    template <class T>
    void add(MsgProtocol* protocol) {
        Slot& slot = _slots[slotFor(T::ID)];
        slot.descriptor.reset(new MsgDescriptorT<T>(Members<T>::NAME, protocol));
        slot.id = T::ID;
    }

    Slot _slots[SLOTS];
};

}  // namespace Sorvik
