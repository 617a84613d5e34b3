#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"

namespace wharfside::parley {
namespace {

TEST(ParleyError, EveryCaseHasItsNameAsRawValueAndASentenceOfItsOwn) {
    const auto cases = allCases<ParleyError>();
    ASSERT_EQ(cases.size(), 18u);
    std::set<std::string_view> sentences;
    for (const auto error : cases) {
        EXPECT_EQ(fromRaw<ParleyError>(toRaw(error)), error) << toRaw(error);
        EXPECT_FALSE(errorDescription(error).empty()) << toRaw(error);
        sentences.insert(errorDescription(error));
    }
    EXPECT_EQ(sentences.size(), cases.size());
    EXPECT_EQ(toRaw(ParleyError::credentialOperationPending), "credentialOperationPending");
    EXPECT_EQ(toRaw(ParleyError::invalidFrame), "invalidFrame");
}

TEST(ParleyError, OnlyTheExactCaseNameParses) {
    for (const char* text : {"busy ", " busy", "Busy", "BUSY", "invalidframe", "", "invalid_frame"})
        EXPECT_EQ(fromRaw<ParleyError>(text), std::nullopt) << '"' << text << '"';
}

TEST(ParleyError, DescriptionsAreTheFixedSentences) {
    const std::pair<ParleyError, std::string_view> cases[] = {
        {ParleyError::unsupportedVersion, "The peer uses an unsupported Parley protocol version."},
        {ParleyError::permissionDenied, "This integration does not have permission."},
        {ParleyError::credentialOperationPending,
         "A keyring operation is unresolved. Do not repeat pairing or assume revocation completed; reload "
         "after it finishes."},
        {ParleyError::eventOverflow, "Events were missed. Reconnect to obtain a fresh snapshot."},
        {ParleyError::credentialStorage,
         "Credentials could not be accessed securely in the desktop's keyring (Secret Service)."},
    };
    for (const auto& [error, sentence] : cases) EXPECT_EQ(errorDescription(error), sentence);
}

TEST(ParleyError, IsThrownAsTheTypedErrorWithTheCaseNameAsCode) {
    try {
        fail(ParleyError::busy);
        FAIL() << "nothing thrown";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "busy");
        EXPECT_EQ(error.message(), "The connection has reached its work limit.");
        EXPECT_STREQ(error.what(), "The connection has reached its work limit.");
        EXPECT_EQ(parleyErrorOf(error), ParleyError::busy);
    }
    // The typed error also carries other layers' codes; those are no Parley case.
    EXPECT_EQ(parleyErrorOf(MCPHostError::invalidArgument("No such dock")), std::nullopt);
}

}  // namespace
}  // namespace wharfside::parley
