#include "qxapi/Backend/Version/QXVersion.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/parsers.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/program_options/variables_map.hpp>

namespace Quarrix {
namespace {

namespace po = boost::program_options;

void dumpLink(std::ostream& oss, const char* page, const std::string& text) {
    oss << "<a href=\"" << Version::BUILD_SERVICE << '/' << Version::BUILD_KEY << '/' << page << "\">" << text
        << "</a>" << std::endl;
}

void dumpLabel(std::ostream& oss, bool asHtml) {
    const std::string label = std::string("Label: ") + Version::LABEL;
    if (asHtml) {
        dumpLink(oss, "", label);
        dumpLink(oss, "debuginfo", "Debug information");
        dumpLink(oss, "deployments", "Deployments");
    } else {
        oss << label << std::endl;
    }
}

void parseOrExit(int argc, char** argv, const po::options_description& options, po::variables_map& vm) {
    po::positional_options_description positional;
    positional.add("args", -1);
    try {
        po::store(po::command_line_parser(argc, argv).options(options).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error& error) {
        std::cerr << "Error: " << error.what() << std::endl;
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace

std::string getVersionString() {
    return std::to_string(Version::VERSION_MAJOR) + '.' + std::to_string(Version::VERSION_MINOR) + '.' +
           std::to_string(Version::VERSION_MICRO);
}

void dumpSignature(const char* progname, const char* protoSig, const char* protoSigAPI,
                   const char* protoSigStorage, std::ostream& oss, bool asHtml) {
    oss << "Program: " << progname << std::endl;
    dumpLabel(oss, asHtml);

    const std::string version = getVersionString();
    const std::pair<const char*, const char*> items[] = {
        {"Version: ", version.c_str()},
        {"Msg Version: ", version.c_str()},
        {"Build Key: ", Version::BUILD_KEY},
        {"Build: ", Version::BUILD},
        {"Arch: ", Version::ARCH},
        {"Host: ", Version::HOST},
        {"User: ", Version::USER},
        {"Compiler: ", Version::COMPILER},
        {"CPPFLAGS: ", Version::CPPFLAGS},
        {"Build Platform: ", Version::VERBOSE_PLATFORM},
        {"Protocol: ", protoSig},
        {"ProtocolAPI: ", protoSigAPI},
        {"ProtocolStorage: ", protoSigStorage},
    };
    for (const auto& [title, text] : items) {
        if (text != nullptr) {
            oss << title << text << std::endl;
        }
    }
}

void parseCmdline(int argc, char** argv, po::options_description& desc, po::variables_map& vm,
                  const char* protoSig, const char* protoSigAPI, const char* protoSigStorage) {
    desc.add_options()("help,h", "Print the version and usage help.");
    po::options_description withHidden(desc);
    withHidden.add_options()("signature", "Print the build signature.");
    parseOrExit(argc, argv, withHidden, vm);

    if (vm.count("help") != 0) {
        std::cout << "Kestrine version: " << getVersionString() << '\n'
                  << "Built on QXAPI, the client library of the Kestrine gateway.\n\n"
                  << desc << std::endl;
        std::exit(EXIT_SUCCESS);
    }
    if (vm.count("signature") != 0) {
        dumpSignature(::basename(argv[0]), protoSig, protoSigAPI, protoSigStorage, std::cout, false);
        std::exit(EXIT_SUCCESS);
    }
}

}  // namespace Quarrix
