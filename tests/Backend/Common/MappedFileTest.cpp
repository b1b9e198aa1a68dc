/*
 * Checks a MappedFile against the file on disk: how it is created, mapped and resized, and what
 * remains after a failure. Constructor and methods leave their errors for getLastError(), which
 * hands each out once; lastError() wraps it and gives "none" if nothing waits. The fixture is
 * built anew for each test, and its directory with it.
 */
#include "qxapi/Backend/Common/MappedFile.h"

#include <gtest/gtest.h>

#include "tests/support/TemporaryDirectory.h"

namespace Quarrix {
namespace {

std::string lastError(MappedFile& file) {
    std::string text = "none";
    const bool waiting = file.getLastError(text);
    // The text changes only when an error is handed out, so it has to agree with the return value.
    EXPECT_EQ(waiting, text != "none");
    return text;
}

class MappedFileTest : public testing::Test {
protected:
    Testing::TemporaryDirectory directory;
};

TEST_F(MappedFileTest, CreatesAMissingOrEmptyFile) {
    directory.write("empty", "");
    for (const char* name : {"missing", "empty"}) {
        MappedFile file(directory.path(name), 4096, false, false, false);
        ASSERT_EQ(lastError(file), "none");
        EXPECT_TRUE(file.createdFile());
        file.data()[0] = 'x';
        EXPECT_TRUE(file.persist());
        // The file has its full size at once: the byte written here and 4095 zeros.
        EXPECT_EQ(directory.read(name), 'x' + std::string(4095, '\0'));
    }
}

TEST_F(MappedFileTest, MapsAllOfALongerFileAndKeepsPrivateChangesOut) {
    // The size of 2 does not cut a longer file: all six bytes are mapped. With these flags a
    // change stays in memory.
    MappedFile file(directory.write("f", "abcdef"), 2, true, true, true);
    ASSERT_EQ(lastError(file), "none");
    EXPECT_FALSE(file.createdFile());
    file.data()[0] = 'X';
    EXPECT_EQ(std::string(file.data(), file.getSize()), "Xbcdef");
    EXPECT_EQ(directory.read("f"), "abcdef");
}

TEST_F(MappedFileTest, ReportsWhyItHasNoMapping) {
    const std::string empty = directory.write("empty", "");
    const std::string small = directory.write("small", "abc");
    const std::string missing = directory.path("no/such");
    const std::string fresh = directory.path("fresh");
    // Each case stops at another step, which its message names. /dev/full, for one, can be opened
    // but refuses every write, and a mapping of 0 bytes is refused by mmap().
    const std::tuple<std::string, size_t, bool, std::string> cases[] = {
        {missing, 4096, true, "File " + missing + " is missing. Exiting.\n"},
        {empty, 4096, true, "File " + empty + " was empty. Exiting.\n"},
        {small, 4096, false, "File " + small + " is present and has smaller size than 4096\n"},
        {missing, 4096, false, "File " + missing + " could not be open for reading/writing.\n"},
        {fresh, 0, false, "Error calling lseek() to stretch the file '" + fresh + "'.\n"},
        {"/dev/full", 4096, false, "Error writing last byte of the file '/dev/full'.\n"},
        {empty, 0, false, "Error mapping the file '" + empty + "'.\n"}};
    for (const auto& [path, size, mustExist, error] : cases) {
        MappedFile file(path, size, false, false, mustExist);
        EXPECT_EQ(file.data(), nullptr);
        EXPECT_EQ(lastError(file), error);
        EXPECT_EQ(lastError(file), "none");

        // An object without a mapping can still be called: both methods fail and say why.
        EXPECT_FALSE(file.persist());
        EXPECT_EQ(lastError(file), "Error syncing file '" + path + "'.\n");
        EXPECT_FALSE(file.resize(1));
        EXPECT_EQ(lastError(file), "Error resizing memory mapped file '" + path + "'.\n");
    }
    // The failed attempts must not have stretched or cut the files that were there.
    EXPECT_EQ(directory.read("small"), "abc");
    EXPECT_EQ(directory.read("empty"), "");
}

TEST_F(MappedFileTest, GrowsAndShrinksWithTheFile) {
    MappedFile file(directory.write("f", "abc"), 3, false, false, true);
    ASSERT_TRUE(file.resize(100'000));
    // The last byte of the new size, far behind the first page, shows that the whole range is
    // backed by the file.
    file.data()[99'999] = 'z';
    EXPECT_EQ(directory.read("f"), "abc" + std::string(99'996, '\0') + 'z');

    ASSERT_TRUE(file.resize(2));
    EXPECT_EQ(std::string(file.data(), file.getSize()), "ab");
    EXPECT_EQ(directory.read("f"), "ab");
}

TEST_F(MappedFileTest, LosesNothingWhenItCannotRemap) {
    MappedFile file(directory.write("f", "abc"), 3, false, false, true);
    // Nothing can be mapped at size 0. If the file were cut before that is noticed, its data would
    // be gone, so both the file and the old mapping are checked.
    EXPECT_FALSE(file.resize(0));
    EXPECT_EQ(lastError(file),
              "Error mappinged the resized memory mapped file '" + file.getFilename() + "'.\n");
    ASSERT_EQ(directory.read("f"), "abc");
    EXPECT_EQ(std::string(file.data(), file.getSize()), "abc");
}

}  // namespace
}  // namespace Quarrix
