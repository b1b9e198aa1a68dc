#include <iomanip>
#include <set>

#include <gmock/gmock.h>

#include "qxapi/Backend/Sorvik/MsgControl.h"
#include "qxapi/client/QXFloat.h"
#include "qxapi/generated/QXProtocol/Members.h"
#include "qxapi/generated/QXProtocol/QXProtocolWriter.h"
#include "tests/generated/Fixture.h"
#include "tests/support/Hex.h"

namespace Quarrix {
namespace {

using namespace Testing;
using namespace std::string_literals;
using Backend = GeneratedTypes;

static_assert(LogMessage::INDEX == 0 && MassQuoteAckMessage::INDEX == 63 && JsonFromClient::INDEX == 70);
static_assert(std::is_copy_constructible_v<DateRollover> && !std::is_copy_constructible_v<TimerMessage>);

struct CatalogueEntry {
    const char* name;
    Sorvik::MsgType_t id;
};

// Stored message logs name their records by these identifiers, and the dispatchers count on the positions.
// clang-format off
constexpr CatalogueEntry CATALOGUE[] = {
    {"LogMessage", 0xD020}, {"StatCounterMessage", 0xD034}, {"ExchangeMessage", 0xD030},
    {"StatTimeoutMessage", 0xD033}, {"TaskInitializationMessage", 0xD031}, {"MDActivityCheckMessage", 0xD035},
    {"CallbackMessage", 0xD032}, {"TimerMessage", 0xD024}, {"SubscriptionTimeoutMessage", 0xD028},
    {"HeartbeatTimerMessage", 0xA030}, {"VersionMessage", 0x0000}, {"ProtocolDefinitionMessage", 0x0001},
    {"PadMessage", 0x0002}, {"RuThereMessage", 0xA013}, {"ImHereMessage", 0xA014}, {"HeartbeatMessage", 0xA015},
    {"ReplayMessage", 0xD040}, {"ReplayDoneMessage", 0xD042}, {"LastSequenceIDMessage", 0xD041},
    {"BatchRegisterMessage", 0xD050}, {"BatchUnregisterMessage", 0xD051}, {"SecurityInfoMessage", 0xD04F},
    {"BatchesCompletedMessage", 0xD052}, {"MktDataMessage", 0xB099}, {"SubmitOrderMessage", 0xF0E9},
    {"CancelOrderMessage", 0xF0EA}, {"CancelAllOrderMessage", 0xF0EB}, {"ModifyOrderMessage", 0xF0EC},
    {"OrderReceivedMessage", 0xF0ED}, {"OrderSubmittedMessage", 0xF0E8}, {"OrderRejectedMessage", 0xF0E7},
    {"OrderCanceledMessage", 0xF0E6}, {"OrderDoneMessage", 0xF0E5}, {"OrderCancelRejectedMessage", 0xF0E4},
    {"TradeCaptureMessage", 0xF0E3}, {"DropCopyMessage", 0xF0E2}, {"EventReportMessage", 0xF0C6},
    {"DateRolloverMessage", 0xF0C7}, {"ClientConnectMessage", 0xFA01}, {"ClientDisconnectMessage", 0xFA02},
    {"ConnectResponseMessage", 0xFA10}, {"InternalClientInfoMessage", 0xFA12}, {"TradeLimitDataMessage", 0xFA13},
    {"RiskResponseMessage", 0xFA16}, {"LockResponseMessage", 0xFA14}, {"LockUserMessage", 0xFA15},
    {"MemBusHeartbeatMessage", 0xFB00}, {"MemBusConnectMessage", 0xFB01}, {"MemBusDisconnectMessage", 0xFB02},
    {"ConfigMessage", 0xFA06}, {"SubscribeMessage", 0xFA03}, {"UnsubscribeMessage", 0xFA04},
    {"UnsubscribeAllMessage", 0xFA05}, {"SubscriptionEventMessage", 0xFA07}, {"SubscriptionTimerMessage", 0xFA08},
    {"InsertLogMessage", 0xFA09}, {"TestMessage", 0xFA11}, {"RequestSnapshotMessage", 0xF203},
    {"RequestMessage", 0xF204}, {"QuoteRequestMessage", 0xF205}, {"RejectQuoteRequestMessage", 0xF206},
    {"CancelQuoteMessage", 0xF207}, {"MassQuoteMessage", 0xF208}, {"MassQuoteAckMessage", 0x0209},
    {"NewOrderMessage", 0xF210}, {"RejectOrderMessage", 0xF211}, {"AcceptOrderMessage", 0xF212},
    {"TradeCaptureAckMessage", 0xF213}, {"OrderTimeoutMessage", 0xF214}, {"JsonFromServer", 0xF215},
    {"JsonFromClient", 0xF216},
};
// clang-format on

template <class... Messages>
constexpr bool isTheCatalogue(Sorvik::TypeList<Messages...>) {
    return sizeof...(Messages) == std::size(CATALOGUE) &&
           ((CATALOGUE[Messages::INDEX].id == Messages::ID) && ...);
}
static_assert(isTheCatalogue(Catalogue{}));

TEST_F(Backend, TheProtocolDescribesItself) {
    size_t size = 0;
    const void* definition = __protocol->getCompressedDefinition(size);
    EXPECT_EQ(std::string(static_cast<const char*>(definition), size), "(Not supported.)");
    EXPECT_EQ(__protocol->getDefinition(), nullptr);
    EXPECT_STREQ(__protocol->getName(), "Quarrix");

    const std::set<std::string> signatures{__protocol->getSignature(), __protocol->getSignatureAPI(),
                                           __protocol->getSignatureStorage()};
    EXPECT_EQ(signatures.size(), 3u);
    EXPECT_THAT(signatures, testing::Each(testing::MatchesRegex("[0-9a-f]{32}")));
}

TEST_F(Backend, TheRegistryCanBeBuiltAgainAndTheEnumerationsOutliveIt) {
    finalize();
    EXPECT_EQ(__protocol, nullptr);
    EXPECT_STREQ(Side::toString(2), "OFR");
    initialize();
    EXPECT_STREQ(__protocol->getMessageName(0), "VersionMessage");
}

TEST_F(Backend, TheRegistryNamesEachMessageOfTheCatalogue) {
    size_t count = 0;
    const int* ids = __protocol->getMessageIndex(count);
    ASSERT_EQ(count, std::size(CATALOGUE));
    for (size_t index = 0; index < count; ++index) {
        const auto [name, id] = CATALOGUE[index];
        const Sorvik::MsgDescriptor* descriptor = __protocol->getDescriptor(id);
        ASSERT_NE(descriptor, nullptr) << name;
        EXPECT_STREQ(descriptor->name(), name);
        EXPECT_EQ(descriptor->id(), id);
        EXPECT_EQ(descriptor->index(), static_cast<short>(index));
        EXPECT_EQ(ids[index], id);
    }
    EXPECT_EQ(__protocol->getDescriptor(0x0003), nullptr);
    EXPECT_EQ(__protocol->getMessageName(0xFFFF), nullptr);
}

TEST_F(Backend, EnumerationsKeepTheirDeclarationOrder) {
    EXPECT_EQ(APIResult::toIndex(APIResult::SOCKERR_DNS), 5);
    EXPECT_EQ(APIResult::toIndex(APIResult::NOT_CONNECTED), 11);
    EXPECT_EQ(APIResult::fromIndex(36), APIResult::NOT_APPLICABLE);
    EXPECT_EQ(CancelRejectReason::toIndex(CancelRejectReason::NOT_IMPLEMENTED), 8);
    EXPECT_EQ(MatchStatus::toIndex(MatchStatus::PENDING), 0);
    EXPECT_EQ(MatchStatus::toIndex(MatchStatus::DONE), 1);
    EXPECT_EQ(MatchStatus::toIndex(MatchStatus::Type{1}), 0);
    EXPECT_EQ(MatchStatus::fromString("DONE"), MatchStatus::DONE);
    for (int level = LogLevel::LOGMESSAGE; level <= LogLevel::LOGDEBUG; ++level) {
        EXPECT_EQ(LogLevel::toIndex(LogLevel::Type{level}), level) << "log lines pick their texts by it";
    }
    EXPECT_STREQ(StandardTenor::toString(0), "NA");
    EXPECT_STREQ(MDSource::toString(8), "QX_BOOK");
    EXPECT_FALSE(MDSource::isValid(3));
    EXPECT_TRUE(StatType::isValid(0) && !StatType::isValid(1));
    EXPECT_TRUE(RejectReason::isValid(254) && !RejectReason::isValid(255));

    const auto fails = [](const char* text) {
        return testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(text));
    };
    EXPECT_THAT([] { Side::fromString("bid"); }, fails("Invalid string 'bid' for converting to enum Side."));
    EXPECT_THAT([] { Side::fromString(""); }, fails("Invalid string '' for converting to enum Side."));
    EXPECT_THAT([] { Side::fromString(nullptr); }, fails("Empty string for converting to enum Side."));
    EXPECT_THAT([] { Request::fromValue(79); }, fails("Invalid value for Request: O"));

