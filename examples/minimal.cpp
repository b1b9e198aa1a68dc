// Prints the first prices that a gateway sends. Usage: minimal HOST PORT USER, with QXAPI_PASSWORD set.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "qxapi/client/AbstractQXHandler.h"
#include "qxapi/client/QXClient.h"
#include "qxapi/client/QXInit.h"

using namespace QXAPI;

struct Printer : AbstractQXHandler {
    void onMarketData(const MarketView& view, QXClient& client) override {
        for (const MDEntry& entry : view.mdEntryList) {
            std::cout << entry.side << ' ' << entry.amount << " at " << entry.price << '\n';
        }
        client.stop();
    }
};

APIResult::Type show(const char* host, int port, const char* user) {
    QXClient client(user, std::getenv("QXAPI_PASSWORD"), host, port);
    Printer printer;
    APIResult::Type result = client.connect();
    for (int feeds = 0; result == APIResult::OK && feeds == 0; client.getFeeds(feeds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no callback announces the feeds
        result = client.processEvents(&printer);
    }
    if (result == APIResult::OK && (result = client.subscribeAllMD()) == APIResult::OK) {
        result = client.run(&printer);
    }
    client.close();
    return result;
}

int main(int argc, char** argv) {
    QXInit::initialize();
    const auto result = argc == 4 ? show(argv[1], std::atoi(argv[2]), argv[3]) : APIResult::INVALID_PARAMETER;
    std::cout << result << '\n';
    QXInit::finalize();
    return result;
}
