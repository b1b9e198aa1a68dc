/*
 * Sets up what the client tests share: the started library, a client aimed at the scripted
 * gateway, and the client's loop on a second thread. A test logs in first, then either starts a
 * run and takes callbacks from the handler or processes events on its own thread. Waits for the
 * run, for callbacks and for readable descriptors are bounded by PATIENCE, so a missing event
 * fails the test instead of hanging it.
 */
#include "tests/client/Session.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/client/QXInit.h"
#include "tests/support/Flatten.h"

namespace QXAPI {

Session::Session() {
    QXInit::initialize();
    aimAt(Gateway::HOST, gateway.port());
}

Session::~Session() {
    // The run uses the client and the handler, so it has to end before either goes. The client in
    // turn goes before the library is shut down.
    if (running.valid()) {
        client->stop();
        running.wait();
    }
    client->close();
    client.reset();
    QXInit::finalize();
}

void Session::aimAt(const std::string& host, int port) {
    client = std::make_unique<QXClient>("trader", "s3cret", host.c_str(), port);
}

void Session::usePipes() {
    int up[2];
    int down[2];
    QX_ASSERT(::pipe(up) == 0 && ::pipe(down) == 0);
    // The gateway reads from up and writes to down, and the client has the other ends. With up as
    // 4 and 5 and down as 6 and 7, the client's host is "pipes:6,5".
    gateway.adopt(up[0], down[1]);
    aimAt("pipes:" + std::to_string(down[0]) + "," + std::to_string(up[1]), 0);
    _onPipes = true;
}

Result Session::connectWhile(const std::function<void()>& script) {
    // Log-in needs both sides at once, so the script gets its own thread. get() below passes on
    // what it throws.
    std::future<void> played = std::async(std::launch::async, script);
    const Result result = client->connect();
    played.get();
    return result;
}

void Session::logIn() {
    const auto overPipes = [this] {
        gateway.readLogin();
        gateway.answerLogin(SessionID{5}, {makeFeed(FEED, {MARKET})});
    };
    ASSERT_EQ(connectWhile([&] { _onPipes ? overPipes() : acceptLogin(); }), APIResult::OK);
}

void Session::startRun() {
    running = std::async(std::launch::async, [this] { return client->run(&handler); });
    ASSERT_EQ(handler.next(), "onStart");
}

Result Session::endOfRun() {
    if (running.wait_for(Gateway::PATIENCE) != std::future_status::ready) {
        throw std::runtime_error("the run has not ended");
    }
    // get() uses up the future, so the destructor does not stop this run again.
    return running.get();
}

void Session::loseConnectionAndLogInAgain(SessionID session) {
    acceptLogin(session);
    ASSERT_EQ(handler.next(), "onDisconnect");
    ASSERT_EQ(handler.next(), "onConnect");
}

Result Session::processNextEvents() {
    // poll() skips an entry whose descriptor is still -1.
    pollfd watched[] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
    client->get(watched[0].fd, watched[1].fd);
    if (::poll(watched, 2, static_cast<int>(Gateway::PATIENCE.count())) <= 0) {
        throw std::runtime_error("neither descriptor is readable");
    }
    return client->processEvents(&handler);
}

void Session::sendAndSettle(const QXMessage& message) {
    gateway.send(message);
    // Messages are handled in order, so this one's callback shows that the first is done. A
    // callback of the first would come before it and fail the check.
    gateway.send(ReplayDoneMessage());
    ASSERT_EQ(handler.next(), "onReplayDone");
}

OrderResult Session::submit(const std::string& clOrdID) {
    return client->submitOrder(clOrdID.c_str(), FEED, MARKET, Side::BID, "1000000", "1.25", OrderType::LIMIT,
                               TimeInForce::GTC);
}

void Session::startLog() {
    ASSERT_EQ(QXClient::setlog(logDirectory.emplace().path().c_str(), true), APIResult::OK);
}

std::string Session::logText() {
    // Shutting down completes the log before it is read. The library is started again because the
    // destructor shuts it down once more.
    QXInit::finalize();
    QXInit::initialize();
    return logDirectory->read(logDirectory->list(".txt").at(0));
}

Result Session::sendBulk() {
    return client->cancelAll(FEED, std::string(30'000, 'x').c_str());
}

std::string Session::textOf(const QXMessage& message) {
    std::ostringstream text;
    text << message;
    return Testing::flatten(text.str());
}

size_t Session::openDescriptors() {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir("/proc/self/fd"), ::closedir);
    size_t count = 0;
    // Also counts the entries "." and ".." and the descriptor of this directory, so only
    // differences between two counts mean something.
    while (::readdir(directory.get()) != nullptr) {
        ++count;
    }
    return count;
}

}  // namespace QXAPI