    std::ostringstream os;
    EXPECT_FALSE((os << Side::BID).bad());
    EXPECT_TRUE((os << Side::Type{9}).bad());
    EXPECT_EQ(os.str(), "BID");
}

TEST_F(Backend, TheDispatcherRoutesABlockByItsIndex) {
    struct Handler : MsgHandler {
        using MsgHandler::handle;
        void handle(const OrderDoneMessage& m) override { done = &m; }
        void handleDefault() override { ++others; }

        const void* done = nullptr;
        int others = 0;
    } handler;

    for (const auto id : {LogMessage::ID, OrderDoneMessage::ID, JsonFromClient::ID}) {
        Sorvik::MsgControl::initialize("test", block.data(), 4096, nullptr, __protocol, id);
        handler.dispatch(block.data());
    }
    EXPECT_EQ(handler.done, block.data() + 128);
    EXPECT_EQ(handler.others, 2);

    struct Stranger : TimerMessage {
        using TimerMessage::TimerMessage;
        enum : short { INDEX = 71 };
    };
    Sorvik::MsgDescriptorT<Stranger> stranger("Stranger", __protocol);
    new (block.data()) Sorvik::MsgControl("test", block.data(), block.data() + 128, 128, &stranger, nullptr);
    handler.dispatch(block.data());
    EXPECT_EQ(handler.others, 3);
}

TEST_F(Backend, DecimalsStartAtZeroAndNothingIsAllocated) {
    const SubmitOrderMessage message(alloc);
    EXPECT_EQ(toHex(encode(message)), toHex(std::string(20, '\0')));
    EXPECT_EQ(alloc.size(), 0u);
    EXPECT_EQ(toHex(encode(DateRollover({3, 300}, 1, 2))), "06 D8 04 02 04");
}

TEST_F(Backend, LogTextsAreScrambledOnlyInTheEncoding) {
    auto& line = create<LogMessage>();
    line.level = LogLevel::LOGWARN;
    line.lineno = 7;
    line.description = "secret";
    const std::string body = encode(line);
    EXPECT_EQ(toHex(body), "00 00 03 00 00 0E 00 06 E1 61 AF 4B 61 8D")
        << "stored logs depend on these bytes";
    EXPECT_EQ(
        textOf(decode(body, create<LogMessage>())),
        R"(<LogMessage (timestamp=0 thread="" level=LOGWARN logger="" filename="" lineno=7 function="" )"
        R"(description="secret")>)");
}

TEST_F(Backend, PaddingHasATwoByteLength) {
    auto& pad = create<PadMessage>();
    EXPECT_EQ(toHex(encode(pad)), "00 00");
    pad.padding = "xxx";
    EXPECT_EQ(toHex(encode(pad)), "03 00 78 78 78");
}

TEST_F(Backend, AListedStringEndsAtItsFirstNul) {
    auto& user = decode(fromHex("02 75 00 02 03 61 00 7A 01 62"), create<TradeHierarchy>());
    EXPECT_EQ(toHex(encode(user)), "02 75 00 02 01 61 01 62");
}

TEST_F(Backend, RequestTravelsAsItsLowByte) {
    auto& message = create<RequestMessage>();
    message.request = Request::fromString("SECURITYINFO");
    EXPECT_EQ(message.request, 53327);
    EXPECT_EQ(Request::fromIndex(Request::toIndex(message.request)), Request::SECURITYINFO);
    EXPECT_EQ(toHex(encode(message)), "00 00 4F");
    EXPECT_EQ(textOf(message), "<RequestMessage (fmID=(marketID=0 feedID=0) request=)>");
    EXPECT_EQ(decode(encode(message), message).request, 79);
}

TEST_F(Backend, ARefusedEnumerationValueIsShownAsARawByte) {
    const auto fails = [](const char* text) {
        return testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(text));
    };
    EXPECT_THAT([] { LogLevel::fromValue(65); }, fails("Invalid value for LogLevel: A"));
    EXPECT_THAT([] { Side::fromValue(0); }, fails("Invalid value for Side: "));

