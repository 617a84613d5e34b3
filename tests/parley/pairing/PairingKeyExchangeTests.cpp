/*
 * Checks the key agreement behind pairing: X25519 keys and a list of transcript fields go in, and
 * a 32-byte credential secret and a short verification code come out. The agreement is held to the
 * published RFC 7748 keys, the framing of the transcript to fixed bytes, and the derivation as a
 * whole to a separate Python script. discoverableFields() supplies the transcript fields, and both
 * sides must pass the same ones in the same order to arrive at the same result.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "../ParleyTestSupport.h"
#include "PairingTestSupport.h"
#include "parley/pairing/DerivationLabels.h"
#include "parley/pairing/PairingKeyExchange.h"

namespace wharfside::parley {
namespace {

using PairingKeyExchange::PrivateKey;
using testing::bytes;
using testing::fromHex;
using testing::parleyFailureOf;
using testing::toHex;

// RFC 7748, section 6.1.
const Bytes kAlicePrivate = fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
const Bytes kAlicePublic = fromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const Bytes kBobPrivate = fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const Bytes kBobPublic = fromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
const std::string kSharedSecret = "4a5a2c0d4eaf78d3bb62920725a17ba97daac1fa1ee86fda5540968d09d91c47";

const Uuid kOfferID = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const Uuid kCredentialID = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");

// The seven fields of discoverable pairing with Alice as the provider and Bob as the consumer.
std::vector<Bytes> discoverableFields(const Bytes& providerKey = kAlicePublic,
                                      const Bytes& consumerKey = kBobPublic) {
    // The order is part of the input: the provider's key comes before the consumer's whichever
    // side is deriving. The keys are parameters so that a test can swap them or put in fresh ones.
    return {bytes(DerivationLabels::kDiscoverablePairing),
            providerKey,
            consumerKey,
            bytes(kOfferID.toString()),
            bytes(kCredentialID.toString()),
            bytes("com.example.provider"),
            bytes("com.example.consumer")};
}

TEST(PairingKeyExchange, RawKeysGiveTheRFC7748AgreementOnBothSides) {
    const auto alice = PrivateKey::fromRaw(kAlicePrivate);
    const auto bob = PrivateKey::fromRaw(kBobPrivate);
    EXPECT_EQ(toHex(alice.publicKey()), toHex(kAlicePublic));
    EXPECT_EQ(toHex(bob.publicKey()), toHex(kBobPublic));
    EXPECT_EQ(toHex(alice.sharedSecret(kBobPublic)), kSharedSecret);
    EXPECT_EQ(toHex(bob.sharedSecret(kAlicePublic)), kSharedSecret);

    const auto fresh = PrivateKey::generate();
    EXPECT_EQ(fresh.publicKey().size(), 32u);
    EXPECT_NE(fresh.publicKey(), PrivateKey::generate().publicKey());
    EXPECT_THROW(PrivateKey::fromRaw(Bytes(31, 1)), CryptoError);
}

TEST(PairingKeyExchange, TranscriptIsLengthPrefixedFieldsAndNothingElse) {
    // Each field is preceded by its length as four big-endian bytes: "abc" gives 00000003 616263
    // and the empty field gives 00000000. Without the lengths, {"ab", "c"} and {"a", "bc"} would
    // run together into the same bytes.
    EXPECT_EQ(toHex(PairingKeyExchange::transcript({bytes("abc"), {}})), "0000000361626300000000");
    EXPECT_TRUE(PairingKeyExchange::transcript({}).empty());
    const Bytes large(300, 0x5A);
    const auto framed = PairingKeyExchange::transcript({large});
    // 300 is 0x012C, so this length needs more than one byte of the prefix; 4 + 300 gives the
    // total of 304 below.
    EXPECT_EQ(toHex(Bytes(framed.begin(), framed.begin() + 4)), "0000012c");
    EXPECT_EQ(framed.size(), 304u);
}

TEST(PairingKeyExchange, HexDigitsAreTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(hexDigits({}), "");
    EXPECT_EQ(hexDigits({0x00, 0xFF}), "00FF");
    EXPECT_EQ(hexDigits({0x0A, 0xB1}), "0AB1");
}

TEST(PairingKeyExchange, BothSidesDeriveTheSameCredentialAndCode) {
    // Each side combines its own private key with the other's public key, while the fields stay
    // the same on both.
    const auto provider = PairingKeyExchange::derive(PrivateKey::fromRaw(kAlicePrivate), kBobPublic,
                                                     discoverableFields(), kCredentialID);
    const auto consumer = PairingKeyExchange::derive(PrivateKey::fromRaw(kBobPrivate), kAlicePublic,
                                                     discoverableFields(), kCredentialID);
    EXPECT_EQ(provider, consumer);
    EXPECT_EQ(provider.credential.id(), kCredentialID);
    EXPECT_EQ(provider.credential.secret().size(), 32u);
    EXPECT_TRUE(
        std::regex_match(provider.verificationCode, std::regex("^[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}$")))
        << provider.verificationCode;

    // Swapping the two keys in the transcript, or one changed byte of any field, changes both.
    const auto swapped =
        PairingKeyExchange::derive(PrivateKey::fromRaw(kAlicePrivate), kBobPublic,
                                   discoverableFields(kBobPublic, kAlicePublic), kCredentialID);
    // The private key and the peer key are as before, so the shared secret is unchanged and the
    // difference comes from the transcript alone.
    EXPECT_NE(swapped.credential.secret(), provider.credential.secret());
    EXPECT_NE(swapped.verificationCode, provider.verificationCode);
    for (std::size_t field = 0; field < discoverableFields().size(); ++field) {
        auto fields = discoverableFields();
        // back() needs a non-empty field, which holds for all seven. The credential ID argument
        // stays as it was, so for field 4 only its text in the transcript changes.
        fields[field].back() ^= 0x01;
        const auto changed =
            PairingKeyExchange::derive(PrivateKey::fromRaw(kAlicePrivate), kBobPublic, fields, kCredentialID);
        EXPECT_NE(changed.credential.secret(), provider.credential.secret()) << "field " << field;
        EXPECT_NE(changed.verificationCode, provider.verificationCode) << "field " << field;
    }
}

TEST(PairingKeyExchange, AnotherImplementationDerivesTheSameSecretAndCode) {
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    // Fresh keys each run, so the agreement is not one fixed vector; the script gets the consumer's
    // raw private key and the provider's public key.
    std::random_device random;
    Bytes consumerRaw(32);
    // The cast keeps the low eight bits of each random number. Any 32 bytes will do as a raw key,
    // since X25519 itself fixes the bits that must have a set value.
    for (auto& byte : consumerRaw) byte = static_cast<std::uint8_t>(random());
    const auto consumer = PrivateKey::fromRaw(consumerRaw);
    const auto provider = PrivateKey::generate();
    const auto fields = discoverableFields(provider.publicKey(), consumer.publicKey());

    QStringList arguments{PARLEY_KEY_EXCHANGE_SCRIPT, QString::fromStdString(toHex(consumerRaw)),
                          QString::fromStdString(toHex(provider.publicKey())),
                          QString::fromStdString(std::string(DerivationLabels::kTLSCredential)),
                          QString::fromStdString(std::string(DerivationLabels::kVerification))};
    // The fields travel as hex because two of them are raw keys, whose bytes might not survive as
    // text in an argument.
    for (const auto& field : fields) arguments << QString::fromStdString(toHex(field));
    const auto result = testing::runProcess("python3", arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // This side uses the provider's private key and the script the consumer's, so equal output
    // covers the agreement as well as the derivation.
    const auto ours = PairingKeyExchange::derive(provider, consumer.publicKey(), fields, kCredentialID);
    EXPECT_EQ(result.output,
              "secret " + toHex(ours.credential.secret()) + "\ncode " + ours.verificationCode + "\n");
}

TEST(PairingKeyExchange, PeerKeysOfAnotherLengthFailBeforeAnythingIsDerived) {
    const auto key = PrivateKey::fromRaw(kAlicePrivate);
    for (const std::size_t length : {31u, 33u, 0u})
        EXPECT_THROW(PairingKeyExchange::derive(key, Bytes(length, 9), discoverableFields(), kCredentialID),
                     CryptoError)
            << length;
    // A low-order point agrees on nothing usable.
    EXPECT_THROW(PairingKeyExchange::derive(key, Bytes(32, 0), discoverableFields(), kCredentialID),
                 CryptoError);
}

TEST(PairingKeyExchange, OnlyA32ByteSharedSecretMakesACredential) {
    // deriveCredential takes the framed transcript, where derive takes the separate fields. A
    // shared secret of the wrong size is reported as a ParleyError, not as the CryptoError that a
    // bad peer key gives.
    const auto transcript = PairingKeyExchange::transcript(discoverableFields());
    EXPECT_EQ(parleyFailureOf(
                  [&] { PairingKeyExchange::deriveCredential(Bytes(31, 1), transcript, kCredentialID); }),
              ParleyError::invalidInvitation);
    EXPECT_EQ(PairingKeyExchange::deriveCredential(Bytes(32, 1), transcript, kCredentialID).secret().size(),
              32u);
}

}  // namespace
}  // namespace wharfside::parley
