// A session from log-in to log-out. Without options it trades against a stand-in gateway in this process.
// Given --host, --port and --user, with the password in QXAPI_PASSWORD, it only shows that gateway's prices.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include "examples/Book.h"
#include "examples/Inbox.h"
#include "loopback/StandIn.h"
#include "qxapi/Backend/Version/QXVersion.h"
#include "qxapi/client/QXClient.h"
#include "qxapi/client/QXInit.h"

namespace {

using namespace Example;
using namespace QXAPI;
namespace po = boost::program_options;

void check(APIResult::Type result, const char* step) {
    if (result != APIResult::OK) {
        throw failure(step, " failed: ", result);
    }
}

/// The steps run on the main thread, and the event loop on another.
class Demo {
public:
    Demo(const std::string& host, int port, const std::string& user, const char* password)
        : _client(user.c_str(), password, host.c_str(), port) {
        // Without the second argument, even sticky subscriptions would be lost with the connection.
        _client.setStickySubscriptions(true, /*clearSubscriptionsOnStop=*/false);
        check(_client.connect(), "log-in");
        std::cout << "Logged in to " << host << ':' << port << " as " << user << '\n';
    }

    /// The client's own destructor does none of this.
    ~Demo() {
        if (_loop.joinable()) {
            _client.stop();
            _client.join();
            _loop.join();
        }
        if (_client.close() == APIResult::OK) {
            std::cout << "Logged out\n";
        }
    }

    void showPrices(const std::string& marketName) {
        listFeedsAndFind(marketName);
        _loop = std::thread([this] {
            const APIResult::Type result = _client.run(&_inbox);
            _inbox.post(failure("the session has ended: ", result));
        });
        _inbox.await<Started>("the event loop");  // until then, stop() would find nothing to stop

        check(_client.subscribeMD(_market.feedID, _market.marketID), "subscribing");
        std::cout << "Subscribed to " << _market.name << '\n';
        for (int i = 0; i < 3; ++i) {
            showNextBook();
        }
    }

    void trade() {
        check(_client.subscribeOF(_market.feedID), "subscribing to the order flow");
        const QXFloat margin = _market.minIncrement * 50;

        buy("take-1", _book.offers.begin()->first + margin, TimeInForce::IOC);
        const auto fill = _inbox.await<TradeCapture>("the fill");
        _inbox.await<OrderDone>("the order's end");
        std::cout << "  " << fill.clOrdID << " filled: " << text(fill.amount, 0) << " @ "
                  << text(fill.price, 5) << '\n';

        buy("rest-1", _book.bids.begin()->first - margin, TimeInForce::GTC);
        check(_client.cancelOrder("cancel-1", "rest-1"), "cancelling");
        const auto canceled = _inbox.await<OrderCanceled>("the cancellation");
        std::cout << "  " << canceled.clOrdID << " canceled: " << canceled.reason << '\n';
    }

