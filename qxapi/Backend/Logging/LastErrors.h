#pragma once

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>

namespace Quarrix {

/// The latest lines of the kind that goes to syslog, for the debug page. Any thread may call any operation.
class LastErrors {
public:
    /// Keeps a copy of `line`, in place of the oldest once there are 64. If memory runs out, it gives all its
    /// lines up and keeps none from then on.
    void add(const char* line);

    /// Writes the lines, newest first, as a <pre> element.
    void toHTML(std::ostream& os) const;

private:
    static constexpr size_t MAX_LINES = 64;

    mutable std::mutex _mutex;  // guards the two members below; innermost
    std::deque<std::string> _lines;
    bool _enabled = true;
};

}  // namespace Quarrix
