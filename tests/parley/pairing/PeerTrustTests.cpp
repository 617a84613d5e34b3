/*
 * Checks when evaluatePeerTrust accepts a certificate chain for a pinned public key, and what a
 * refusal leaves in the diagnostic trail. The certificates come from makeTLSIdentity, while the
 * pin is derived separately from the credential, as the other end of a pairing would do it. Most
 * cases call the check directly through an OpenSSL stack. The diagnostics cases run a child
 * process instead, so that the environment variable is in place before that process starts, and
 * read its verdicts and recorded lines back as JSON.
 */
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <nlohmann/json.hpp>
#include <vector>

#include "TestPaths.h"
#include "parley/core/TransportDiagnostics.h"
#include "parley/pairing/PeerTrust.h"
#include "parley/pairing/TLSIdentity.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::parley {
namespace {

const PairingCredential kCredential(*Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), Bytes(32, 0x5A));

// sk_X509_free drops the stack but not the certificates in it, so the identities keep ownership
// and must live until the call returns. An empty list gives an empty stack, not a null one; the
// null chain is tested apart.
bool trusts(std::vector<X509*> certificates, const Bytes& pin) {
    STACK_OF(X509)* chain = sk_X509_new_null();
    for (X509* certificate : certificates) sk_X509_push(chain, certificate);
    const bool trusted = evaluatePeerTrust(chain, pin);
    sk_X509_free(chain);
    return trusted;
}

TEST(PeerTrust, OnlyTheOneCertificateOfThePinnedKeyIsTrusted) {
    const auto server = makeTLSIdentity(kCredential, TLSRole::server);
    const auto client = makeTLSIdentity(kCredential, TLSRole::client);
    const auto stranger = makeTLSIdentity(PairingCredential::random(), TLSRole::server);
    const Bytes serverPin = deriveTLSPrivateKey(kCredential, TLSRole::server).publicKey();
    const Bytes clientPin = deriveTLSPrivateKey(kCredential, TLSRole::client).publicKey();
    // The key is 65 bytes long, so these two pins have 64 and 66. Comparing over the shorter
    // length alone would accept both.
    Bytes truncatedPin = serverPin;
    truncatedPin.pop_back();
    Bytes longerPin = serverPin;
    longerPin.push_back(0);

    EXPECT_TRUE(trusts({server.certificate.get()}, serverPin));
    EXPECT_TRUE(trusts({client.certificate.get()}, clientPin));
    EXPECT_FALSE(trusts({server.certificate.get(), client.certificate.get()}, serverPin));
    // Even a repeat of the right certificate is refused: the chain must hold exactly one, whatever
    // the second is.
    EXPECT_FALSE(trusts({server.certificate.get(), server.certificate.get()}, serverPin));
    EXPECT_FALSE(trusts({client.certificate.get()}, serverPin));
    EXPECT_FALSE(trusts({stranger.certificate.get()}, serverPin));
    EXPECT_FALSE(trusts({server.certificate.get()}, truncatedPin));
    EXPECT_FALSE(trusts({server.certificate.get()}, longerPin));
    EXPECT_FALSE(trusts({server.certificate.get()}, {}));
    EXPECT_FALSE(trusts({}, serverPin));
    EXPECT_FALSE(evaluatePeerTrust(nullptr, serverPin));
}

TEST(PeerTrust, TheCertificateMustBeWithinItsDatesNow) {
    const Bytes pin = deriveTLSPrivateKey(kCredential, TLSRole::server).publicKey();
    const Date now = platform::Clock::system().now();
    // A certificate starts one day before it is made and ends 30 days after. Made two days ahead,
    // its start is still one day away; made 31 days ago, it ended yesterday.
    const std::pair<double, bool> cases[] = {
        {-29 * 86400.0, true},   // made 29 days ago: still valid
        {-31 * 86400.0, false},  // its 30 days are over
        {2 * 86400.0, false},    // made for two days ahead: not yet valid
    };
    for (const auto& [offset, trusted] : cases) {
        const platform::sim::ManualClock clock(now.addingSeconds(offset));
        EXPECT_EQ(trusts({makeTLSIdentity(kCredential, TLSRole::server, clock).certificate.get()}, pin),
                  trusted)
            << offset;
    }
}

TEST(PeerTrust, ACertificateWhoseSignatureDoesNotMatchIsRefused) {
    const Bytes pin = deriveTLSPrivateKey(kCredential, TLSRole::server).publicKey();
    Bytes der = makeTLSIdentity(kCredential, TLSRole::server).certificateDER;
    // Flipping one bit leaves the DER lengths as they were, so the certificate still parses and
    // its key still equals the pin. That leaves the signature as the reason to refuse it.
    der[der.size() - 5] ^= 0x01;  // inside the signature's s
    // d2i_X509 advances the pointer it is given, hence a cursor of its own. The certificate it
    // allocates belongs to this test and is freed at the end.
    const std::uint8_t* cursor = der.data();
    X509* tampered = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    ASSERT_NE(tampered, nullptr);
    EXPECT_FALSE(trusts({tampered}, pin));
    X509_free(tampered);
}

// The probe's verdicts and lines with PARLEY_TRANSPORT_DIAGNOSTICS set to `value` (nullptr: unset).
nlohmann::json probe(const char* value) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    if (value)
        environment.insert("PARLEY_TRANSPORT_DIAGNOSTICS", value);
    else
        environment.remove("PARLEY_TRANSPORT_DIAGNOSTICS");
    process.setProcessEnvironment(environment);
    process.start(PARLEY_TRUST_PROBE, {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "the probe failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(process.readAllStandardOutput().toStdString());
}

TEST(PeerTrust, EachRefusalRecordsOneLineOnlyWithDiagnosticsOn) {
    const auto on = probe("1");
    EXPECT_EQ(on["right"], true);
    EXPECT_EQ(on["two"], false);
    EXPECT_EQ(on["otherRole"], false);
    EXPECT_EQ(on["expired"], false);
    // The accepted chain adds no line. The others follow the probe's order: two certificates, the
    // other role, then the expired one.
    EXPECT_EQ(on["events"], nlohmann::json::parse(R"([
        "trust rejected stage=chain-or-pin",
        "trust rejected stage=chain-or-pin",
        "trust rejected domain=other code=10"])"));

    // Without the cast the list would mix nullptr_t with const char* and its element type could
    // not be deduced.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "true"}) {
        const auto off = probe(value);
        EXPECT_EQ(off["right"], true);
        EXPECT_EQ(off["two"], false);
        EXPECT_EQ(off["expired"], false);
        EXPECT_EQ(off["events"], nlohmann::json::array()) << (value ? value : "unset");
    }
}

}  // namespace
}  // namespace wharfside::parley
