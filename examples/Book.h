/*
 * Keeps the price levels of one market up to date from its views and prints them side by side.
 * Both maps are sorted best first, so a level's depth is its place in the map, and print() fetches
 * each row by depth.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "qxapi/generated/api/MarketView.h"

namespace Example {

using namespace QXAPI;

/// The exact number, without the zeros that end it beyond `places`.
inline std::string text(const QXFloat& number, size_t places) {
    std::string digits = number.toString();
    if (QXFloat::isValid(number)) {
        // Finds the last character to keep: "1.08750000" with 5 places becomes "1.08750", and
        // "1000000.00" with 0 becomes "1000000", its bare point dropped. This needs a point in the
        // text and at least `places` digits after it.
        const size_t last = std::max(digits.find_last_not_of('0'), digits.find('.') + places);
        digits.erase(digits[last] == '.' ? last : last + 1);
    }
    return digits;
}

/// The amount at each price level of one market. Other kinds of line, such as trades, are left out.
struct Book {
    std::map<QXFloat, QXFloat, std::greater<>> bids;  ///< best first
    std::map<QXFloat, QXFloat> offers;                ///< best first

    void apply(const MarketView& view) {
        // A snapshot replaces the book; any other view changes the levels it names and leaves the
        // rest.
        if (view.isSnapshot) {
            *this = {};
        }
        for (const MDEntry& entry : view.mdEntryList) {
            if (entry.element == MDElement::LEVEL && entry.side == Side::BID) {
                apply(entry, bids);
            } else if (entry.element == MDElement::LEVEL && entry.side == Side::OFR) {
                apply(entry, offers);
            }
        }
    }

    void print(const std::string& title) const {
        std::cout << "  " << std::left << std::setw(COLUMN / 2) << title << std::right
                  << std::setw(COLUMN / 2) << "bids" << std::setw(COLUMN) << "offers" << '\n';
        for (size_t depth = 0; depth < std::max(bids.size(), offers.size()); ++depth) {
            std::cout << "  " << std::setw(COLUMN) << cell(bids, depth) << std::setw(COLUMN)
                      << cell(offers, depth) << '\n';
        }
    }

private:
    static constexpr int COLUMN = 24;

    template <class Levels>
    static void apply(const MDEntry& entry, Levels& levels) {
        // Deleting a price that is not there does nothing. Every other action sets the amount,
        // whether the level is new or known.
        if (entry.updateAction == MDUpdateAction::DELETE) {
            levels.erase(entry.price);
        } else {
            levels[entry.price] = entry.amount;
        }
    }

    template <class Levels>
    static std::string cell(const Levels& levels, size_t depth) {
        // The shorter side gets blanks, which keeps the columns in line.
        if (depth >= levels.size()) {
            return "";
        }
        // Steps from the best level each time, so printing takes time that grows with the square
        // of the depth.
        const auto& [price, amount] = *std::next(levels.begin(), depth);
        return text(amount, 0) + " @ " + text(price, 5);
    }
};

}  // namespace Example
