/*
 * Keeps recent lines in a deque, newest at the front, behind one mutex. add() puts a line in at
 * the front and, when full, drops one from the back; toHTML() walks a copy from the front.
 */
#include "qxapi/Backend/Logging/LastErrors.h"

#include <new>
#include <ostream>
#include <utility>

namespace Quarrix {

void LastErrors::add(const char* line) {
    const std::lock_guard lock(_mutex);
    if (!_enabled) {
        return;
    }
    try {
        // Takes over the memory of the line that is dropped, so that a full list need not allocate
        // when the new text fits.
        std::string storage;
        if (_lines.size() == MAX_LINES) {
            storage = std::move(_lines.back());
            _lines.pop_back();
        }
        _lines.push_front(std::move(storage.assign(line)));
    } catch (const std::bad_alloc&) {
        _enabled = false;
        _lines.clear();
    }
}

void LastErrors::toHTML(std::ostream& os) const {
    // A copy, so that a slow stream does not hold the writer thread up.
    std::unique_lock lock(_mutex);
    const std::deque<std::string> lines = _lines;
    lock.unlock();

    os << "<pre>\n";
    for (const std::string& line : lines) {
        for (const char c : line) {
            switch (c) {
            case '<': os << "&lt;"; break;
            case '>': os << "&gt;"; break;
            default: os << c;
            }
        }
    }
    os << "</pre>\n";
}

}  // namespace Quarrix