    void surviveDisconnect() {
        std::cout << "Asking the gateway to drop the connection\n";
        _client.test(APITest::FORCE_REMOTE_DISCONNECT);
        _inbox.await<Reconnected>("the new log-in");
        // The feeds went with the connection, and orders fail with INVALID_FEED until they are back.
        if (!poll([this] { return _client.getFeedByID(_market.feedID) != nullptr; })) {
            throw failure("the feeds have not come back");
        }
        std::cout << "Logged in again; the sticky subscriptions need no new request\n";
        showNextBook();
    }

private:
    /// No callback announces the feeds, so we have to keep asking.
    template <class Condition>
    static bool poll(const Condition& isMet) {
        const auto deadline = Clock::now() + PATIENCE;
        while (!isMet()) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /// Comes before the loop has its thread: a running loop may move the feeds from under their pointers.
    void listFeedsAndFind(const std::string& marketName) {
        int count = 0;
        const APIFeed* feeds = nullptr;
        const APIMarket* market = nullptr;
        poll([&] {
            check(_client.processEvents(&_inbox), "reading the feeds");
            feeds = _client.getFeeds(count);
            for (int i = 0; i < count && market == nullptr; ++i) {
                if ((feeds[i].flags & 1 << FeedFlag::MARKET_DATA) != 0) {
                    market = _client.getMarketByName(feeds[i], marketName.c_str());
                }
            }
            return market != nullptr;
        });
        for (int i = 0; i < count; ++i) {
            std::cout << "Feed " << feeds[i].name << ':';
            for (const APIMarket& listed : feeds[i].marketList) {
                std::cout << ' ' << listed.name;
            }
            std::cout << '\n';
        }
        if (market == nullptr) {
            throw failure("no feed has prices for ", marketName);
        }
        _market = *market;
    }

    void showNextBook() {
        _book = _inbox.await<Book>("prices");
        _book.print(_market.name);
    }

    void buy(const char* clOrdID, const QXFloat& limit, TimeInForce::Type timeInForce) {
        const QXFloat amount = "1000000";
        std::cout << "Order " << clOrdID << ": buy " << text(amount, 0) << " at up to " << text(limit, 5)
                  << ", " << timeInForce << '\n';
        const auto [result, orderID] =
            _client.submitOrder(clOrdID, _market.feedID, _market.marketID, Side::BID, amount, limit,
                                OrderType::LIMIT, timeInForce);
        check(result, "submitting");
        _inbox.await<OrderSubmitted>("the order's acceptance");
        std::cout << "  " << clOrdID << " accepted as order " << orderID << '\n';
    }

    QXClient _client;
    Inbox _inbox;
    std::thread _loop;
    APIMarket _market;
    Book _book;
};

void runDemo(const po::variables_map& options) {
    const auto& market = options["market"].as<std::string>();
    const size_t given = options.count("host") + options.count("port") + options.count("user");
    const char* const password = std::getenv("QXAPI_PASSWORD");
    if (given == 0) {
        const Loopback::StandIn gateway("demo", "loopback");
        Demo demo(Loopback::StandIn::HOST, gateway.port(), "demo", "loopback");
        demo.showPrices(market);
        demo.trade();
        demo.surviveDisconnect();
    } else if (given == 3 && password != nullptr) {
        Demo demo(options["host"].as<std::string>(), options["port"].as<int>(),
                  options["user"].as<std::string>(), password);
        demo.showPrices(market);
    } else {
        throw failure("a gateway needs --host, --port, --user and the environment variable QXAPI_PASSWORD");
    }
}

std::string startLogs() {
    std::string directory = std::filesystem::temp_directory_path() / "qxapi-demo.XXXXXX";
    if (::mkdtemp(directory.data()) == nullptr) {
        throw failure("cannot create ", directory);
    }
    check(QXClient::setlog(directory.c_str(), /*enable=*/true), "starting the logs");
    return directory;
}

}  // namespace

int main(int argc, char** argv) {
    po::options_description description("Options");
    auto option = description.add_options();
    option("host", po::value<std::string>(),
           "A gateway whose prices to show, with the password from QXAPI_PASSWORD. Nothing is traded there.");
    option("port", po::value<int>(), "Its port.");
    option("user", po::value<std::string>(), "The user to log in as.");
    option("market", po::value<std::string>()->default_value("EUR/USD"), "The market's name.");
    po::variables_map options;
    Quarrix::parseCmdline(argc, argv, description, options, nullptr, nullptr, nullptr);

    std::cout << std::unitbuf;  // so that the alarm cuts off nothing
    ::alarm(30);                // connect() can wait for minutes on a host that does not answer
    QXInit::initialize();
    int status = EXIT_SUCCESS;
    std::string logs;
    try {
        logs = startLogs();
        runDemo(options);
    } catch (const std::exception& error) {
        std::cerr << "demo: " << error.what() << '\n';
        status = EXIT_FAILURE;
    }
    QXInit::finalize();
    if (!logs.empty()) {
        std::cout << "The logs are in " << logs << '\n';
    }
    return status;
}
