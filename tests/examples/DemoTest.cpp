#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "loopback/StandIn.h"
#include "qxapi/client/QXInit.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Loopback::StandIn;
using testing::ContainsRegex;
using testing::HasSubstr;

// Matches two amount-and-price pairs up to the line break, so a row with only one side filled does
// not count.
constexpr const char* A_ROW_OF_THE_BOOK = " [0-9]+ @ +1\\.[0-9]{5} +[0-9]+ @ +1\\.[0-9]{5}\n";

class DemoTest : public testing::Test {
protected:
    DemoTest() {
        QXAPI::QXInit::initialize();
        gateway.emplace("trader", "s3cret");
        atGateway = "--host 127.0.0.1 --port " + std::to_string(gateway->port());
    }

    ~DemoTest() override {
        gateway.reset();
        QXAPI::QXInit::finalize();
    }

    /// @return the demo's exit status. What it wrote is left in `output`.
    int run(const std::string& environment, const std::string& arguments) {
        // An inherited password is dropped first, so only a case that sets one in `environment`
        // has it. TMPDIR=. keeps the logs in the test's directory and gives the fixed path
        // ./qxapi-demo that a test looks for.
        const std::string command = "cd '" + directory.path() + "' && env -u QXAPI_PASSWORD TMPDIR=. " +
                                    environment + " '" DEMO "' " + arguments + " >output 2>&1";
        const int status = std::system(command.c_str());
        output = directory.read("output");
        // WEXITSTATUS gives 0 to 255, so -1 cannot be mistaken for a status that was returned.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Testing::TemporaryDirectory directory;
    std::optional<StandIn> gateway;
    std::string atGateway;
    std::string output;
};

TEST_F(DemoTest, TradesAndReconnectsAgainstItsOwnStandIn) {
    ASSERT_EQ(run("", ""), 0) << output;
    EXPECT_THAT(output, ContainsRegex(std::string("Feed SPOT: EUR/USD.*") + A_ROW_OF_THE_BOOK +
                                      ".*take-1 filled: 1000000 @ 1\\.085"
                                      ".*rest-1 canceled: CANCEL_REQUESTED"
                                      ".*Logged in again.*" +
                                      A_ROW_OF_THE_BOOK + "Logged out\nThe logs are in \\./qxapi-demo"));
}

TEST_F(DemoTest, OnlyWatchesAGatewayThatItIsGiven) {
    ASSERT_EQ(run("QXAPI_PASSWORD=s3cret", atGateway + " --user trader --market GBP/USD"), 0) << output;
    EXPECT_THAT(output, ContainsRegex(std::string("GBP/USD +bids.*") + A_ROW_OF_THE_BOOK + "Logged out"));

    // The stand-in serves one client at a time: by the next verdict, it has read all that the first one sent.
    run("QXAPI_PASSWORD=wrong", atGateway + " --user trader");
    EXPECT_EQ(gateway->requestsBeyondMarketData(), 0);
}

TEST_F(DemoTest, FailsWithTheReason) {
    const struct {
        std::string environment, arguments, reason;
    } cases[] = {
        {"QXAPI_PASSWORD=wrong", atGateway + " --user trader", "INVALID_PASSWORD"},
        {"QXAPI_PASSWORD=s3cret", "--host 127.0.0.1 --port 0 --user trader", "SOCKERR_CONNECT"},
        {"QXAPI_PASSWORD=s3cret", atGateway, "needs --host, --port, --user"},
        {"", atGateway + " --user trader", "QXAPI_PASSWORD"},
        {"", "--market USD/CHF", "INVALID_TRADING_FEED"},  // with the event loop running
    };
    for (const auto& [environment, arguments, reason] : cases) {
        EXPECT_EQ(run(environment, arguments), 1) << arguments;
        EXPECT_THAT(output, HasSubstr(reason));
    }
}

}  // namespace
