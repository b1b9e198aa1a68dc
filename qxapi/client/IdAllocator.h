#pragma once

#include <cstdint>
#include <set>

namespace QXAPI {

/// Numbers the orders of one session, and remembers which are still open. It has no lock.
class IdAllocator {
public:
    using id_type = int64_t;

    /// An identifier is `sessionID` above a counter of `shiftbits` bits (at most 63), which starts at 0 and
    /// wraps silently.
    IdAllocator(id_type sessionID, short shiftbits)
        : _shiftbits(shiftbits > 0 ? shiftbits : short{0}),
          _sessionID(static_cast<id_type>(static_cast<uint64_t>(sessionID) << _shiftbits)),
          _mask(static_cast<id_type>((uint64_t{1} << _shiftbits) - 1)) {}

    id_type allocate() {
        const id_type id = _sessionID | _nextID;
        _allocated.insert(_allocated.end(), id);  // identifiers rise, so the hint spares the search
        _nextID = (_nextID + 1) & _mask;
        return id;
    }

    bool contains(id_type id) const { return _allocated.count(id) != 0; }

    /// An identifier that is not open is no error.
    void remove(id_type id) { _allocated.erase(id); }

private:
    short _shiftbits;
    id_type _sessionID;  // already shifted
    id_type _mask;
    id_type _nextID = 0;
    std::set<id_type> _allocated;
};

}  // namespace QXAPI
