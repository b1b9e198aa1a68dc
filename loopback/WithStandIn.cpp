// Usage: with_stand_in PROGRAM [ARGUMENT...]
// Runs a program against a stand-in gateway, and ends with its status. The program gets the host, the port
// and the user as three more arguments, and the password in QXAPI_PASSWORD.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "loopback/StandIn.h"
#include "qxapi/client/QXInit.h"

namespace {

constexpr const char* USER = "guest";
constexpr const char* PASSWORD = "loopback";

int runAgainstStandIn(std::vector<const char*> command) {
    const Loopback::StandIn gateway(USER, PASSWORD);
    const std::string port = std::to_string(gateway.port());
    command.insert(command.end(), {Loopback::StandIn::HOST, port.c_str(), USER, nullptr});

    pid_t child = 0;
    if (const int error = ::posix_spawnp(&child, command[0], nullptr, nullptr,
                                         const_cast<char**>(command.data()), environ)) {
        std::cerr << command[0] << ": " << std::strerror(error) << '\n';
        return EXIT_FAILURE;
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: with_stand_in PROGRAM [ARGUMENT...]\n";
        return EXIT_FAILURE;
    }
    ::setenv("QXAPI_PASSWORD", PASSWORD, 1);
    QXAPI::QXInit::initialize();
    const int status = runAgainstStandIn({argv + 1, argv + argc});
    QXAPI::QXInit::finalize();
    return status;
}
