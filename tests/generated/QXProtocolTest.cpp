#include <iomanip>
#include <set>

#include <gmock/gmock.h>

#include "qxapi/Backend/Sorvik/MsgControl.h"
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

TEST_F(Backend, TheAsciiWriterHasAPlainAndAPrettyLayout) {
    auto& message = decode(fromHex("0E 03 02 04 06 01"), create<HeartbeatMessage>());
    const auto render = [&](bool pretty, int offset) {
        StaticOStream<256> text;
        Sorvik::TextCodec<FastOStream> codec(text);
        AsciiWriter(codec, pretty, offset).handle(message);
        return std::string(text.ends());
    };
    EXPECT_EQ(render(false, 4), "(contents=(timeApiServer=7 activeFeeds=[1 2 3]) feedSeqID=-1)");
    EXPECT_EQ("\n...." + render(true, 4), R"(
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

}  // namespace
}  // namespace Quarrix
