/*
 * Keeps the feeds and markets that the gateway announces, and answers lookups and request checks
 * from them. handle() adds each ConfigMessage to _feeds, with _feedIDMap giving a feed's index
 * there, and to two sorted lists used for ordered output and binary search. These four change
 * together under _cfglock, and clearFeeds() empties them before each connection attempt. Lookups
 * return pointers into the stored vectors, not copies.
 */
#include <algorithm>

#include "qxapi/client/ClientImp.h"

namespace QXAPI {
namespace {

using Result = APIResult::Type;

bool offers(const APIFeed& feed, FeedFlag::Type flag) {
    // The flag is a bit number, not a mask: a flag of value 2 tests the mask 4.
    return (feed.flags & FeedFlags_t{1} << flag) != 0;
}

/// The first item whose member `key` equals `wanted`, or null.
template <class Item, class Key, class Wanted>
const Item* findBy(const std::vector<Item>& items, Key Item::*key, const Wanted& wanted) {
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.*key == wanted; });
    return found != items.end() ? &*found : nullptr;
}

}  // namespace

void ClientImp::handle(const ShpQXMessage&, const ConfigMessage& m) {
    const std::lock_guard lock(_cfglock);
    for (const APIFeed& feed : m.feedsList) {
        // The size is read before the feed is appended, so it is the index the feed will get: the
        // third distinct feed is entered as 2. For a known ID the entry stays as it was.
        const auto [entry, isNew] = _feedIDMap.try_emplace(feed.feedID, _feeds.size());
        if (isNew) {
            _feeds.push_back(feed);
            _sortedFeedIDs.push_back(feed.feedID);
        } else {
            std::vector<APIMarket>& markets = _feeds[entry->second].marketList;
            // Newer markets go in front, and findBy() takes the first match, so a market announced
            // again is found in its latest form.
            markets.insert(markets.begin(), feed.marketList.begin(), feed.marketList.end());
        }
        for (const APIMarket& market : feed.marketList) {
            // Repeated listings are kept here, as they are in marketList, so countListings() can
            // return more than 1.
            _sortedMarkets.emplace_back(feed.feedID, market.marketID);
        }
    }
    // countListings() searches by halves and needs the order restored before the lock is released.
    std::sort(_sortedFeedIDs.begin(), _sortedFeedIDs.end());
    std::sort(_sortedMarkets.begin(), _sortedMarkets.end());
}

void ClientImp::clearFeeds() {
    const std::lock_guard lock(_cfglock);
    _feeds.clear();
    _sortedFeedIDs.clear();
    _feedIDMap.clear();
    _sortedMarkets.clear();
}

// The array belongs to the client and the lock ends with this call, so the pointer holds only
// until the next ConfigMessage or clearFeeds().
const APIFeed* ClientImp::getFeeds(int& n) const {
    const std::lock_guard lock(_cfglock);
    n = static_cast<int>(_feeds.size());
    return _feeds.data();
}

const APIFeed* ClientImp::getFeedByName(const char* name) const {
    const std::lock_guard lock(_cfglock);
    return findBy(_feeds, &APIFeed::name, orEmpty(name));
}

const APIFeed* ClientImp::getFeedByID(FeedID_t id) const {
    const std::lock_guard lock(_cfglock);
    return findFeed(id);
}

const APIMarket* ClientImp::getMarketByName(const APIFeed& feed, const char* name) const {
    const std::lock_guard lock(_cfglock);
    return findBy(feed.marketList, &APIMarket::name, orEmpty(name));
}

const APIMarket* ClientImp::getMarketByID(const APIFeed& feed, MarketID_t marketID) const {
    const std::lock_guard lock(_cfglock);
    return findBy(feed.marketList, &APIMarket::marketID, marketID);
}

/// The caller holds _cfglock.
const APIFeed* ClientImp::findFeed(FeedID_t id) const {
    const auto entry = _feedIDMap.find(id);
    return entry != _feedIDMap.end() ? &_feeds[entry->second] : nullptr;
}

/// How often the feed lists the market. The caller holds _cfglock.
size_t ClientImp::countListings(FeedID_t feedID, MarketID_t marketID) const {
    // With (1,5), (1,5), (2,5) stored, feed 1 and market 5 give a range of two; an unknown pair
    // gives an empty one.
    const auto [first, last] =
        std::equal_range(_sortedMarkets.begin(), _sortedMarkets.end(), std::pair(feedID, marketID));
    return static_cast<size_t>(last - first);
}

Result ClientImp::checkMarket(FeedID_t feedID, MarketID_t marketID) const {
    const std::lock_guard lock(_cfglock);
    if (countListings(feedID, marketID) > 0) {
        return APIResult::OK;
    }
    // Reached only when the pair is not listed, so the feed is looked up merely to choose the
    // error.
    return findFeed(feedID) == nullptr ? APIResult::INVALID_FEED : APIResult::INVALID_MARKET;
}

Result ClientImp::checkSubscription(const Subscription& sub) const {
    const std::lock_guard lock(_cfglock);
    const APIFeed* const feed = findFeed(sub.feedID);
    if (feed == nullptr) {
        return APIResult::INVALID_FEED;
    }
    // Trading subscriptions are decided by the feed alone; their marketID is not looked at.
    if (sub.apiType == APIType::TRADING) {
        return offers(*feed, FeedFlag::TRADING) ? APIResult::OK : APIResult::INVALID_TRADING_FEED;
    }
    if (countListings(sub.feedID, sub.marketID) == 0) {
        return APIResult::INVALID_MARKET;
    }
    return offers(*feed, FeedFlag::MARKET_DATA) ? APIResult::OK : APIResult::INVALID_MARKETDATA_FEED;
}

bool ClientImp::feedHasMarkets(FeedID_t feedID, const std::vector<MarketID_t>& markets) const {
    const std::lock_guard lock(_cfglock);
    size_t listings = 0;
    for (const MarketID_t marketID : markets) {
        listings += countListings(feedID, marketID);
    }
    return listings >= markets.size();
}

std::vector<FeedMarketID> ClientImp::marketsWithData() const {
    const std::lock_guard lock(_cfglock);
    std::vector<FeedMarketID> markets;
    for (const APIFeed& feed : _feeds) {
        if (offers(feed, FeedFlag::MARKET_DATA)) {
            for (const APIMarket& market : feed.marketList) {
                // The market comes first here, the reverse of the (feed, market) pairs in
                // _sortedMarkets.
                markets.push_back({market.marketID, market.feedID});
            }
        }
    }
    return markets;
}

std::vector<FeedID_t> ClientImp::sortedFeedIDs() const {
    const std::lock_guard lock(_cfglock);
    // Returns a copy, which the caller can walk without the lock; IDs ascend and none is repeated,
    // since handle() adds an ID only for a new feed.
    return _sortedFeedIDs;
}

}  // namespace QXAPI
