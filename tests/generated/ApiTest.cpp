/*
 * Holds the generated API types to fixed expected values, written out as hex bodies, printed texts
 * and tables of enumeration values. The main path goes from hex to a decoded message, then to its
 * text and back to hex, so that reading, printing and writing are each compared with something
 * that the code under test did not produce. Further tests cover default values, the layout of the
 * text, cut-off output, refused input, ordering and the conversions of enumerations. Small helpers
 * turn messages and plain records into hex, and the fixture is shared with the tests that walk all
 * types.
 */
#include <gmock/gmock.h>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/generated/api/APIResult.h"
#include "qxapi/generated/api/FeedFlag.h"
#include "qxapi/generated/api/MDSource.h"
#include "qxapi/generated/api/MsgFactory.h"
#include "qxapi/generated/api/MsgHandler.h"
#include "tests/generated/Fixture.h"
#include "tests/support/Hex.h"

namespace QXAPI {
namespace {

using namespace Testing;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using Api = GeneratedTypes;

// The identifier travels beside the body and is not part of the hex. A refused body gives a null
// pointer, which the caller has to check before it dereferences the result.
ShpQXMessage decodeHex(MsgType_t id, const std::string& hex) {
    const std::string body = fromHex(hex);
    return QXMessage::decodeMessage(id, body.data(), body.size());
}

// Encodes without the identifier, as decodeHex expects it. The buffer sets a limit for messages
// used with this helper: their bodies have to fit into 1024 bytes.
std::string encodeHex(const QXMessage& message) {
    char body[1024];
    return toHex({body, QXMessage::encodeMessage(message, body, sizeof body)});
}

// Which overload runs depends on the static type. A dereferenced ShpQXMessage is a QXMessage and
// takes the one above; a record, or a variable of a concrete message type, matches this template
// better and goes through encode.
template <class Record>
std::string encodeHex(const Record& record) {
    return toHex(encode(record));
}

// One message in three forms that must agree. In `body`, integers are zigzag numbers in groups of
// seven bits, lowest group first: 300 doubles to 600 and becomes D8 04, while -1 becomes 01. A
// string is its length and then its bytes, an enumeration one raw byte, and a list its count and
// then its elements. A nested record adds no bytes of its own, so its members simply follow each
// other.
struct Sample {
    MsgType_t id;
    // Upper-case pairs with one space between them, exactly as toHex writes them, because the
    // encoded message is compared with this as a string.
    std::string body;
    // The flattened text, with single spaces, not the column layout that printing produces. It may
    // show less than the body holds: the password of ClientConnectMessage is printed as asterisks,
    // though its bytes 70 77 are encoded back in full.
    std::string text;
};

// What a decimal without a value prints as; in a body it is the single byte 07. It has to be
// defined above SAMPLES: globals of one source file are initialized in order, and the samples
// append this string while they are being built.
const std::string NA = "-9223372036854775805";

// clang-format off
const Sample SAMPLES[] = {
    {0xA013, "02 AA B4 AE D8 C7 BF CE 97 2F", "<RuThereMessage (dpdSeqNo=1 timeApiClient=1700000000123456789)>"},
    {0xA015, "00 02 02 04 06", "<HeartbeatMessage (contents=(timeApiServer=0 activeFeeds=[1 2]) feedSeqID=3)>"},
    {0xFA10, "00 00 0E 01", R"(<ConnectResponseMessage (connectionResponse=SUCCESS text="" sessionID=7 userType=REGULAR)>)"},
    {0xFA01, "01 75 02 70 77", R"(<ClientConnectMessage (user="u" password="********")>)"},
    {0xD040, "06 14 28 00", "<ReplayMessage (feedID=3 first=10 last=20 userID=0)>"},
    {0xD040, "06 01 C8 01 00", "<ReplayMessage (feedID=3 first=-1 last=100 userID=0)>"},
    {0xD041, "01 0E D0 0F 04 04 D0 0F",
     "<LastSequenceIDMessage (feedSeqIDs=[(userID=7 sequenceID=1000)] feedID=2 origFeedID=2 sequenceID=1000)>"},
    {0xD042, "08 01 00", "<ReplayDoneMessage (contents=(feedID=4 replayStatus=DONE) userID=0)>"},
    {0xD050, "02 02 0A 0C 02", "<BatchRegisterMessage (feedID=1 marketIDList=[5 6] batchDefID=1)>"},
    {0xD051, "0A", "<BatchUnregisterMessage (batchDefID=5)>"},
    {0xD052, "03 02 04 06", "<BatchesCompletedMessage (batchesCompleted=[1 2 3])>"},
    {0xF0C6, "0A 06 06 02 02 61 62",
     R"(<EventReportMessage (sequenceID=5 contents=(eventCode=TRADING_OPEN fmID=(marketID=3 feedID=1) eventContents="ab"))>)"},
    {0xF0C7, "06 02 00 80 80 F8 94 92 A5 27 01",
     "<DateRolloverMessage (contents=(fmID=(marketID=3 feedID=1) tradeDate=0 settleDate=86400000000000) dispatchToAll=T)>"},
    {0xFA09, "02 68 69 03", R"(<InsertLogMessage (description="hi" level=LOGWARN)>)"},
    {0xFA11, "03", "<TestMessage (test=FORCE_REMOTE_DISCONNECT)>"},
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
    {0xF0E2, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 07 07 07 00 07 00 07 00 00 00 00 00 00 0A 01",
     R"(<DropCopyMessage (contents=(sequenceID=0 customerClientID="" customerAccountID="" userName="" )"
     R"(onBehalfOfCompID="" onBehalfOfSubID="" clOrdID="" exOrdID="" exPendingID="" exTradeID="" modelID="" )"
     "timeExchange=0 timeHandler=0 timeApiServer=0 timeApiClient=0 feedID=0 origFeedID=0 marketID=0 side=BID "
     "price=" + NA + " origPrice=" + NA + " baseCurrAmt=" + NA + R"( baseCurrency="" counterCurrAmt=)" + NA +
     R"( counterCurrency="" settlCurrAmt=)" + NA + R"( settlCurrency="" isTaker=F matchStatus=DONE )"
     R"(counterPartyID="" tradeDate=0 settlDate=0) userID=5 origFeedSequenceID=-1)>)"},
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
    {0xFA16, "02 72 31 01 01 47 02 04 01 00 00 00",
     R"(<RiskResponseMessage (contents=(clRequestID="r1" limitStatus=[(group="G" feedID=1 marketID=2 status=SUCCESS )"
     R"(reason="")] usageStatus=[]) numRemainingMessages=0)>)"},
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
    // A decimal is not zigzag but its value times four, in the same groups of seven bits: the
    // price 1250000000 is sent as 5000000000, which gives 80 E4 97 D0 12. A negative one therefore
    // fills all ten bytes, as the amount -1 in the QuoteRequestMessage shows with FC, eight times
    // FF, and 07.
    for (const Sample& sample : SAMPLES) {
        const ShpQXMessage message = decodeHex(sample.id, sample.body);
        // Stops the test here, since the lines below dereference the pointer. The text names the
        // sample that failed.
        ASSERT_TRUE(message) << sample.text;
        EXPECT_EQ(flatten(textOf(*message)), sample.text);
        // Comparing with the original body also proves that the sample is in its shortest form and
        // that no byte of it went unread.
        EXPECT_EQ(encodeHex(*message), sample.body);
    }
}

// Gives "00 00 00" for 3, with no space at either end, so whoever joins it to other bytes has to
// add the spaces.
std::string zeros(size_t count) {
    return toHex(std::string(count, '\0'));
}

// A fresh member takes one byte in each of these bodies: 00 for a number, an enumeration, an empty
// string or an empty list, and 07 for a decimal. The length of a body is thus the number of its
// members, and each 07 marks the position of a decimal. In TradeCaptureMessage, origPrice comes
// second, and amount and price follow the 15 members from sequenceID to side.
TEST_F(Api, DecimalsStartAsNAAndEverythingElseAsZero) {
    const std::pair<MsgType_t, std::string> defaults[] = {
        {SubmitOrderMessage::ID, "00 00 00 00 00 00 00 00 00 00 00 07 07 00 00 07 07 07 00 00"},
        {VersionMessage::ID, zeros(25)},
        {OrderDoneMessage::ID, zeros(12)},
        {TradeCaptureMessage::ID, "00 07 " + zeros(15) + " 07 07 " + zeros(5)},
        {TradeCaptureAckMessage::ID, zeros(10)},
        {NewOrderMessage::ID, "00 00 00 00 00 07 07 " + zeros(14)},
        {OrderTimeoutMessage::ID, zeros(8)},
        {QuoteRequestMessage::ID, "00 00 00 00 00 07 00 00 00 00 00 00"},
        {RejectQuoteRequestMessage::ID, zeros(9)},
        {CancelQuoteMessage::ID, zeros(9)},
        {MassQuoteMessage::ID, zeros(10)},
        {MassQuoteAckMessage::ID, zeros(9)},
        {UnsubscribeAllMessage::ID, zeros(3)},
        {LockUserMessage::ID, zeros(3)},
        {TradeLimitDataMessage::ID, zeros(9)},
        {RiskResponseMessage::ID, zeros(4)},
    };
    for (const auto& [id, body] : defaults) {
        // The message comes from the factory, so this covers the values that a receiver starts
        // from before it decodes.
        EXPECT_EQ(encodeHex(*MsgFactory::createMessage(id)), body) << id;
    }
    // Records start with the same values on their own, outside any message: quoteID is empty,
    // price and amount have no value, and side and detail are zero and empty.
    EXPECT_EQ(encode(QXQuote()), fromHex("00 07 07 00 00"));
    EXPECT_EQ(encode(CancelOrder()), std::string(8, '\0'));
}

// Each case is a record small enough to work out by hand. MarketRate shows the contrast between
// the number types: its time 1'000'000'000 is doubled and becomes 80 A8 D6 B9 07, whereas the
// amount in QuoteRequest is multiplied by four. MDEntry shows three decimals without a value as 07
// 07 07, and 32767 as FE FF 03.
TEST_F(Api, RecordsHaveTheirWorkedEncodings) {
    // Made for the two-byte forms. The flags 1022 double to 2044 and become FC 0F. The count of
    // 200 markets becomes 80 C8, which is not how an integer is written: a count up to 127 takes
    // one byte, and here the first byte carries the top bit as a mark and the second the 200. The
    // case compares only the first 20 characters, which are seven bytes, and so ends right behind
    // the count.
    APIFeed everything{"", "", 0, 1022, {}};
    everything.marketList.resize(200);
    const std::pair<std::string, std::string> cases[] = {
        {encodeHex(KeyValuePair{"a", "b"}), "01 61 01 62"},
        {encodeHex(IDNamePair{300, "ab"}), "D8 04 02 61 62"},
        {encodeHex(Heartbeat{0, {1, 2}}), "00 02 02 04"},
        {encodeHex(FeedMarketID{3, 7}), "06 0E"},
        {encodeHex(FeedMarketID{-1, 0}), "01 00"},
        {encodeHex(MarketRate{5, 1'000'000'000, "1.2345"}), "0A 80 A8 D6 B9 07 06 31 2E 32 33 34 35"},
        {encodeHex(TradeHierarchy{"ann", {"g1", "g2"}}), "03 61 6E 6E 02 02 67 31 02 67 32"},
        {encodeHex(RiskLimitStatus{"G", 1, 2, RiskStatus::INVALID_GROUP, "no group"}),
         "01 47 02 04 03 08 6E 6F 20 67 72 6F 75 70"},
        {encodeHex(RiskUsageStatus{"ann", 0, 1, 2, RiskStatus::SUCCESS, ""}), "03 61 6E 6E 00 02 04 01 00"},
        {encodeHex(LockResponse{"", LockStatus::ERROR, ""}), "00 02 00"},
        {encodeHex(
             QuoteRequest{3, 300, true, "RFQ1", "", QXFloat(int64_t{1'000'000'000'000'000}), Side::BID}),
         "06 D8 04 01 04 52 46 51 31 00 80 80 E8 98 A9 BF 8D 07 01 00 00 00 00 00"},
        {encodeHex(MDEntry{QXFloat(), QXFloat(), QXFloat(), MDUpdateAction::NEW, MDElement::LEVEL, Side::BID,
                           15, 32767, ""}),
         "07 07 07 00 01 01 0F FE FF 03 00"},
        {encodeHex(everything).substr(0, 20), "00 00 00 FC 0F 80 C8"},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(bytes, expected);
    }
}

// Printing has one layout, and no switch is needed to get it: members are set apart by two spaces,
// and an empty list keeps its two inner spaces. The samples above cannot show this, as they are
// compared after flattening.
TEST_F(Api, TheTextFormIsAlwaysPretty) {
    EXPECT_EQ(textOf(IDNamePair{7, "EUR"}), R"(<IDNamePair ( id=7  name="EUR" )>)");
    EXPECT_EQ(textOf(BatchesCompletedMessage()), "<BatchesCompletedMessage ( batchesCompleted=[  ] )>");

    // Read in order, the body holds the request "r2", two limit states and one usage state. Group
    // "G" has status 01, SUCCESS, and an empty reason; group "H" has 03, INVALID_GROUP, and a
    // reason of eight characters. The user "ann" has 14, which is 20 and prints as
    // MISSING_RISK_DATA. The last byte, 02, is the number 1.
    const ShpQXMessage risk =
        decodeHex(0xFA16,
                  "02 72 32 02 01 47 02 04 01 00 01 48 02 06 03 08 6E 6F 20 67 72 6F 75 70 "
                  "01 03 61 6E 6E 00 02 04 14 00 02");
    Quarrix::StaticOStream<1024> text;
    // The line break goes in first, so that the expected text can begin on a line of its own and
    // its columns line up in the source. The pointer is to the base class, yet the text has to
    // name the concrete type and its members.
    text << '\n' << *risk;
    EXPECT_STREQ(text.ends(), R"(
<RiskResponseMessage ( contents=( clRequestID="r2"
                                  limitStatus=[ ( group="G"  feedID=1  marketID=2  status=SUCCESS  reason="" )
                                                ( group="H"  feedID=1  marketID=3  status=INVALID_GROUP  reason="no group" ) ]
                                  usageStatus=[ ( user="ann"  settlDate=0  feedID=1  marketID=2  status=MISSING_RISK_DATA  reason="" ) ] )
                       numRemainingMessages=1 )>)");
}

// In these examples, a record that holds another record or a list puts each member on a line of
// its own, while a record of plain members stays on one line. In a list, each element after the
// first starts a new line below it. The expected texts are compared to the space, so a change to a
// name's length moves every line below it.
TEST_F(Api, NestedMembersStandInColumns) {
    DropCopyMessage copy;
    // Zero is not a named side, and an unnamed value prints as nothing, so the field gets a value
    // that has a name.
    copy.contents.side = Side::BID;
    copy.userID = 5;
    copy.origFeedSequenceID = -1;
    const std::string text = textOf(copy);
    EXPECT_THAT(text,
                testing::StartsWith("<DropCopyMessage ( contents=( sequenceID=0  customerClientID=\"\"  "));
    // The 19 spaces are the width of "<DropCopyMessage ( ", which puts userID right under
    // contents. The members of contents are all plain, so they stay on one line up to settlDate.
    EXPECT_THAT(text, testing::EndsWith("settlDate=0 )\n" + std::string(19, ' ') + "userID=5\n" +
                                        std::string(19, ' ') + "origFeedSequenceID=-1 )>"));

    // The same body as the MktDataMessage among the samples, where only its flattened text is
    // compared. Here its columns count: mvd holds a record and a list, so its members are spread
    // over lines, but the single entry in mdEntryList stays on one line, however long that gets.
    const ShpQXMessage view =
        decodeHex(MktDataMessage::ID,
                  "0E 06 D0 0F B8 17 A0 1F 00 88 27 00 01 01 80 E4 97 D0 12 80 80 E8 98 A9 "
                  "BF 8D 07 07 00 01 01 08 06 00 01 0E 06 54 0A");
    EXPECT_EQ("\n" + textOf(*view), R"(
<MktDataMessage ( mvd=( fmID=( marketID=7  feedID=3 )
                        timeExchange=1000
                        timeArrival=1500
                        timeHandler=2000
                        timeEnhanced=0
                        timeApiServer=2500
                        timeApiClient=0
                        isSnapshot=T
                        mdEntryList=[ ( price=1250000000  amount=1000000000000000  minAmount=-9223372036854775805  updateAction=NEW  element=LEVEL  side=BID  source=8  numberOfOrders=3  components="" ) ] )
                  fmIDsInBatch=[ ( marketID=7  feedID=3 ) ]
                  batchID=42
                  streamID=5 )>)");

    const APIFeed feed{"F1",
                       "X1",
                       2,
                       6,
                       {APIMarket{12, "ABC", 2, QXFloat(100'000), QXFloat(10'000), InstrumentType::SPOT,
                                  StandardTenor::SP}}};
    // With one market in the list, the closing bracket stays on the market's line. Printing a
    // record alone gives the same form as a message, with its own name in front.
    EXPECT_EQ("\n" + textOf(feed), R"(
<APIFeed ( name="F1"
           exchangeName="X1"
           feedID=2
           flags=6
           marketList=[ ( marketID=12  name="ABC"  feedID=2  bigIncrement=100000  minIncrement=10000  instrumentType=SPOT  settlementDate=SP ) ] )>)");

    SubscribeMessage subscribe;
    subscribe.sub = {APIType::MARKETDATA, 2, 12};
    subscribe.sticky = true;
    // The nested `sub` has plain members only, so it stays on one line although the record around
    // it is spread out.
    EXPECT_EQ("\n" + textOf(subscribe), R"(
<SubscribeMessage ( sub=( apiType=MARKETDATA  feedID=2  marketID=12 )
                    clSubID=""
                    sticky=T
                    sessionID=0
                    timestamp=0 )>)");

    // Values are given by position, and many neighbours are strings, so a member that moves within
    // the type would still compile here. The distinct amounts, such as "1000000", "5" and "25",
    // are what shows a swap in the text.
    const TradeLimit limit{"L1", "G", 1,  2, CcyType::BASE, "1000000", "5", "0", "0", "25", "10",
                           "",   "",  80, -1};
    const TradeState state{"G", "15", "0", "0", "18", "0", "0", 1, 2, CcyType::BASE, 0, -1};
    // Holds lists of one and lists of two side by side. The two group names and the two market
    // rates go on separate lines, indented to the first element, even when the list lies inside an
    // element of another list.
    const TradeLimitData page{"d2",
                              {limit},
                              {state},
                              {TradeHierarchy{"ann", {"G", "H"}}},
                              {MarketRate{2, 0, "1.25"}, MarketRate{3, 0, "0.8"}},
                              2,
                              false};
    EXPECT_EQ("\n" + textOf(page), R"(
<TradeLimitData ( clDataID="d2"
                  groupLimits=[ ( limitID="L1"  groupName="G"  feedID=1  marketID=2  ccyType=BASE  nopAmount="1000000"  dslAmount="5"  positionAmount="0"  pendingAmount="0"  singleAmount="25"  throttleCap="10"  adminName=""  contacts=""  nopWarnPct=80  dslWarnPct=-1 ) ]
                  groupStates=[ ( groupName="G"  boughtBase="15"  soldBase="0"  boughtCounter="0"  soldCounter="18"  pendingBoughtBase="0"  pendingSoldBase="0"  feedID=1  marketID=2  ccyType=BASE  settlTime=0  syncTime=-1 ) ]
                  userHierarchy=[ ( userName="ann"
                                    groupNames=[ "G"
                                                 "H" ] ) ]
                  marketRates=[ ( marketID=2  settlTime=0  rate="1.25" )
                                ( marketID=3  settlTime=0  rate="0.8" ) ]
                  numRemainingMessages=2
                  isSnapshot=F )>)");

    // 99 is no named reject reason, so nothing stands behind "reason=", and the members after it
    // must still be printed. All members are plain, hence the single line.
    OrderRejected rejected{7, 42, "A", "", 0, 0, 0, 0, 1, 2, RejectReason::Type{99}, ""};
    EXPECT_EQ(textOf(rejected),
              R"(<OrderRejected ( sequenceID=7  orderID=42  clOrdID="A"  modelID=""  )"
              R"(timeExchange=0  timeHandler=0  timeApiServer=0  timeApiClient=0  feedID=1  )"
              R"(marketID=2  reason=  text="" )>)");
}

TEST_F(Api, ATextFormThatOutgrowsItsBufferIsCut) {
    TradeLimitData page;
    // Far more than the text may hold: at only 132 characters for each element, 2000 of them would
    // already make 264000.
    page.groupLimits.resize(2000);
    // The limit is 256 times 1024 characters. A longer text is cut at that size, without an
    // exception and without a mark at the cut.
    EXPECT_EQ(textOf(page).size(), 262144u);

    BatchUnregisterMessage unregister;
    unregister.batchDefID = 5;
    // Shows the cut in small. The stream takes all 13 characters, but ends() gives the last place
    // to the terminating zero, so the string that it returns has 12. What does not fit is dropped
    // and does not overrun the buffer.
    Quarrix::StaticOStream<13> room;
    room << "x" << unregister;
    EXPECT_EQ(room.size(), 13u);
    EXPECT_STREQ(room.ends(), "x<BatchUnreg");
}

// Printing may lose what encoding must keep. The description is three bytes long and has a zero in
// the middle: its text stops at the zero and shows only "a". The level C8 is 200, which has no
// name and prints as nothing. Encoding gives back all five bytes, so an unknown level survives
// being passed on.
TEST_F(Api, UnnamedBytesPassThroughAndPrintAsNothing) {
    const ShpQXMessage message = decodeHex(InsertLogMessage::ID, "03 61 00 62 C8");
    EXPECT_EQ(textOf(*message), R"(<InsertLogMessage ( description="a"  level= )>)");
    EXPECT_EQ(encodeHex(*message), "03 61 00 62 C8");
}

// Four cases: an identifier that no type has, a body without its only member, one that lacks the
// level behind the string, and one with two bytes too many. The first three give null rather than
// an exception. The last is accepted, and the surplus is gone when the message is encoded again.
TEST_F(Api, DecodingGivesNothingForWhatIsNoMessageAndIgnoresWhatFollowsOne) {
    EXPECT_FALSE(decodeHex(0xF209, "00"));
    EXPECT_FALSE(decodeHex(TestMessage::ID, ""));
    EXPECT_FALSE(decodeHex(InsertLogMessage::ID, "02 68 69"));
    EXPECT_EQ(encodeHex(*decodeHex(TestMessage::ID, "03 FF FF")), "03");
}

// The two bytes FF FF announce a list far longer than the three bytes behind them could fill. The
// count has to be refused before the list is resized; otherwise a few bytes of input could ask for
// a large allocation. The capacity of 0 shows that nothing was reserved.
TEST_F(Api, ACountBeyondTheBytesLeftAllocatesNothing) {
    ConfigMessage config;
    // This helper reports the refusal by throwing, unlike QXMessage::decodeMessage, which returns
    // null.
    EXPECT_THROW(decode(fromHex("FF FF 00 00 00"), config), Sorvik::CodecError);
    EXPECT_EQ(config.feedsList.capacity(), 0u);
}

// The first member that differs decides, so "z" against "" no longer matters once the keys differ.
// The byte 80 counts as 128: taken as a signed character, it would be negative and sort before the
// end of "ab". For lists, too, an element weighs more than the length: 1, 9, 9 comes before 2.
TEST_F(Api, StringsOrderAsUnsignedBytesAndAPrefixComesFirst) {
    EXPECT_LT((KeyValuePair{"ab", "z"}), (KeyValuePair{"ab\x80", ""}));
    EXPECT_LT((Heartbeat{0, {1, 2}}), (Heartbeat{0, {1, 2, 0}}));
    EXPECT_LT((Heartbeat{0, {1, 9, 9}}), (Heartbeat{0, {2}}));
}

TEST_F(Api, EnumerationsConvertBetweenValuesNamesAndPositions) {
    // The conversions below run after this call, so the names must remain usable once ProtoInit is
    // finalized.
    ProtoInit::finalize();
    EXPECT_STREQ(APIResult::toString(253), "NOT_IMPLEMENTED");
    EXPECT_EQ(APIResult::fromString("SOCKERR_DNS"), 101);
    EXPECT_EQ(APIResult::fromValue(0), APIResult::OK);
    // A position is the place in the order of declaration, not the value: SOCKERR_DNS has the
    // value 101 but stands sixth, at position 5. NOT_CONNECTED has the value 20 and stands at
    // position 11.
    EXPECT_EQ(APIResult::toIndex(APIResult::SOCKERR_DNS), 5);
    EXPECT_EQ(APIResult::fromIndex(11), APIResult::NOT_CONNECTED);
    EXPECT_EQ(textOf(Side::OFR), "OFR");

    // One value below the named ones, one just above them and the largest byte.
    for (const unsigned char unnamed : {0, 9, 255}) {
        EXPECT_FALSE(OrderType::isValid(unnamed));
        EXPECT_EQ(OrderType::toString(unnamed), nullptr);
        // The answer 0 is also the position of MARKET, so a position alone does not tell whether
        // the value was valid; isValid has to be asked for that.
        EXPECT_EQ(OrderType::toIndex(OrderType::Type{unnamed}), 0);
        // The name is null, and inserting a null string marks the stream as bad. A standard stream
        // then drops whatever is written after it until its state is cleared.
        EXPECT_TRUE((std::ostringstream() << OrderType::Type{unnamed}).bad());
    }
    // OrderType has eight values at the positions 0 to 7, so 8 is the first one out of range. It
    // falls back to the first value and does not throw, unlike fromValue.
    EXPECT_EQ(OrderType::fromIndex(8), OrderType::MARKET);
}

/// "Name length: NAME=value ..." in the order of positions, read back through every conversion.
template <class E>
std::string tableOf() {
    // _maxValue is one above the largest named value: OrderType ends with 8 and shows 9 here. It
    // is therefore no count of the values, which is _nbValues.
    std::string table = std::string(E::Name) + " " + std::to_string(E::_maxValue) + ":";
    // Goes by position, since values may have gaps and need not rise: MatchStatus lists PENDING=3
    // before DONE=0. Each value has to come back from its position, its name and its number alike.
    for (unsigned char index = 0; index < E::_nbValues; ++index) {
        const typename E::Type value = E::fromIndex(index);
        const char* name = E::toString(value);
        EXPECT_EQ(E::toIndex(value), index);
        EXPECT_EQ(E::fromString(name), value);
        EXPECT_EQ(E::fromValue(value), value);
        table += std::string(" ") + name + "=" + std::to_string(E::toValue(value));
    }
    unsigned named = 0;
    // Tries all 256 bytes, so a value that is valid but missing from the positions is found as
    // well. The counter is wider than a byte because an unsigned char could never exceed
    // UINT8_MAX.
    for (unsigned value = 0; value <= UINT8_MAX; ++value) {
        if (E::isValid(static_cast<unsigned char>(value))) {
            ++named;
        } else {
            // The value has to appear in the message as a decimal number, not as the character
            // with that code, which is what streaming an unsigned char would give.
            EXPECT_THAT([&] { E::fromValue(static_cast<unsigned char>(value)); },
                        ThrowsMessage<std::invalid_argument>(StrEq(
                            "Invalid value for " + std::string(E::Name) + ": " + std::to_string(value))));
        }
    }
    // Together with the loop over the positions, this shows that the valid values and the listed
    // ones are the same set.
    EXPECT_EQ(named, E::_nbValues) << E::Name;
    return table;
}

// The numbers go over the wire as raw bytes, so a changed value would be read as something else by
// a peer that still has the old one. The order matters too, as it fixes the positions. A new value
// has to be added here at its place, and the number before the colon rises if the value is the
// largest.
TEST_F(Api, EveryEnumerationHasItsValuesNamesAndPositions) {
    // clang-format off
    const std::pair<std::string, std::string> tables[] = {
        {tableOf<LogLevel>(), "LogLevel 7: LOGMESSAGE=0 LOGCRITICAL=1 LOGERROR=2 LOGWARN=3 LOGINFO=4 LOGTRACE=5 LOGDEBUG=6"},
        {tableOf<Side>(), "Side 5: BID=1 OFR=2 BOTH=3 MIDPOINT=4"},
        {tableOf<MDElement>(), "MDElement 14: LEVEL=1 AMOUNT_CONS=2 SPREAD_CONS=3 LOCAL_BEST=4 EXCHANGE_BEST=5 LAST_TRADE=6 "
                               "LAST_TRADE_NO_SIDE=7 WORST_TRADE=8 LEVEL_QUOTE=9 LEVEL_QUOTE_AMT_TIER=10 QUOTE=11 "
                               "QUOTE_AMT_TIER=12 ORDER=13"},
        {tableOf<MDSource>(), "MDSource 9: MARKET_DATA=1 OBSCURE=2 ENHANCEMENT=4 QX_BOOK=8"},
        {tableOf<MDUpdateAction>(), "MDUpdateAction 3: NEW=0 CHANGE=1 DELETE=2"},
        {tableOf<OrderStatus>(), "OrderStatus 4: PARTIALLY_FILLED=1 FILLED=2 ACCEPTED=3"},
        {tableOf<TimeInForce>(), "TimeInForce 5: DAY=0 GTC=1 IOC=3 FOK=4"},
        {tableOf<MatchStatus>(), "MatchStatus 5: PENDING=3 DONE=0 ERROR=4"},
        {tableOf<OrderType>(), "OrderType 9: MARKET=1 LIMIT=2 STOP=3 STOPLIMIT=4 MARKETLIMIT=5 PREVIOUSLY_QUOTED=6 "
                               "VWAP_SWEEP=7 PREVIOUSLY_QUOTED_AMT_TIER=8"},
        {tableOf<RejectReason>(), "RejectReason 255: NOT_SUBSCRIBED=0 UNKNOWN_SYMBOL=1 EXCHANGE_NOT_AVAILABLE=2 CREDIT_LOW=3 "
                                  "DUPLICATE_ORDER=6 INCORRECT_QUANTITY=13 INCORRECT_PRICE=17 INVALID_ORDER=18 "
                                  "INVALID_FEED=20 INVALID_MARKET=21 FEED_DOWN=22 INVALID_ORDER_TYPE=23 "
                                  "INVALID_TIME_IN_FORCE=24 INVALID_CLORDID=25 UNKNOWN_ORDER=27 TOO_MANY_ORDER_SUBMITS=28 "
                                  "RESEND_REQUESTED=29 MARKET_NOT_ACTIVE=30 LOCKED_USER=31 EXCEEDS_NOP_LIMIT=32 "
                                  "EXCEEDS_DSL_LIMIT=33 EXCEEDS_POSITION_LIMIT=34 EXCEEDS_PENDING_LIMIT=35 "
                                  "EXCEEDS_SINGLE_LIMIT=36 TRADE_LIMIT_RESTRICTION=40 INVALID_MODEL=45 "
                                  "INVALID_MIN_AMOUNT=46 NOT_APPLICABLE=254"},
        {tableOf<CancelRejectReason>(), "CancelRejectReason 255: TOO_LATE_TO_CANCEL=0 UNKNOWN_ORDER=1 "
                                        "DUPLICATE_CLORDID_RECEIVED=6 INVALID_CANCEL=11 OTHER=12 ORDER_NOT_ACTIVE=13 "
                                        "INVALID_FEED=14 INVALID_MARKET=15 NOT_IMPLEMENTED=100 FEED_DOWN=22 "
                                        "TOO_MANY_ORDER_SUBMITS=28 RESEND_REQUESTED=29 LOCKED_USER=31 EXCEEDS_NOP_LIMIT=32 "
                                        "EXCEEDS_DSL_LIMIT=33 EXCEEDS_POSITION_LIMIT=34 EXCEEDS_PENDING_LIMIT=35 "
                                        "EXCEEDS_SINGLE_LIMIT=36 TRADE_LIMIT_RESTRICTION=40 NOT_APPLICABLE=254"},
        {tableOf<APIResult>(), "APIResult 255: OK=0 COULD_NOT_CONNECT=10 TIMEOUT=11 BUFFER_FULL=12 COULD_NOT_OPEN=14 "
                               "SOCKERR_DNS=101 SOCKERR_CREATE=102 SOCKERR_CONNECT=103 SOCKERR_CLOSED=104 "
                               "SOCKERR_READING=105 SOCKERR_WRITING=106 NOT_CONNECTED=20 NOT_RUNNING=21 IS_CONNECTED=22 "
                               "IS_RUNNING=23 IS_STOPPING=24 EXCEPTION_THROWN=25 PROTOCOL_ERROR=30 "
                               "INCOMPATIBLE_PROTOCOL=31 INVALID_USER=32 INVALID_PASSWORD=33 USER_ALREADY_CONNECTED=34 "
                               "COULD_NOT_LOGIN=35 INVALID_FEED=40 INVALID_MARKET=41 INVALID_ORDERID=42 "
                               "INVALID_BATCHID=43 INVALID_CLIENT_ORDERID=44 DUPLICATE_CLIENT_ORDERID=45 "
                               "INVALID_MARKETDATA_FEED=46 INVALID_TRADING_FEED=47 USER_LOCKED=48 SYSTEM_LOCKED=49 "
                               "ADMIN_HANDLER_FAULT=50 INVALID_PARAMETER=252 NOT_IMPLEMENTED=253 NOT_APPLICABLE=254"},
        {tableOf<ExchEventType>(), "ExchEventType 13: CREDITAVAILABLE=1 CREDITLOW=2 CREDITEXHAUSTED=3 TRADEDATEROLLOVER=4 "
                                   "VALUEDATEROLLOVER=5 TRADING_OPEN=6 TRADING_CLOSED=7 ERROR=10 PRE_OPEN=11 NO_CANCEL=12"},
        {tableOf<APIType>(), "APIType 5: MARKETDATA=0 TRADING=1 DROPCOPY=2 MARKET_MAKER_PRICING=3 MARKET_MAKER_TRADING=4"},
        {tableOf<APITest>(), "APITest 10: NONE=0 INVOKE_EVENT_REPORT=1 FORCE_LOCAL_DISCONNECT=2 FORCE_REMOTE_DISCONNECT=3 "
                             "TEST_FULL_BUFFER=4 FORCE_DISCONNECT_FEEDS=5 EXTRA_TEST2=6 EXTRA_TEST3=7 EXTRA_TEST4=8 "
                             "EXTRA_TEST5=9"},
        {tableOf<UserType>(), "UserType 7: INTERNAL=0 REGULAR=1 ADMIN=2 MONITORED=3 MODEL=4 MARKET_MAKER=5 SUPER=6"},
        {tableOf<ReplayStatus>(), "ReplayStatus 3: DONE=1 REJECTED=2"},
        {tableOf<CancelReason>(), "CancelReason 5: CANCEL_REQUESTED=1 BY_EXCHANGE=2 ORDER_MODIFIED=3 BY_ADMIN=4"},
        {tableOf<ConnectionResponse>(), "ConnectionResponse 9: SUCCESS=0 FAILED_INVALID_USER=1 FAILED_INVALID_PASSWORD=2 "
                                        "FAILED_USER_ALREADY_CONNECTED=3 FAILED_OTHER=4 FAILED_INCOMPATIBLE_PROTOCOL=5 "
                                        "FAILED_USER_LOCKED=7 FAILED_SYSTEM_LOCKED=8"},
        {tableOf<CcyType>(), "CcyType 3: MARKET=0 BASE=1 COUNTER=2"},
        {tableOf<RiskStatus>(), "RiskStatus 21: SUCCESS=1 INVALID_PERMISSIONS=2 INVALID_GROUP=3 INVALID_USER=4 "
                                "INVALID_ADMIN=5 INVALID_FEED=6 INVALID_MARKET=7 INVALID_SETTLDATE=8 INVALID_AMOUNT=9 "
                                "INVALID_DROPCOPY_SEQID=10 INVALID_DROPCOPY_FEED=11 MISSING_RISK_DATA=20"},
        {tableOf<LockStatus>(), "LockStatus 3: SUCCESS=1 ERROR=2"},
        {tableOf<InstrumentType>(), "InstrumentType 6: SPOT=1 FUTURE=2 FORWARD=3 NDF=4 SWAP=5"},
        {tableOf<StandardTenor>(), "StandardTenor 26: NA=0 TOD=1 TOM=2 ON=3 TN=4 SP=5 SN=6 W1=7 W2=8 W3=9 M1=10 M2=11 "
                                   "M3=12 M4=13 M5=14 M6=15 M7=16 M8=17 M9=18 M10=19 M11=20 Y1=21 M15=22 M18=23 M21=24 "
                                   "Y2=25"},
        {tableOf<FeedFlag>(), "FeedFlag 10: MARKET_DATA=1 TRADING=2 BATCHING=3 DROPCOPY=4 GTC=5 IOC=6 FOK=7 AGGREGATE=8 "
                              "MARKET_MAKING=9"},
        {tableOf<SubscriptionStatus>(), "SubscriptionStatus 4: INVALID=0 ENABLED=1 DISABLED=2 ERROR=3"},
        {tableOf<QuoteRequestRejectReason>(), "QuoteRequestRejectReason 9: OTHER=1 UNKNOWN_SYMBOL=2 NOT_ALLOWED=3 PASS=4 "
                                              "EXCEEDS_LIMIT=5 NOT_AVAILABLE=6 INVALID_SETTLDATE=7 INVALID_AMOUNT=8"},
        {tableOf<QuoteStatus>(), "QuoteStatus 255: EXPIRED=1 REJECTED=2 CANCELED=3 NOT_APPLICABLE=254"},
        {tableOf<TradeStatus>(), "TradeStatus 255: REJECTED=1 CANCEL_REQUESTED=2 NOT_APPLICABLE=254"},
        {tableOf<QuoteCancelType>(), "QuoteCancelType 6: CANCEL_FOR_SYMBOL=1 CANCEL_ALL_QUOTES=4 "
                                     "CANCEL_QUOTE_SPECIFIED_IN_QUOTE_ID=5"},
    };
    // clang-format on
    for (const auto& [table, expected] : tables) {
        // The checks inside tableOf have already run while the array was built; what remains is to
        // compare the written-out tables.
        EXPECT_EQ(table, expected);
    }
}

TEST_F(Api, EnumerationsSayWhatTheyCannotConvert) {
    const auto fails = [](const char* text) { return ThrowsMessage<std::invalid_argument>(StrEq(text)); };
    // 9 is the smallest number above the named values, the same as _maxValue, which is thus itself
    // not a valid value.
    EXPECT_THAT([] { OrderType::fromValue(9); }, fails("Invalid value for OrderType: 9"));
    // Names are matched with their case: "limit" is refused although LIMIT exists.
    EXPECT_THAT([] { OrderType::fromString("limit"); },
                fails("Invalid string 'limit' for converting to enum OrderType."));
    // A null pointer is reported as an empty string and is not read.
    EXPECT_THAT([] { OrderType::fromString(nullptr); },
                fails("Empty string for converting to enum OrderType."));
}

// Uses no fixture, because it needs a process in which the names have not been set up. Suites
// whose names end in DeathTest are run by GoogleTest before the others.
TEST(EnumerationDeathTest, NamesNeedTheStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, in which no other test has run
    // The pattern is searched for in what the dying process writes to its error output, so the
    // failed assertion has to mention _initialized.
    EXPECT_DEATH(Side::toString(1), "_initialized");
    // The backend's enumerations make the same demand, even for isValid, which returns no name.
    // The pattern is a regular expression, so the parentheses of the signature are escaped.
    EXPECT_DEATH(Quarrix::Side::isValid(1),
                 "static bool Quarrix::Side::isValid\\(unsigned char\\).*_initialized");
}

}  // namespace
}  // namespace QXAPI
