/*
 * Checks that calls are counted by the address of the location text, and that a record stays where
 * it is while others are added. The tracker's records are shared by the whole process, so the
 * fixture drops them after each test.
 */
#include "qxapi/Backend/Common/CallSites.h"

#include <gmock/gmock.h>

#include "tests/support/TableRows.h"

namespace Quarrix {
namespace {

using testing::ElementsAre;
using Testing::tableRows;

class CallSiteTrackerTest : public testing::Test {
    void TearDown() override { CallSiteTracker::finalize(); }
};

TEST(CallSite, NamesThePlaceOfTheMacro) {
    const auto locationOf = [](DECL_CALLSITE site) { return site.location; };
    // Keep this on one line: __LINE__ has to match the line where CALLSITE stands.
    EXPECT_EQ(locationOf(CALLSITE), __FILE__ ":" + std::to_string(__LINE__));
}

TEST_F(CallSiteTrackerTest, CountsByAddress) {
    const char first[] = "a.cpp:1";
    const char twin[] = "a.cpp:1";
    EXPECT_EQ(CallSiteTracker::registerSite(first).calls, 1);
    EXPECT_EQ(CallSiteTracker::registerSite(twin).calls, 1);
    EXPECT_EQ(CallSiteTracker::registerSite(first).calls, 2);
    EXPECT_THAT(tableRows(CallSiteTracker::dump),
                ElementsAre(ElementsAre("location", "count"), ElementsAre("a.cpp:1", "1"),
                            ElementsAre("a.cpp:1", "2")));
}

TEST_F(CallSiteTrackerTest, KeepsItsRecordsInPlaceAsItGrows) {
    // Sized at once, because growing the vector could move the strings, and with them the
    // addresses that identify the sites.
    std::vector<std::string> locations(1000);
    std::vector<const CallSite*> records;
    for (std::string& location : locations) {
        location = "a.cpp:" + std::to_string(records.size());
        records.push_back(&CallSiteTracker::registerSite(location.c_str()));
    }
    for (size_t i = 0; i < locations.size(); ++i) {
        ASSERT_EQ(&CallSiteTracker::registerSite(locations[i].c_str()), records[i]);
        ASSERT_EQ(records[i]->calls, 2);
    }
    EXPECT_EQ(tableRows(CallSiteTracker::dump).size(), 1 + locations.size());
}

}  // namespace
}  // namespace Quarrix
