/*
 * Checks how paths are climbed by a number of levels, and how links and missing files are
 * resolved.
 */
#include "qxapi/Backend/Common/PathUtils.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "tests/support/TemporaryDirectory.h"

namespace Quarrix {
namespace {

TEST(PathUtils, ClimbsToParents) {
    // Four levels lead to the root and nothing lies above it, so 9 gives an empty path. Zero and
    // negative counts change nothing.
    const std::pair<int, const char*> cases[] = {
        {2, "/a/b"}, {0, "/a/b/c/d"}, {-1, "/a/b/c/d"}, {4, "/"}, {9, ""}};
    for (const auto& [levels, expected] : cases) {
        EXPECT_EQ(path_to_string(parent_path("/a/b/c/d", levels), true), expected);
    }
}

TEST(PathUtils, ResolvesWhatExistsAndMakesTheRestAbsolute) {
    const Testing::TemporaryDirectory directory;
    const std::string target = directory.write("target", "");
    // The target is relative, so it counts from the link's own directory.
    boost::filesystem::create_symlink("target", directory.path("link"));

    EXPECT_EQ(resolve_file(directory.path("./link")).native(), target);
    EXPECT_EQ(resolve_dir(directory.path(".")).native(), directory.path());
    EXPECT_EQ(resolve_file("no/such"), boost::filesystem::current_path() / "no/such");
}

}  // namespace
}  // namespace Quarrix
