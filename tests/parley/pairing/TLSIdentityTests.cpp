/*
 * Pins down how a pairing credential becomes a TLS key and a self-signed certificate, byte by
 * byte. The building blocks are checked first against published vectors and range limits: HKDF,
 * then the P-256 scalar. The derived role keys are then compared with a separate Python
 * implementation, and the certificate with a fixed DER layout and the openssl tool. Any change to
 * the derivation or the layout shows up here, which matters because both ends of a pairing must
 * arrive at the same keys on their own.
 */
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

#include "../ParleyTestSupport.h"
#include "PairingTestSupport.h"
#include "TestPaths.h"
#include "parley/pairing/DerivationLabels.h"
#include "parley/pairing/TLSIdentity.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::parley {
namespace {

using testing::fromHex;
using testing::runProcess;
using testing::toHex;

// A range past the end gives empty bytes, so a certificate that is too short fails the comparison
// instead of being read out of bounds.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
    if (offset + length > bytes.size()) return {};
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// A fixed credential whose secret is 00 01 .. 1F.
PairingCredential fixedCredential() {
    Bytes secret;
    for (int i = 0; i < 32; ++i) secret.push_back(static_cast<std::uint8_t>(i));
    return PairingCredential(*Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), secret);
}

// When the certificates are made: 2023-11-14 22:13:20 UTC.
const Date kIssuedAt = Date::fromUnixSeconds(1700000000.75);