    StaticOStream<16> text;
    text << Side::BID << Side::Type{9};
    EXPECT_STREQ(text.ends(), "BID");
}

TEST_F(Backend, StringsOrderAsSignedBytesWithTheirNul) {
    const IDNamePair* previous = &create<IDNamePair>();  // never assigned
    for (const char* name : {"\x80", "", "Z", "ab\x80", "ab", "abc"}) {
        auto& next = create<IDNamePair>();
        next.name = name;
        EXPECT_TRUE(*previous < next && *previous != next) << name;
        previous = &next;
    }
}

TEST_F(Backend, DestructionCountsAllTheStorageAsGivenBack) {
    {
        TradeHierarchy user(alloc);
        decode(fromHex("02 61 62 02 01 67 00"), user);
    }
    EXPECT_EQ(static_cast<size_t>(alloc.unused_size()), 3 + 2 * sizeof(bufstl::bufstring) + 2 + 1);
}

using BackendDeathTest = GeneratedTypes;

TEST_F(BackendDeathTest, CheckboundsReachesIntoListsOfRecords) {
    auto& config = create<ConfigMessage>();
    config.feedsList.resize(1);
    config.feedsList[0].marketList.resize(1);
    config.feedsList[0].marketList[0].name = "EUR/USD";
    const char* end = block.data() + alloc.size();

    config.checkbounds(&config, end);
    EXPECT_DEATH(config.checkbounds(&config, end - 1), "begin_ <= end");
    EXPECT_DEATH(config.checkbounds(&config, &config), "begin <= this && this < end");
}

