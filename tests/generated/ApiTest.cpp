#include <gmock/gmock.h>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/generated/api/APIResult.h"
#include "qxapi/generated/api/MsgHandler.h"
#include "tests/generated/Fixture.h"
#include "tests/support/Hex.h"

namespace QXAPI {
namespace {

using namespace Testing;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using Api = GeneratedTypes;

ShpQXMessage decodeHex(MsgType_t id, const std::string& hex) {
    const std::string body = fromHex(hex);
    return QXMessage::decodeMessage(id, body.data(), body.size());
}

std::string encodeHex(const QXMessage& message) {
    char body[1024];
    return toHex({body, QXMessage::encodeMessage(message, body, sizeof body)});
}

struct Sample {
    MsgType_t id;
    std::string body;
    std::string text;
};

const std::string NA = "-9223372036854775805";

// clang-format off
const Sample SAMPLES[] = {
    {0xA013, "02 AA B4 AE D8 C7 BF CE 97 2F", "<RuThereMessage (dpdSeqNo=1 timeApiClient=1700000000123456789)>"},
    {0xA015, "00 02 02 04 06", "<HeartbeatMessage (contents=(timeApiServer=0 activeFeeds=[1 2]) feedSeqID=3)>"},
    {0xFA10, "00 00 0E 01", R"(<ConnectResponseMessage (connectionResponse=SUCCESS text="" sessionID=7 userType=REGULAR)>)"},
    {0xFA01, "01 75 02 70 77", R"(<ClientConnectMessage (user="u" password="********")>)"},
    {0xD040, "06 01 C8 01 00", "<ReplayMessage (feedID=3 first=-1 last=100 userID=0)>"},
    {0xD041, "01 0E D0 0F 04 04 D0 0F",
     "<LastSequenceIDMessage (feedSeqIDs=[(userID=7 sequenceID=1000)] feedID=2 origFeedID=2 sequenceID=1000)>"},
    {0xD042, "08 01 00", "<ReplayDoneMessage (contents=(feedID=4 replayStatus=DONE) userID=0)>"},
    {0xD050, "02 02 0A 0C 02", "<BatchRegisterMessage (feedID=1 marketIDList=[5 6] batchDefID=1)>"},
    {0xD052, "03 02 04 06", "<BatchesCompletedMessage (batchesCompleted=[1 2 3])>"},
    {0xF0C6, "0A 06 06 02 02 61 62",
     R"(<EventReportMessage (sequenceID=5 contents=(eventCode=TRADING_OPEN fmID=(marketID=3 feedID=1) eventContents="ab"))>)"},
    {0xF0C7, "06 02 00 80 80 F8 94 92 A5 27 01",
     "<DateRolloverMessage (contents=(fmID=(marketID=3 feedID=1) tradeDate=0 settleDate=86400000000000) dispatchToAll=T)>"},
    {0xFA09, "02 68 69 03", R"(<InsertLogMessage (description="hi" level=LOGWARN)>)"},
    {0xF215, "02 7B 7D", R"(<JsonFromServer (contents="{}")>)"},
    {0xF0EB, "00 02 63 31 00 02 00 00 06",
     R"(<CancelAllOrderMessage (userID=0 contents=(cxlID="c1" monitoredOnly=F timeApiClient=1 timeApiServer=0 )"
     "timeHandler=0 feedID=3))>"},
    {0xF0EA, "00 82 80 80 80 80 80 01 02 78 31 00 00 02 63 31 D0 0F 00 00",
     R"(<CancelOrderMessage (userID=0 contents=(orderID=2199023255553 cxlID="x1" feedID=0 marketID=0 clOrdID="c1" )"
     "timeApiClient=1000 timeApiServer=0 timeHandler=0))>"},
    {0xF0EC, "00 82 80 80 80 80 80 01 02 63 31 02 63 32 D0 0F 00 00 01 01 01 80 80 D0 B1 D2 FE 9A 0E 80 E4 97 D0 12 07 01 01 00",
     R"(<ModifyOrderMessage (userID=0 contents=(orderID=2199023255553 clOrdID="c1" clNewID="c2" timeApiClient=1000 )"
     "timeApiServer=0 timeHandler=0 feedID=-1 marketID=-1 side=BID amount=2000000000000000 price=1250000000 "
     "minAmount=" + NA + R"( ordType=MARKET timeInForce=GTC extra=""))>)"},
    {0xF0ED, "06 02 54 02 63 31 00 D8 04 00 06 0A 02 80 80 E8 98 A9 BF 8D 07 80 E4 97 D0 12 02 01",
     R"(<OrderReceivedMessage (userID=3 contents=(sequenceID=1 orderID=42 clOrdID="c1" modelID="" timeApiServer=300 )"
     "timeApiClient=0 feedID=3 marketID=5 side=OFR amount=1000000000000000 price=1250000000 ordType=LIMIT timeInForce=GTC))>"},
    {0xF0E8, "00 04 54 02 63 31 02 58 39 00 07 03 02 04 06 00 06 0A",
     R"(<OrderSubmittedMessage (userID=0 contents=(sequenceID=2 orderID=42 clOrdID="c1" exOrdID="X9" modelID="" amount=)" +
     NA + " ordStatus=ACCEPTED timeExchange=1 timeHandler=2 timeApiServer=3 timeApiClient=0 feedID=3 marketID=5))>"},
    {0xF0E7, "00 0E 54 01 41 00 00 00 00 00 02 04 06 00",
     R"(<OrderRejectedMessage (userID=0 contents=(sequenceID=7 orderID=42 clOrdID="A" modelID="" timeExchange=0 )"
     R"(timeHandler=0 timeApiServer=0 timeApiClient=0 feedID=1 marketID=2 reason=DUPLICATE_ORDER text=""))>)"},
    {0xF0E6, "00 02 02 00 00 00 00 00 00 00 00 00 00 01 80 E4 97 D0 12 07 01 01 78",
     R"(<OrderCanceledMessage (userID=0 contents=(sequenceID=1 orderID=1 clOrdID="" exOrdID="" cxlID="" modelID="" )"
     "timeExchange=0 timeHandler=0 timeApiServer=0 timeApiClient=0 feedID=0 marketID=0 side=BID amount=1250000000 "
     "price=" + NA + R"( reason=CANCEL_REQUESTED text="x"))>)"},
    {0xF0E4, "00 01 0A 02 63 31 00 02 78 31 00 00 00 00 00 01 01 01 00",
     R"(<OrderCancelRejectedMessage (userID=0 contents=(sequenceID=-1 orderID=5 clOrdID="c1" exOrdID="" cxlID="x1" )"
     R"(modelID="" timeExchange=0 timeHandler=0 timeApiServer=0 timeApiClient=0 feedID=-1 marketID=-1 )"
     R"(reason=UNKNOWN_ORDER text=""))>)"},
    {0xF0E5, "0A 0E 54 02 63 31 02 58 39 00 D0 0F A0 1F F0 2E 00 06 01",
     R"(<OrderDoneMessage (userID=5 contents=(sequenceID=7 orderID=42 clOrdID="c1" exOrdID="X9" modelID="" )"
     "timeExchange=1000 timeHandler=2000 timeApiServer=3000 timeApiClient=0 feedID=3 marketID=-1))>"},
    {0xF0E3, "54 80 E4 97 D0 12 D2 0F A2 80 80 80 80 C0 02 02 41 31 02 58 39 00 02 54 37 00 80 80 D0 E2 C6 BF CE 97 2F "
     "A0 C2 EE E2 C6 BF CE 97 2F C0 84 8D E3 C6 BF CE 97 2F 00 06 06 18 02 80 80 E8 98 A9 BF 8D 07 80 F7 9E 9A 10 01 00 "
     "02 43 50 80 80 A8 A9 F8 8E AA 97 2F 80 80 98 D3 9C D9 F8 97 2F",
     R"(<TradeCaptureMessage (userID=42 origPrice=1250000000 contents=(sequenceID=1001 orderID=5497558138897 clOrdID="A1" )"
     R"(exOrdID="X9" exPendingID="" exTradeID="T7" modelID="" timeExchange=1700000000000000000 )"
     "timeHandler=1700000000000250000 timeApiServer=1700000000000500000 timeApiClient=0 feedID=3 origFeedID=3 marketID=12 "
     R"(side=OFR amount=1000000000000000 price=1087500000 isTaker=T matchStatus=DONE counterPartyID="CP" )"
     "tradeDate=1699920000000000000 settlDate=1700092800000000000))>"},
    {0xF213, "D2 0F 06 18 02 54 37 01 04 6C 61 74 65 80 80 D0 E2 C6 BF CE 97 2F A0 C2 EE E2 C6 BF CE 97 2F 00 00",
     R"(<TradeCaptureAckMessage (contents=(sequenceID=1001 feedID=3 marketID=12 execID="T7" status=REJECTED text="late" )"
     R"(timeHandler=1700000000000000000 timeApiServer=1700000000000250000 timeApiClient=0 detail=""))>)"},
    {0xF210, "9A 01 06 18 01 01 80 F7 9E 9A 10 80 90 DF C0 4A 06 02 50 31 02 41 31 02 34 32 00 02 51 35 02 52 34 "
     "80 80 A8 A9 F8 8E AA 97 2F 80 80 98 D3 9C D9 F8 97 2F 80 80 D0 E2 C6 BF CE 97 2F A0 C2 EE E2 C6 BF CE 97 2F 00 "
     "80 F7 D5 E1 C6 BF CE 97 2F 00",
     "<NewOrderMessage (contents=(sequenceID=77 feedID=3 marketID=12 isBaseSpecified=T side=BID price=1087500000 "
     R"(amount=5000000000 ordType=PREVIOUSLY_QUOTED partyID="P1" clOrdID="A1" orderID="42" execID="" quoteID="Q5" )"
     R"(quoteReqID="R4" tradeDate=1699920000000000000 settlDate=1700092800000000000 timeHandler=1700000000000000000 )"
     R"(timeApiServer=1700000000000250000 timeApiClient=0 timeExchange=1699999999999000000 detail=""))>)"},
    {0xF211, "06 18 01 01 80 90 DF C0 4A 80 F7 9E 9A 10 02 50 31 02 34 32 02 41 31 00 02 52 34 80 80 A8 A9 F8 8E AA 97 2F "
     "80 80 98 D3 9C D9 F8 97 2F 05 73 74 61 6C 65 00 A0 C2 EE E2 C6 BF CE 97 2F 80 80 D0 E2 C6 BF CE 97 2F 00",
     "<RejectOrderMessage (contents=(feedID=3 marketID=12 isBaseSpecified=T side=BID amount=5000000000 price=1087500000 "
     R"(partyID="P1" orderID="42" clOrdID="A1" execID="" quoteReqID="R4" tradeDate=1699920000000000000 )"
     R"(settlDate=1700092800000000000 text="stale" timeApiClient=0 timeApiServer=1700000000000250000 )"
     R"(timeHandler=1700000000000000000 detail=""))>)"},
    {0xF214, "9A 01 06 18 02 41 31 80 80 D0 E2 C6 BF CE 97 2F A0 C2 EE E2 C6 BF CE 97 2F 00 00",
     R"(<OrderTimeoutMessage (contents=(sequenceID=77 feedID=3 marketID=12 clOrdID="A1" timeHandler=1700000000000000000 )"
     R"(timeApiServer=1700000000000250000 timeApiClient=0 detail=""))>)"},
    {0xFA06, "01 02 46 31 02 58 31 04 0C 01 18 03 41 42 43 04 80 B5 18 C0 B8 02 01 05",
     R"(<ConfigMessage (feedsList=[(name="F1" exchangeName="X1" feedID=2 flags=6 marketList=[(marketID=12 name="ABC" )"
     "feedID=2 bigIncrement=100000 minIncrement=10000 instrumentType=SPOT settlementDate=SP)])])>"},
    {0xFA03, "01 04 00 03 6F 72 64 00 00 00",
     R"(<SubscribeMessage (sub=(apiType=TRADING feedID=2 marketID=0) clSubID="ord" sticky=F sessionID=0 timestamp=0)>)"},
    {0xFA07, "00 04 18 02 73 31 01 00 01 0A C8 01",
     R"(<SubscriptionEventMessage (contents=(sub=(apiType=MARKETDATA feedID=2 marketID=12) clSubID="s1" status=ENABLED )"
     R"(reason="" sticky=T) sessionID=5 timestamp=100)>)"},
    {0xF203, "04 01 18 00", "<RequestSnapshotMessage (feedID=2 markets=[12] streamID=0)>"},
    {0xB099, "0E 06 D0 0F B8 17 A0 1F 00 88 27 00 01 01 80 E4 97 D0 12 80 80 E8 98 A9 BF 8D 07 07 00 01 01 08 06 00 01 0E 06 54 0A",
     "<MktDataMessage (mvd=(fmID=(marketID=7 feedID=3) timeExchange=1000 timeArrival=1500 timeHandler=2000 timeEnhanced=0 "
     "timeApiServer=2500 timeApiClient=0 isSnapshot=T mdEntryList=[(price=1250000000 amount=1000000000000000 minAmount=" +
     NA + R"( updateAction=NEW element=LEVEL side=BID source=8 numberOfOrders=3 components="")]) )"
     "fmIDsInBatch=[(marketID=7 feedID=3)] batchID=42 streamID=5)>"},
    {0xFA15, "02 72 31 01 07 74 72 61 64 65 72 37", R"(<LockUserMessage (contents=(clRequestID="r1" locked=T username="trader7"))>)"},
    {0xFA14, "02 72 31 01 00", R"(<LockResponseMessage (contents=(clRequestID="r1" status=SUCCESS reason=""))>)"},
    {0xF205, "01 D8 04 00 00 01 53 FC FF FF FF FF FF FF FF FF 07 02 03 0A 0C 0E 01 78",
     R"(<QuoteRequestMessage (contents=(feedID=-1 marketID=300 isBaseSpecified=F quoteReqID="" mdStreamID="S" amount=-1 )"
     R"(side=OFR settlDate=-2 timeApiClient=5 timeApiServer=6 timeHandler=7 detail="x"))>)"},
    {0xF206, "06 D8 04 04 52 46 51 31 03 02 6E 6F 00 00 00 00",
     R"(<RejectQuoteRequestMessage (contents=(feedID=3 marketID=300 quoteReqID="RFQ1" reason=NOT_ALLOWED text="no" )"
     R"(timeApiClient=0 timeApiServer=0 timeHandler=0 detail=""))>)"},
    {0xF207, "06 D8 04 04 52 46 51 31 02 51 37 04 00 00 00 00",
     R"(<CancelQuoteMessage (contents=(feedID=3 marketID=300 quoteReqID="RFQ1" quoteID="Q7" type=CANCEL_ALL_QUOTES )"
     R"(timeApiClient=0 timeApiServer=0 timeHandler=0 detail=""))>)"},
    {0xF208, "06 D8 04 04 52 46 51 31 01 53 00 01 02 51 31 80 E4 97 D0 12 80 80 E8 98 A9 BF 8D 07 02 00 00 00 00 00",
     R"(<MassQuoteMessage (contents=(feedID=3 marketID=300 quoteReqID="RFQ1" mdStreamID="S" settlDate=0 quotes=[(quoteID="Q1" )"
     R"(price=1250000000 amount=1000000000000000 side=OFR detail="")] timeApiClient=0 timeApiServer=0 timeHandler=0 detail=""))>)"},
    {0x0209, "06 D8 04 04 52 46 51 31 02 00 0A 0C 0E 00",
     R"(<MassQuoteAckMessage (contents=(feedID=3 marketID=300 quoteReqID="RFQ1" status=REJECTED text="" timeHandler=5 )"
     R"(timeApiServer=6 timeApiClient=7 detail=""))>)"},
    {0xFA13, "02 64 31 01 02 4C 31 01 47 02 04 01 07 31 30 30 30 30 30 30 01 35 01 30 01 30 02 32 35 02 31 30 00 00 A0 01 01 "
     "00 01 03 61 6E 6E 01 01 47 01 04 00 04 31 2E 32 35 00 01 01 0E 01 47 00",
     R"(<TradeLimitDataMessage (contents=(clDataID="d1" groupLimits=[(limitID="L1" groupName="G" feedID=1 marketID=2 )"
     R"(ccyType=BASE nopAmount="1000000" dslAmount="5" positionAmount="0" pendingAmount="0" singleAmount="25" )"
     R"(throttleCap="10" adminName="" contacts="" nopWarnPct=80 dslWarnPct=-1)] groupStates=[] )"
     R"(userHierarchy=[(userName="ann" groupNames=["G"])] marketRates=[(marketID=2 settlTime=0 rate="1.25")] )"
     R"(numRemainingMessages=0 isSnapshot=T) groupIDNamePairs=[(id=7 name="G")] userIDNamePairs=[])>)"},
};
// clang-format on

TEST_F(Api, KnownBodiesDecodeToTheirValuesAndEncodeBack) {
    for (const Sample& sample : SAMPLES) {
        const ShpQXMessage message = decodeHex(sample.id, sample.body);
        ASSERT_TRUE(message) << sample.text;
        EXPECT_EQ(flatten(textOf(*message)), sample.text);
        EXPECT_EQ(encodeHex(*message), sample.body);
    }
}

TEST_F(Api, DecimalsStartAsNAAndEverythingElseAsZero) {
    EXPECT_EQ(encodeHex(SubmitOrderMessage()), "00 00 00 00 00 00 00 00 00 00 00 07 07 00 00 07 07 07 00 00");
    EXPECT_EQ(encodeHex(VersionMessage()), toHex(std::string(25, '\0')));
}

TEST_F(Api, TheTextFormIsAlwaysPretty) {
    EXPECT_EQ(textOf(IDNamePair{7, "EUR"}), R"(<IDNamePair ( id=7  name="EUR" )>)");
    EXPECT_EQ(textOf(BatchesCompletedMessage()), "<BatchesCompletedMessage ( batchesCompleted=[  ] )>");

    const ShpQXMessage risk =
        decodeHex(0xFA16,
                  "02 72 32 02 01 47 02 04 01 00 01 48 02 06 03 08 6E 6F 20 67 72 6F 75 70 "
                  "01 03 61 6E 6E 00 02 04 14 00 02");
    Quarrix::StaticOStream<1024> text;
    text << '\n' << *risk;
    EXPECT_STREQ(text.ends(), R"(
<RiskResponseMessage ( contents=( clRequestID="r2"
                                  limitStatus=[ ( group="G"  feedID=1  marketID=2  status=SUCCESS  reason="" )
                                                ( group="H"  feedID=1  marketID=3  status=INVALID_GROUP  reason="no group" ) ]
                                  usageStatus=[ ( user="ann"  settlDate=0  feedID=1  marketID=2  status=MISSING_RISK_DATA  reason="" ) ] )
                       numRemainingMessages=1 )>)");
}

TEST_F(Api, ATextFormThatOutgrowsItsBufferIsCut) {
    TradeLimitData page;
    page.groupLimits.resize(2000);
    EXPECT_EQ(textOf(page).size(), 262144u);
}

TEST_F(Api, UnnamedBytesPassThroughAndPrintAsNothing) {
    const ShpQXMessage message = decodeHex(InsertLogMessage::ID, "03 61 00 62 C8");
    EXPECT_EQ(textOf(*message), R"(<InsertLogMessage ( description="a"  level= )>)");
    EXPECT_EQ(encodeHex(*message), "03 61 00 62 C8");
}

TEST_F(Api, DecodingGivesNothingForWhatIsNoMessageAndIgnoresWhatFollowsOne) {
    EXPECT_FALSE(decodeHex(0xF209, "00"));
    EXPECT_FALSE(decodeHex(TestMessage::ID, ""));
    EXPECT_FALSE(decodeHex(InsertLogMessage::ID, "02 68 69"));
    EXPECT_EQ(encodeHex(*decodeHex(TestMessage::ID, "03 FF FF")), "03");
}

TEST_F(Api, ACountBeyondTheBytesLeftAllocatesNothing) {
    ConfigMessage config;
    EXPECT_THROW(decode(fromHex("FF FF 00 00 00"), config), Sorvik::CodecError);
    EXPECT_EQ(config.feedsList.capacity(), 0u);
}

TEST_F(Api, StringsOrderAsUnsignedBytesAndAPrefixComesFirst) {
    EXPECT_LT((KeyValuePair{"ab", "z"}), (KeyValuePair{"ab\x80", ""}));
    EXPECT_LT((Heartbeat{0, {1, 2}}), (Heartbeat{0, {1, 2, 0}}));
    EXPECT_LT((Heartbeat{0, {1, 9, 9}}), (Heartbeat{0, {2}}));
}

TEST_F(Api, EnumerationsConvertBetweenValuesNamesAndPositions) {
    ProtoInit::finalize();
    EXPECT_STREQ(APIResult::toString(253), "NOT_IMPLEMENTED");
    EXPECT_EQ(APIResult::fromString("SOCKERR_DNS"), 101);
    EXPECT_EQ(APIResult::fromValue(0), APIResult::OK);
    EXPECT_EQ(APIResult::toIndex(APIResult::SOCKERR_DNS), 5);
    EXPECT_EQ(APIResult::fromIndex(11), APIResult::NOT_CONNECTED);
    EXPECT_EQ(textOf(Side::OFR), "OFR");

    for (const unsigned char unnamed : {0, 9, 255}) {
        EXPECT_FALSE(OrderType::isValid(unnamed));
        EXPECT_EQ(OrderType::toString(unnamed), nullptr);
        EXPECT_EQ(OrderType::toIndex(OrderType::Type{unnamed}), 0);
        EXPECT_TRUE((std::ostringstream() << OrderType::Type{unnamed}).bad());
    }
    EXPECT_EQ(OrderType::fromIndex(8), OrderType::MARKET);
}

TEST_F(Api, EnumerationsSayWhatTheyCannotConvert) {
    const auto fails = [](const char* text) { return ThrowsMessage<std::invalid_argument>(StrEq(text)); };
    EXPECT_THAT([] { OrderType::fromValue(9); }, fails("Invalid value for OrderType: 9"));
    EXPECT_THAT([] { OrderType::fromString("limit"); },
                fails("Invalid string 'limit' for converting to enum OrderType."));
    EXPECT_THAT([] { OrderType::fromString(nullptr); },
                fails("Empty string for converting to enum OrderType."));
}

TEST(EnumerationDeathTest, NamesNeedTheStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, in which no other test has run
    EXPECT_DEATH(Side::toString(1), "_initialized");
    EXPECT_DEATH(Quarrix::Side::isValid(1),
                 "static bool Quarrix::Side::isValid\\(unsigned char\\).*_initialized");
}

}  // namespace
}  // namespace QXAPI
