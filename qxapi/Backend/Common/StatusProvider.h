#pragma once

#include <iosfwd>
#include <string>

namespace Quarrix {

class TableFormatter;

/// A component with status pages for the host program to show. The pages are made on the caller's thread.
///
/// A provider overrides the table form of each page that it offers. An override hides the stream form of the
/// same name, which `using StatusProvider::dumpDebug;` brings back.
class StatusProvider {
public:
    static constexpr int PAGE_STATUS = 1;
    static constexpr int PAGE_DEBUG = 2;

    virtual ~StatusProvider();

    virtual std::string getProviderName() const = 0;

    /// The pages that it offers, as PAGE_ bits.
    virtual int getPageMask() const = 0;

    /// Write the page's table as HTML.
    virtual void dumpStatus(std::ostream& oss);
    virtual void dumpDebug(std::ostream& oss);

    /// Fill in the page's table; unless overridden they leave it empty.
    virtual void dumpStatus(TableFormatter& fmtr);
    virtual void dumpDebug(TableFormatter& fmtr);
};

}  // namespace Quarrix