using QXAPI::iNA;
using QXAPI::iNDA;
using QXAPI::iNMA;

/// The writer's text of `object`, NULs included, starting at column `offset`.
template <class T>
std::string rendered(const T& object, bool pretty, int offset = 0) {
    StaticOStream<4096> text;
    Sorvik::TextCodec<FastOStream> codec(text);
    AsciiWriter(codec, pretty, offset).handle(object);
    return std::string(text.begin(), text.size());
}

TEST_F(Backend, TheAsciiWriterHasAPlainAndAPrettyLayout) {
    auto& message = decode(fromHex("0E 03 02 04 06 01"), create<HeartbeatMessage>());
    EXPECT_EQ(rendered(message, false, 4), "(contents=(timeApiServer=7 activeFeeds=[1 2 3]) feedSeqID=-1)");
    EXPECT_EQ("\n...." + rendered(message, true, 4), R"(
....( contents=( timeApiServer=7
                 activeFeeds=[ 1
                               2
                               3 ] )
      feedSeqID=-1 ))");
}

TEST_F(Backend, TheTwoStreamOperatorsDifferOnlyAtANul) {
    auto& pair = create<KeyValuePair>();
    pair.key = "k";
    pair.value.assign("v\0w", 3);

    StaticOStream<64> fast;
    fast << "> " << pair;
    EXPECT_EQ(std::string(fast.begin(), fast.size()), "> <KeyValuePair (key=\"k\" value=\"v\0w\")>"s);
    EXPECT_EQ((std::ostringstream() << std::setw(16) << pair).str(), R"(  <KeyValuePair (key="k" value="v>)");
}

