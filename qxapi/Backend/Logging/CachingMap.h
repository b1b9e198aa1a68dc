#pragma once

#include <map>

namespace Quarrix {

/// Remembers, for good, the answers of a slow look-up. One thread at a time may use it.
template <typename K, typename V>
class CachingMap {
public:
    using MapType = std::map<K, V>;

    virtual ~CachingMap() = default;

    const V& get(K key) {
        const auto found = _cache.find(key);
        return (found != _cache.end() ? found : _cache.emplace(key, reallyGet(key)).first)->second;
    }

protected:
    virtual const V& reallyGet(K key) = 0;

private:
    MapType _cache;
};

}  // namespace Quarrix
