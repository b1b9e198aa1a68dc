/*
 * Checks the build's version data and the command line that programs share, through the text they
 * print and the codes they exit with. parse builds an argument vector and a small set of host
 * options, hands both to parseCmdline and returns the parsed values. Paths that end the process
 * run as death tests, in a child whose exit code and standard error are matched. The short
 * protocol names passed in come back in the expected text, and a null one leaves its line out.
 */
#include "qxapi/Backend/Version/QXVersion.h"

#include <iostream>
#include <sstream>
#include <vector>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>
#include <gmock/gmock.h>

namespace Quarrix {
namespace {

namespace po = boost::program_options;
using testing::AllOf;
using testing::ContainsRegex;
using testing::ExitedWithCode;
using testing::HasSubstr;
using testing::MatchesRegex;

po::variables_map parse(std::vector<const char*> words) {
    po::options_description desc("Options");
    desc.add_options()("port", po::value<int>(), "Where to listen.")("args",
                                                                     po::value<std::vector<std::string>>());
    // The program name has to come first, as in a real argument vector. It is not an argument
    // itself: the test below finds just "a" and "b" in args.
    words.insert(words.begin(), "/opt/bin/trader");
    po::variables_map vm;
    parseCmdline(static_cast<int>(words.size()), const_cast<char**>(words.data()), desc, vm, "aa", nullptr,
                 "cc");
    return vm;
}

/// A death test sees only standard error, so this swaps it with standard output.
void parseShowingOutput(const std::vector<const char*>& words) {
    // The inner call points standard output at the error buffer and returns its old one, which the
    // outer call gives to standard error. Nothing swaps them back, since the death test's child
    // exits.
    std::cerr.rdbuf(std::cout.rdbuf(std::cerr.rdbuf()));
    parse(words);
}

TEST(Version, IsFilledInByTheBuild) {
    EXPECT_EQ(getVersionString(), "3.14.0");
    EXPECT_STREQ(Version::MESSAGING_VERSION, "3.14.0");
    EXPECT_THAT(Version::REVISION, MatchesRegex("[0-9a-f]{40,}|unknown"));
    EXPECT_THAT(Version::COMMITDATE, MatchesRegex("[0-9-]{10}T.*|unknown"));
    EXPECT_THAT(Version::DATE, MatchesRegex("[0-9-]{10}"));
}

TEST(Version, LinksToTheBuildServiceInHtml) {
    std::ostringstream os;
    // The second and fourth arguments are null, so of the three protocol lines just ProtocolAPI
    // appears.
    dumpSignature("trader", nullptr, "bb", nullptr, os, true);
    EXPECT_THAT(os.str(),
                MatchesRegex("Program: trader\n<a href=\"[^\"]+\">Label: [^<]*</a>\n(<a href=[^\n]+</a>\n){2}"
                             "Version: .*\nBuild Platform: [^\n]+\nProtocolAPI: bb\n"));
}

TEST(CommandLine, ReturnsTheHostsOptions) {
    const po::variables_map vm = parse({"a", "--port", "7", "b"});
    EXPECT_EQ(vm["port"].as<int>(), 7);
    EXPECT_THAT(vm["args"].as<std::vector<std::string>>(), testing::ElementsAre("a", "b"));
}

TEST(CommandLineDeathTest, AnswersHelpBeforeTheHiddenSignature) {
    // Both options are given, with the signature first, and help still wins. The help text must
    // not mention the signature option either.
    EXPECT_EXIT(
        parseShowingOutput({"--signature", "-h"}), ExitedWithCode(0),
        AllOf(ContainsRegex("^Kestrine version: 3.14.0\n[^\n]+\n\nOptions:\n"), HasSubstr("Where to listen."),
              HasSubstr("Print the version and usage help."), testing::Not(HasSubstr("signature"))));
}

TEST(CommandLineDeathTest, PrintsTheSignature) {
    EXPECT_EXIT(parseShowingOutput({"--signature"}), ExitedWithCode(0),
                "^Program: trader\nLabel: .*\nVersion: 3.14.0\nMsg Version: 3.14.0\nBuild Key: .*\nBuild: "
                ".+\nArch: .+\n"
                "Host: .+\nUser: .+\nCompiler: .+\nCPPFLAGS: .*\nBuild Platform: .+\nProtocol: "
                "aa\nProtocolStorage: cc\n$");
}

TEST(CommandLineDeathTest, RefusesABadCommandLine) {
    // Errors go to standard error already, so plain parse is enough here.
    EXPECT_EXIT(parse({"--bogus"}), ExitedWithCode(1), "^Error: .*bogus.*\n$");
    EXPECT_EXIT(parse({"--port", "many"}), ExitedWithCode(1), "^Error: .*port");
}

}  // namespace
}  // namespace Quarrix