TEST_F(Backend, EachKindOfMemberHasItsKnownBytes) {
    auto& quote = create<QXQuote>();
    quote.quoteID = "Q1";
    quote.price = 1'250'000'000;
    quote.amount = iNA;
    quote.side = Side::BID;
    quote.detail = "";  // as a decoded string is
    EXPECT_EQ(toHex(encode(quote)), "02 51 31 80 E4 97 D0 12 07 01 00");
    EXPECT_EQ(decode(encode(quote), create<QXQuote>()), quote);

    EXPECT_EQ(toHex(encode(Subscription(APIType::TRADING, 7, 9))), "01 0E 12");

    auto& heartbeat = create<Heartbeat>();
    heartbeat.activeFeeds.resize(5);
    EXPECT_EQ(decode(fromHex("00 02 02 04"), heartbeat).activeFeeds.size(), 2u);
    EXPECT_EQ(toHex(encode(heartbeat)), "00 02 02 04");

    auto& exchange = decode(fromHex("00 00 80 7F 00"), create<ExchangeMessage>());
    EXPECT_EQ(exchange.connection, -128);
    EXPECT_EQ(exchange.continuation, 127);

    auto& test = create<TestMessage>();
    test.test = APITest::Type{200};
    EXPECT_EQ(toHex(encode(test)), "C8");
    EXPECT_EQ(decode(fromHex("C8"), create<TestMessage>()).test, 200) << "a value without a name passes";

    const IDNamePair& unassigned = create<IDNamePair>();
    const IDNamePair& decoded = decode(fromHex("00 00"), create<IDNamePair>());
    EXPECT_EQ(encode(unassigned), encode(decoded));
    EXPECT_TRUE(unassigned != decoded && unassigned < decoded) << "only the decoded name stores a NUL";
}

TEST_F(Backend, ComparisonWalksTheMembersInWireOrder) {
    auto& drop = create<DropCopyMessage>();
    auto& laterDrop = create<DropCopyMessage>();
    drop.contents.sequenceID = 1;
    drop.userID = 9;
    laterDrop.contents.sequenceID = 2;
    EXPECT_TRUE(drop < laterDrop && !(laterDrop < drop)) << "contents come before userID";

    auto& order = create<SubmitOrderMessage>();
    auto& laterOrder = create<SubmitOrderMessage>();
    order.contents.orderID = 9;
    laterOrder.userID = 1;
    EXPECT_LT(order, laterOrder);
    order.userID = 1;
    EXPECT_LT(laterOrder, order);
    laterOrder.contents.orderID = 9;
    order.modelID = "a";
    laterOrder.modelID = "b";
    EXPECT_LT(order, laterOrder);

    auto& quote = create<QXQuote>();
    auto& higher = create<QXQuote>();
    for (const auto& [low, high] :
         {std::pair(iNMA, iNDA), std::pair(iNDA, iNA), std::pair(iNA, int64_t{-1})}) {
        quote.price = low;
        higher.price = high;
        EXPECT_TRUE(quote < higher && quote != higher) << low;
    }

    auto& trade = create<TradeCapture>();
    auto& pending = create<TradeCapture>();
    pending.matchStatus = MatchStatus::PENDING;  // declared before DONE, and greater
    EXPECT_LT(trade, pending);

    auto& rate = create<MarketRate>();
    auto& other = create<MarketRate>();
    rate.rate = "10";
    other.rate = "9";
    EXPECT_LT(rate, other);
    rate.rate = "1.50";
    other.rate = "1.5";
    EXPECT_NE(rate, other);
}

