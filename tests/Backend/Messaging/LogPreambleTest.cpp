/*
 * Checks the messages that open a binary log and the way a reader gets the schema signature back
 * out of them. The helpers encode a message into a body, wrap it as a log record and pass the
 * bytes to getLogSignature(). The tests then cut, pad or alter a good version record to find out
 * which damage still leaves a usable signature.
 */
#include "qxapi/Backend/Messaging/QXMessaging/LogPreamble.h"

#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qxapi/Backend/Version/QXVersion.h"
#include "tests/support/LogInMemory.h"
#include "tests/support/Messaging.h"

namespace Quarrix {
namespace {

using namespace Testing;

// Encodes into a buffer of the largest message size, then trims it to the length that
// encodeMessage() returns.
std::string bodyOf(const ShpMessage& message) {
    std::string body(MESSAGE_BUFFER_SIZE, '\0');
    body.resize(Message::encodeMessage(message, body.data(), body.size()));
    return body;
}

std::string versionRecord(const std::string& body) {
    return logRecord(VersionMessage::ID, 1, body);
}

std::optional<std::string> signatureOf(const std::string& log) {
    // The marker shows that a failed search leaves the caller's string as it was.
    std::string signature = "unchanged";
    testing::internal::CaptureStderr();
    const bool found = getLogSignature(openLog(log).get(), signature);
    testing::internal::GetCapturedStderr();
    if (found) {
        return signature;
    }
    EXPECT_EQ(signature, "unchanged");
    return std::nullopt;
}

struct LogPreambleTest : testing::Test {
    // Must stay the first member: members are initialized in this order, and the next one
    // dereferences `__protocol`.
    MessagingScope messaging;
    const std::string signature = __protocol->getSignature();
    const std::string versionBody = bodyOf(getVersionMessage(0));
};

TEST_F(LogPreambleTest, DescribesTheBuildTheSchemasAndTheProcess) {
    const ShpMessage message = getVersionMessage(-1);
    const auto& version = payloadOf<VersionMessage>(message);
    EXPECT_STREQ(version.program.c_str(), "Kestrine");
    EXPECT_EQ(version.version_major, 3);
    EXPECT_EQ(version.version_minor, 14);
    EXPECT_EQ(version.version_micro, 0);
    EXPECT_STREQ(version.revision.c_str(), Version::REVISION);
    EXPECT_STREQ(version.platform.c_str(), Version::VERBOSE_PLATFORM);
    EXPECT_STREQ(version.protosig.c_str(), __protocol->getSignatureAPI());
    EXPECT_EQ(version.syncSize, -1);
    EXPECT_EQ(version.extra1.c_str(), signature);
    EXPECT_EQ(version.extra2.c_str(), std::to_string(::getpid()));
    EXPECT_STREQ(version.extra3.c_str(), "cpp");

    const ShpMessage definition = getProtocolDefinitionMessage();
    EXPECT_TRUE(payloadOf<ProtocolDefinitionMessage>(definition).proto == "(Not supported.)");
}

TEST_F(LogPreambleTest, FindsTheSignatureOnlyInALeadingVersionRecord) {
    const std::string version = versionRecord(versionBody);
    const std::string definition =
        logRecord(ProtocolDefinitionMessage::ID, 1, bodyOf(getProtocolDefinitionMessage()));

    EXPECT_EQ(signatureOf(version + definition), signature);
    EXPECT_EQ(signatureOf(definition + version), std::nullopt);
    EXPECT_EQ(signatureOf(""), std::nullopt);
    EXPECT_EQ(signatureOf(version.substr(0, version.size() - 1)), std::nullopt);

    // NULs after the last field do no harm up to a body of 32758 bytes; one byte more and the
    // record is refused.
    std::string padded = versionBody;
    padded.resize(32768 - 10);
    EXPECT_EQ(signatureOf(versionRecord(padded)), signature);
    EXPECT_EQ(signatureOf(versionRecord(padded + 'x')), std::nullopt);
}

TEST_F(LogPreambleTest, TakesFromADamagedRecordOnlyAWholeSignature) {
    // The fields after the signature may be missing, but a body that ends one byte before
    // `signatureEnd` yields nothing.
    const size_t signatureEnd = versionBody.find(signature) + signature.size();
    for (size_t size = 0; size < versionBody.size(); ++size) {
        EXPECT_EQ(signatureOf(versionRecord(versionBody.substr(0, size))),
                  size >= signatureEnd ? std::optional(signature) : std::nullopt)
            << size;
    }

    std::string wrongLength = versionBody;
    // For a signature of 32 characters this is the byte right before its text. A value of 31 there
    // contradicts the text, and the signature is refused.
    wrongLength[signatureEnd - 33] = 31;
    EXPECT_EQ(signatureOf(versionRecord(wrongLength)), std::nullopt);
}

TEST_F(LogPreambleTest, TakesWhateverASoundRecordCallsItsSignature) {
    const ShpMessage foreign = Message::CREATE_MESSAGE(VersionMessage);
    // The signature need not match that of `__protocol`. Four bytes are stored, but the result
    // ends at the embedded NUL.
    payloadOf<VersionMessage>(foreign).extra1.assign("v2\0x", 4);
    EXPECT_EQ(signatureOf(versionRecord(bodyOf(foreign))), "v2");
}

}  // namespace
}  // namespace Quarrix
