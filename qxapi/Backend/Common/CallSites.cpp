#include "qxapi/Backend/Common/CallSites.h"

#include <algorithm>
#include <forward_list>
#include <iterator>
#include <mutex>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "qxapi/Backend/Common/Immortal.h"
#include "qxapi/Backend/Common/TableFormatter.h"

namespace Quarrix {
namespace {

/// A hash table of its own, so that the order of the rows in a dump depends neither on where the texts were
/// loaded nor on the standard library. Records never move.
class MapType {
public:
    CallSite& findOrAdd(const char* location) {
        if (_size + 1 > _buckets.size()) {
            grow();
        }
        Chain& chain = _buckets[hash(location) % _buckets.size()];
        for (CallSite& site : chain) {
            if (site.location == location) {
                return site;
            }
        }
        chain.emplace_front(location);
        ++_size;
        return chain.front();
    }

    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Chain& chain : _buckets) {
            std::for_each(chain.begin(), chain.end(), visit);
        }
    }

    void clear() {
        for (Chain& chain : _buckets) {
            chain.clear();
        }
        _size = 0;
    }

private:
    using Chain = std::forward_list<CallSite>;

    static constexpr size_t BUCKET_COUNTS[] = {
        193,      389,       769,       1543,      3079,      6151,       12289,      24593,     49157,
        98317,    196613,    393241,    786433,    1572869,   3145739,    6291469,    12582917,  25165843,
        50331653, 100663319, 201326611, 402653189, 805306457, 1610612741, 3221225473, 4294967291};

    static size_t hash(const char* text) {
        size_t h = 0;
        for (; *text != '\0'; ++text) {
            h = 5 * h + static_cast<size_t>(static_cast<signed char>(*text));
        }
        return h;
    }

    void grow() {
        const size_t* count = std::upper_bound(std::begin(BUCKET_COUNTS), std::end(BUCKET_COUNTS), _size);
        if (count == std::end(BUCKET_COUNTS)) {
            return;
        }
        std::vector<Chain> grown(*count);
        for (Chain& chain : _buckets) {
            while (!chain.empty()) {
                Chain& target = grown[hash(chain.front().location) % grown.size()];
                target.splice_after(target.before_begin(), chain, chain.before_begin());
            }
        }
        _buckets.swap(grown);
    }

    std::vector<Chain> _buckets = std::vector<Chain>(BUCKET_COUNTS[0]);
    size_t _size = 0;
};

struct State {
    boost::mutex mapMutex;  // guards the map below; innermost
    MapType map;
};

State& state() {
    static Immortal<State> instance;
    return *instance;
}

}  // namespace

void CallSiteTracker::initialize() {}

void CallSiteTracker::finalize() {
    const std::lock_guard lock(state().mapMutex);
    state().map.clear();
}

const CallSite& CallSiteTracker::registerSite(const char* location) {
    const std::lock_guard lock(state().mapMutex);
    CallSite& site = state().map.findOrAdd(location);
    site.calls = static_cast<int>(static_cast<unsigned>(site.calls) + 1);  // a busy place may wrap
    return site;
}

void CallSiteTracker::dump(TableFormatter& fmtr) {
    fmtr.setHeader(0, "location");
    fmtr.setHeader(1, "count");

    const std::lock_guard lock(state().mapMutex);
    size_t row = 0;
    state().map.forEach([&](const CallSite& site) {
        fmtr.setCell(row, 0, site.location);
        fmtr.setCell(row++, 1, site.calls);
    });
}

}  // namespace Quarrix