TEST_F(Backend, TheAsciiWriterLaysOutNestedRecordsAndLists) {
    auto& message = create<SubmitOrderMessage>();
    message.userID = 5;
    SubmitOrder& order = message.contents;
    order.orderID = 42;
    order.clOrdID = "C1";
    order.timeApiClient = 86'400'000'000'000;
    order.feedID = 3;
    order.marketID = 12;
    order.side = Side::BID;
    order.amount = 1'000'000'000;
    order.price = 500'000'000;
    order.ordType = OrderType::LIMIT;
    order.timeInForce = TimeInForce::GTC;
    order.parameters.resize(2);
    order.parameters[0].key = "k1";
    order.parameters[0].value = "x1";
    order.parameters[1].key = "k2";

    EXPECT_EQ(rendered(message, false),
              R"((userID=5 quoteID="" onBehalfOfCompID="" contents=(orderID=42 clOrdID="C1" )"
              R"(timeApiClient=86400000000000 timeApiServer=0 timeHandler=0 feedID=3 marketID=12 side=BID )"
              R"(amount=1000000000 price=500000000 ordType=LIMIT timeInForce=GTC stopPrice=0 maxShow=0 )"
              R"(minAmount=0 parameters=[(key="k1" value="x1") (key="k2" value="")]) modelID=""))");
    EXPECT_EQ(rendered(message, true), R"(( userID=5
  quoteID=""
  onBehalfOfCompID=""
  contents=( orderID=42
             clOrdID="C1"
             timeApiClient=86400000000000
             timeApiServer=0
             timeHandler=0
             feedID=3
             marketID=12
             side=BID
             amount=1000000000
             price=500000000
             ordType=LIMIT
             timeInForce=GTC
             stopPrice=0
             maxShow=0
             minAmount=0
             parameters=[ ( key="k1"  value="x1" )
                          ( key="k2"  value="" ) ] )
  modelID="" ))");

    EXPECT_EQ(
        rendered(create<SubmitOrder>(), false),
        R"((orderID=0 clOrdID="" timeApiClient=0 timeApiServer=0 timeHandler=0 feedID=0 marketID=0 )"
        R"(side= amount=0 price=0 ordType= timeInForce=DAY stopPrice=0 maxShow=0 minAmount=0 parameters=[]))");
    const auto& completed = create<BatchesCompletedMessage>();
    EXPECT_EQ(rendered(completed, false), "(batchesCompleted=[])");
    EXPECT_EQ(rendered(completed, true), "( batchesCompleted=[  ] )");
}

TEST_F(Backend, TheAsciiWriterPrintsEachKindOfMemberAsItIs) {
    auto& entry = create<MDEntry>();
    entry.source = static_cast<int8_t>(0x88);
    entry.price = iNA;
    EXPECT_EQ(rendered(entry, true),
              R"(( price=-9223372036854775805  amount=0  minAmount=0  updateAction=NEW  element=  side=  )"
              R"(source=-120  numberOfOrders=0  components="" ))");

    EXPECT_EQ(rendered(decode(fromHex("00 00 00 00 02"), create<DateRolloverMessage>()), false),
              "(contents=(fmID=(marketID=0 feedID=0) tradeDate=0 settleDate=0) dispatchToAll=T)");

    auto& pair = create<KeyValuePair>();
    pair.key.assign("a\"\n\0b", 5);
    EXPECT_EQ(rendered(pair, false), "(key=\"a\"\n\0b\" value=\"\")"s);

    auto& connect = create<ClientConnectMessage>();
    connect.user = "u";
    EXPECT_EQ(rendered(connect, false), R"((user="u" password="********"))");
    connect.password = "hunter2";
    EXPECT_EQ(rendered(connect, false), R"((user="u" password="********"))");
}

TEST_F(Backend, StreamTextsAreFramedByTheTypesOwnName) {
    EXPECT_EQ(textOf(create<Heartbeat>()), "<Heartbeat (timeApiServer=0 activeFeeds=[])>");
    EXPECT_EQ(textOf(create<HeartbeatMessage>()),
              "<HeartbeatMessage (contents=(timeApiServer=0 activeFeeds=[]) feedSeqID=0)>");
    EXPECT_EQ(textOf(create<JsonFromServer>()), R"(<JsonFromServer (contents="")>)");

    std::ostringstream os;
    os << std::setw(20) << FeedMarketID(3, 1) << '|';
    EXPECT_EQ(os.str(), "      <FeedMarketID (marketID=3 feedID=1)>|");
    EXPECT_EQ(os.width(), 0);

    auto& pair = create<KeyValuePair>();
    const size_t longest = 65535 - std::strlen(R"((key="" value=""))");
    pair.key = std::string(longest, 'k');
    EXPECT_EQ(textOf(pair), "<KeyValuePair (key=\"" + std::string(longest, 'k') + "\" value=\"\")>");
    pair.key = std::string(longest + 1, 'k');
    EXPECT_EQ(textOf(pair), "<KeyValuePair (key=\"" + std::string(longest + 1, 'k') + "\" value=\"\">")
        << "cut at the end of its region";
}

}  // namespace
}  // namespace Quarrix
