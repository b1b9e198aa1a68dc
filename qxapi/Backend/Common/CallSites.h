#pragma once

namespace Quarrix {

class TableFormatter;

/// A place in the source, as "file:line".
struct CallSite {
    /// `location_` is not copied, and is normally a literal.
    constexpr explicit CallSite(const char* location_) : location(location_) {}

    const char* location;
    int calls = 0;
};

/// Counts how often each place has registered. Any thread may call any operation at any time.
class CallSiteTracker {
public:
    CallSiteTracker() = delete;

    /// There is nothing to set up: the tracker is always ready.
    static void initialize();

    /// Forgets every place. The references from registerSite() end with it.
    static void finalize();

    /// Counts a call from `location`, which must stay valid until finalize(). Places are told apart by the
    /// address of their text. The count in the result changes as other threads register the same place.
    static const CallSite& registerSite(const char* location);

    /// Fills `fmtr` with the places and their counts, unsorted.
    static void dump(TableFormatter& fmtr);
};

}  // namespace Quarrix

#define XSTRINGIFY(x) #x
#define STRINGIFY(x) XSTRINGIFY(x)

/// The place where it stands, as the argument for a parameter of the type DECL_CALLSITE.
#define CALLSITE ::Quarrix::CallSite(__FILE__ ":" STRINGIFY(__LINE__))
#define DECL_CALLSITE const ::Quarrix::CallSite&