// The arguments are the input key, the salt, the info and the output length. 42 bytes need two
// SHA-256 blocks, 32 + 10, so both the chaining of blocks and the cut of the last one are covered.
TEST(TLSIdentity, HKDFGivesRFC5869Case1) {
    const Bytes okm = hkdfSHA256(Bytes(22, 0x0B), fromHex("000102030405060708090a0b0c"),
                                 fromHex("f0f1f2f3f4f5f6f7f8f9"), 42);
    EXPECT_EQ(toHex(okm),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(TLSIdentity, ScalarGivesTheRFC6979P256Key) {
    const auto key = TLSPrivateKey::fromScalar(
        fromHex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721"));
    // The public key is the uncompressed point: 04, then 32 bytes of X and 32 of Y.
    EXPECT_EQ(toHex(key.publicKey()),
              "04"
              "60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
              "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
}

TEST(TLSIdentity, ScalarsOutsideOneToOrderMinusOneAreRefused) {
    const std::string order = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
    // A valid scalar lies between 1 and the order minus 1. The cases sit on both edges: 0, the
    // order and the order plus 1 are refused, while 1 and the order minus 1 (ending in 2550) pass.
    const std::pair<std::string, bool> cases[] = {
        {std::string(64, '0'), false},
        {order, false},
        {"ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632552", false},
        {std::string(64, 'f'), false},
        {"ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632550", true},
        {std::string(63, '0') + "1", true},
    };
    for (const auto& [scalar, valid] : cases) {
        if (valid) {
            EXPECT_NO_THROW(TLSPrivateKey::fromScalar(fromHex(scalar))) << scalar;
        } else {
            EXPECT_THROW(TLSPrivateKey::fromScalar(fromHex(scalar)), CryptoError) << scalar;
        }
    }
    // As a number this would be in range; it is refused because a scalar must be 32 bytes.
    EXPECT_THROW(TLSPrivateKey::fromScalar(Bytes(31, 1)), CryptoError);
}

TEST(TLSIdentity, AnotherImplementationDerivesTheSameRoleKeys) {
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    const auto credential = fixedCredential();
    // The script gets the id as text, the secret as hex and the derivation label, which is all it
    // needs to repeat the derivation.
    const auto result =
        runProcess("python3", {PARLEY_KEY_SCRIPT, QString::fromStdString(credential.id().toString()),
                               QString::fromStdString(toHex(credential.secret())),
                               QString::fromStdString(std::string(DerivationLabels::kLoopbackTLS))});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string client = toHex(deriveTLSPrivateKey(credential, TLSRole::client).publicKey());
    const std::string server = toHex(deriveTLSPrivateKey(credential, TLSRole::server).publicKey());
    // runProcess merges standard error into the output, so a warning from Python would also break
    // this exact match.
    EXPECT_EQ(result.output, "client " + client + "\nserver " + server + "\n");
    EXPECT_NE(client, server);
    EXPECT_EQ(client.size(), 130u);
}

TEST(TLSIdentity, DerivationIsDeterministicAndIgnoresTheSecretLength) {
    const auto credential = fixedCredential();
    EXPECT_EQ(deriveTLSPrivateKey(credential, TLSRole::server).publicKey(),
              deriveTLSPrivateKey(credential, TLSRole::server).publicKey());
    // The id takes part as upper-case text: another id gives another key.
    const auto otherID =
        PairingCredential(*Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3302"), credential.secret());
    EXPECT_NE(deriveTLSPrivateKey(credential, TLSRole::server).publicKey(),
              deriveTLSPrivateKey(otherID, TLSRole::server).publicKey());
    // unchecked() lets a 31-byte secret through to the derivation, which must still give a whole
    // 65-byte point.
    const auto shortSecret = PairingCredential::unchecked(credential.id(), Bytes(31, 7));
    EXPECT_EQ(deriveTLSPrivateKey(shortSecret, TLSRole::client).publicKey().size(), 65u);
}

// Credentials whose role keys both have digests beginning at or above 0x80 (a serial of 17 content
// bytes) and both below (16 bytes).
PairingCredential credentialOf(std::uint8_t fill) {
    return PairingCredential(*Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), Bytes(32, fill));
}
// A DER INTEGER is signed, so a digest whose first byte is 0x80 or more needs a 00 in front, which
// makes 17 bytes. The fill bytes 0x04 and 0x03 give the two cases only under the present
// derivation. If that changes, new fills must be found; the layout test asserts this premise.
const PairingCredential kHighSerials = credentialOf(0x04);
const PairingCredential kLowSerials = credentialOf(0x03);

TEST(TLSIdentity, CertificateHasTheFixedLayout) {
    const platform::sim::ManualClock clock(kIssuedAt);
    for (const auto& [credential, serialBytes] : {std::pair(kHighSerials, 17u), std::pair(kLowSerials, 16u)})
        for (const auto role : {TLSRole::server, TLSRole::client}) {
            SCOPED_TRACE(std::string(roleWord(role)) + " with a serial of " + std::to_string(serialBytes));
            const auto identity = makeTLSIdentity(credential, role, clock);
            const Bytes& der = identity.certificateDER;
            const Bytes& key = identity.privateKey.publicKey();
            // Every field after the serial moves up by the bytes it saves.
            const std::size_t shift = 17 - serialBytes;
            ASSERT_EQ(slice(der, 0, 2), (Bytes{0x30, 0x82}));
            // The outer length takes two bytes, high byte first, and does not count the four
            // header bytes themselves.
            EXPECT_EQ(std::size_t(der[2]) * 256 + der[3], der.size() - 4);

            // The to-be-signed part, field by field at its fixed offsets.
            const Bytes tbs = slice(der, 4, 274 - shift);
            // 0x010E is 270, which with its own four header bytes makes the 274 of the slice. A
            // 16-byte serial lowers both by one.
            EXPECT_EQ(slice(tbs, 0, 4), (Bytes{0x30, 0x82, 0x01, std::uint8_t(0x0E - shift)}));
            EXPECT_EQ(slice(tbs, 4, 5), (Bytes{0xA0, 0x03, 0x02, 0x01, 0x02}));
            // The serial comes from the SHA-256 of the 65-byte public point; its first 16 bytes
            // are used.
            const QByteArray digest = QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size())),
                QCryptographicHash::Sha256);
            ASSERT_EQ(std::uint8_t(digest[0]) >= 0x80, serialBytes == 17) << "the fixture's premise";
            // With a first byte of zero the shortest INTEGER form could drop it, and neither
            // serial length expected here would hold.
            ASSERT_NE(digest[0], 0);
            Bytes serial = serialBytes == 17 ? Bytes{0x02, 0x11, 0x00} : Bytes{0x02, 0x10};
            serial.insert(serial.end(), digest.begin(), digest.begin() + 16);
            EXPECT_EQ(slice(tbs, 9, 2 + serialBytes), serial);
            const Bytes ecdsaSHA256 = {0x30, 0x0A, 0x06, 0x08, 0x2A, 0x86,
                                       0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02};
            EXPECT_EQ(slice(tbs, 28 - shift, 12), ecdsaSHA256);
            // Lengths nest from the outside in: 0x18 is 24 bytes of set, 0x16 is 22 of sequence,
            // 0x14 is 20 of identifier and text. The text is 0x0D, 13 bytes, for both roles, so
            // the role does not move any later field.
            Bytes name = {0x30, 0x18, 0x31, 0x16, 0x30, 0x14, 0x06, 0x03, 0x55, 0x04, 0x03, 0x0C, 0x0D};
            const Bytes commonName =
                bytesFromString(role == TLSRole::server ? "Parley server" : "Parley client");
            name.insert(name.end(), commonName.begin(), commonName.end());
            EXPECT_EQ(slice(tbs, 40 - shift, 26), name);
            Bytes validity = {0x30, 0x22, 0x18, 0x0F};
            // The clock stands at 2023-11-14 22:13:20.75. The fraction is dropped, the start lies
            // one day earlier and the end 30 days later. Each time is 15 characters, so the
            // sequence holds 2 * (2 + 15) = 34 bytes, 0x22.
            const Bytes notBefore = bytesFromString("20231113221320Z");
            validity.insert(validity.end(), notBefore.begin(), notBefore.end());
            validity.insert(validity.end(), {0x18, 0x0F});
            const Bytes notAfter = bytesFromString("20231214221320Z");
            validity.insert(validity.end(), notAfter.begin(), notAfter.end());
            EXPECT_EQ(slice(tbs, 66 - shift, 36), validity);
            // Issuer and subject are the same name, as the certificate is self-signed.
            EXPECT_EQ(slice(tbs, 102 - shift, 26), name);
            // The header closes with a bit string of 0x42, 66 bytes: the count of unused bits, 00,
            // and then the 65-byte key.
            EXPECT_EQ(slice(tbs, 128 - shift, 26),
                      (Bytes{0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01,
                             0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00}));
            EXPECT_EQ(slice(tbs, 154 - shift, 65), key);
            // 0x33 is 51, the sum of the three extensions that follow: 14 + 16 + 21.
            EXPECT_EQ(slice(tbs, 219 - shift, 4), (Bytes{0xA3, 0x35, 0x30, 0x33}));
            // Critical basic constraints with an empty sequence: the CA flag is left at its
            // default, false.
            EXPECT_EQ(slice(tbs, 223 - shift, 14), (Bytes{0x30, 0x0C, 0x06, 0x03, 0x55, 0x1D, 0x13, 0x01,
                                                          0x01, 0xFF, 0x04, 0x02, 0x30, 0x00}));
            // Critical key usage: 07 says that seven bits are unused, and 80 sets the one that
            // remains, digital signature.
            EXPECT_EQ(slice(tbs, 237 - shift, 16), (Bytes{0x30, 0x0E, 0x06, 0x03, 0x55, 0x1D, 0x0F, 0x01,
                                                          0x01, 0xFF, 0x04, 0x04, 0x03, 0x02, 0x07, 0x80}));
            // Extended key usage carries no critical flag. Its last byte alone tells the roles
            // apart, 01 for server authentication and 02 for client authentication.
            EXPECT_EQ(slice(tbs, 253 - shift, 21),
                      (Bytes{0x30, 0x13, 0x06,
                             0x03, 0x55, 0x1D,
                             0x25, 0x04, 0x0C,
                             0x30, 0x0A, 0x06,
                             0x08, 0x2B, 0x06,
                             0x01, 0x05, 0x05,
                             0x07, 0x03, std::uint8_t(role == TLSRole::server ? 0x01 : 0x02)}));

            // Then the algorithm again and the signature as a bit string without unused bits.
            const std::size_t end = 278 - shift;
            EXPECT_EQ(slice(der, end, 12), ecdsaSHA256);
            // The single bytes below are read by index, so the size must be settled first.
            ASSERT_GE(der.size(), end + 15);
            EXPECT_EQ(der[end + 12], 0x03);
            EXPECT_EQ(der[end + 13], der.size() - end - 14);
            EXPECT_EQ(der[end + 14], 0x00);
            // An ECDSA signature has no fixed length: r and s lose leading zero bytes and gain a
            // 00 when the top bit is set. The smallest is 2 + 2 * 3 = 8 bytes, the largest 2 + 2 *
            // (2 + 33) = 72.
            EXPECT_GE(der.size() - end - 15, 8u);
            EXPECT_LE(der.size() - end - 15, 72u);

            // Signed with its own key, and the in-memory certificate is these bytes.
            EXPECT_EQ(X509_verify(identity.certificate.get(), identity.privateKey.handle()), 1);
            // Given a null pointer, i2d_X509 allocates the buffer, which must go back through
            // OPENSSL_free. A negative length means failure and is turned into empty bytes, which
            // then differ from der.
            unsigned char* encoded = nullptr;
            const int length = i2d_X509(identity.certificate.get(), &encoded);
            EXPECT_EQ(Bytes(encoded, encoded + std::max(length, 0)), der);
            OPENSSL_free(encoded);
            // The serial is the same at every creation, and what the other end pins for this role is
            // this certificate's key.
            EXPECT_EQ(slice(makeTLSIdentity(credential, role).certificateDER, 13, 2 + serialBytes), serial);
            EXPECT_EQ(key, deriveTLSPrivateKey(credential, role).publicKey());
        }
}

TEST(TLSIdentity, RolesDifferOnlyInKeySerialNameUsageAndSignature) {
    // The serials of both roles have 17 bytes here, so every field of one certificate lines up
    // with the same field of the other.
    const auto& credential = kHighSerials;
    const platform::sim::ManualClock clock(kIssuedAt);
    const auto server = makeTLSIdentity(credential, TLSRole::server, clock);
    const auto client = makeTLSIdentity(credential, TLSRole::client, clock);
    const auto again = makeTLSIdentity(credential, TLSRole::server, clock);
    // The comparison stops before the signature, so it makes no demand that signing twice gives
    // the same bytes.
    EXPECT_EQ(slice(server.certificateDER, 4, 274), slice(again.certificateDER, 4, 274));

    std::vector<std::size_t> differing;
    // Positions are kept relative to the to-be-signed part, which starts after the four outer
    // header bytes.
    for (std::size_t i = 4; i < 278; ++i)
        if (server.certificateDER[i] != client.certificateDER[i]) differing.push_back(i - 4);
    for (const auto offset : differing) {
        // The serial starts at 9, and its tag, length and 00 are common to both, hence 12. Each
        // name text starts 13 bytes into its field, at 40 + 13 and 102 + 13. Bytes inside these
        // ranges may still agree; a difference outside them is the failure.
        const bool expected = (offset >= 12 && offset < 28) ||  // serial digest
                              (offset >= 53 && offset < 66) || (offset >= 115 && offset < 128) ||  // names
                              (offset >= 154 && offset < 219) ||                                   // key
                              offset == 273;                                                       // usage
        EXPECT_TRUE(expected) << "unexpected difference at " << offset;
    }
    EXPECT_NE(server.privateKey.publicKey(), client.privateKey.publicKey());
}

TEST(TLSIdentity, OpenSSLToolsReadAndVerifyTheCertificate) {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto role : {TLSRole::server, TLSRole::client})
        for (const auto& credential : {kHighSerials, kLowSerials}) {
            // Made at the present time, not at kIssuedAt, because openssl verify also checks the
            // dates.
            const auto identity = makeTLSIdentity(credential, role);
            const QString der = folder.filePath(QString("%1.der").arg(roleWord(role).data()));
            const QString pem = folder.filePath(QString("%1.pem").arg(roleWord(role).data()));
            // The file names depend on the role alone, so the second credential overwrites the
            // files of the first.
            QFile file(der);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(identity.certificateDER.data()),
                       static_cast<qint64>(identity.certificateDER.size()));
            // Closing flushes the buffered bytes, so that openssl reads a complete file.
            file.close();

            const auto text =
                runProcess("openssl", {"x509", "-inform", "DER", "-in", der, "-noout", "-text"});
            ASSERT_EQ(text.exitCode, 0) << text.output;
            const std::string name = role == TLSRole::server ? "Parley server" : "Parley client";
            EXPECT_NE(text.output.find("Issuer: CN = " + name), std::string::npos) << text.output;
            EXPECT_NE(text.output.find("Subject: CN = " + name), std::string::npos);
            EXPECT_NE(text.output.find("ecdsa-with-SHA256"), std::string::npos);
            EXPECT_NE(text.output.find("CA:FALSE"), std::string::npos);
            EXPECT_NE(text.output.find("Digital Signature"), std::string::npos);
            EXPECT_NE(text.output.find(role == TLSRole::server ? "TLS Web Server Authentication"
                                                               : "TLS Web Client Authentication"),
                      std::string::npos);

            ASSERT_EQ(runProcess("openssl", {"x509", "-inform", "DER", "-in", der, "-out", pem}).exitCode, 0);
            // The certificate is both the subject and its own trust anchor. -partial_chain accepts
            // an anchor that is not a CA, and -check_ss_sig has the self-signature checked, which
            // openssl otherwise skips.
            const auto verified =
                runProcess("openssl", {"verify", "-partial_chain", "-check_ss_sig", "-CAfile", pem, pem});
            EXPECT_EQ(verified.exitCode, 0) << verified.output;
            EXPECT_NE(verified.output.find(": OK"), std::string::npos) << verified.output;
        }
}

TEST(TLSIdentity, DEREncodingUsesTheShortestLengthForm) {
    // Up to 127 the length is one byte. Above that, 0x81 or 0x82 tells how many length bytes
    // follow: 255 is 81 FF, 256 is 82 01 00.
    const std::pair<std::size_t, Bytes> cases[] = {
        {0, {0x04, 0x00}},
        {127, {0x04, 0x7F}},
        {128, {0x04, 0x81, 0x80}},
        {255, {0x04, 0x81, 0xFF}},
        {256, {0x04, 0x82, 0x01, 0x00}},
        {65535, {0x04, 0x82, 0xFF, 0xFF}},
    };
    for (const auto& [length, header] : cases) {
        const Bytes encoded = derEncode(0x04, Bytes(length, 0xEE));
        EXPECT_EQ(slice(encoded, 0, header.size()), header) << length;
        EXPECT_EQ(encoded.size(), header.size() + length) << length;
    }
    // 65536 would need a third length byte, which derEncode refuses.
    EXPECT_THROW(derEncode(0x04, Bytes(65536, 0)), std::length_error);
}

}  // namespace
}  // namespace wharfside::parley
