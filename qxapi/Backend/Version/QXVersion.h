#pragma once

#include <iosfwd>
#include <string>

namespace boost::program_options {
class options_description;
class variables_map;
}  // namespace boost::program_options

namespace Quarrix {

/// The identity of the library that is loaded, as its build recorded it. What the build could not find out is
/// "unknown".
namespace Version {

extern const int VERSION_MAJOR;
extern const int VERSION_MINOR;
extern const int VERSION_MICRO;

extern const char* const BUILD;         ///< the build type
extern const char* const BUILD_NUMBER;  ///< its sequence number on the build service
extern const char* const ARCH;
extern const char* const REVISION;
extern const char* const COMMITDATE;
extern const char* const BRANCH;
extern const char* const DATE;  ///< the day of the build, in UTC
extern const char* const HOST;
extern const char* const USER;
extern const char* const COMPILER;
extern const char* const DEFINES;
extern const char* const CPPFLAGS;
extern const char* const DISTRIBUTION;  ///< the system that it was built on
extern const char* const DISTRIBUTION_VERSION;
extern const char* const VERBOSE_PLATFORM;
extern const char* const LABEL;
extern const char* const BUILD_KEY;
extern const char* const BUILD_SHORTKEY;
extern const char* const BUILD_SERVICE;  ///< the address that the HTML signature links to
extern const char* const MESSAGING_VERSION;

}  // namespace Version

/// "major.minor.micro".
std::string getVersionString();

/// Writes the identity of the program and of the library's build, one item to a line.
/// @param protoSig, protoSigAPI, protoSigStorage identify the host's schemas; one that is null gets no line.
/// @param asHtml puts links to the build service in the place of the label.
void dumpSignature(const char* progname, const char* protoSig, const char* protoSigAPI,
                   const char* protoSigStorage, std::ostream& oss, bool asHtml);

/// Parses a host program's command line into `vm`. Positional arguments go to the option "args", which `desc`
/// must declare if there may be any.
///
/// It adds --help to `desc` and accepts a hidden --signature. It answers either on standard output and ends
/// the process with status 0; a bad command line ends it with a line on standard error and status 1.
void parseCmdline(int argc, char** argv, boost::program_options::options_description& desc,
                  boost::program_options::variables_map& vm, const char* protoSig, const char* protoSigAPI,
                  const char* protoSigStorage);

}  // namespace Quarrix
