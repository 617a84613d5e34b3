// Presents the certificates of one pairing to the trust check as a client pinning the server's key
// would meet them: the right one, the right one followed by a second, the client role's, and one made
// 31 days ago. Prints each verdict and then the diagnostic lines recorded, as one JSON object.

#include <openssl/x509.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "parley/core/TransportDiagnostics.h"
#include "parley/pairing/PeerTrust.h"
#include "parley/pairing/TLSIdentity.h"
#include "platform/sim/ManualClock.h"

int main() {
    using namespace wharfside;
    using namespace wharfside::parley;
    const auto credential = PairingCredential(*Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
                                              Bytes(PairingCredential::kSecretBytes, 0x5A));
    const auto server = makeTLSIdentity(credential, TLSRole::server);
    const auto client = makeTLSIdentity(credential, TLSRole::client);
    platform::sim::ManualClock monthAgo(platform::Clock::system().now().addingSeconds(-31 * 86400.0));
    const auto expired = makeTLSIdentity(credential, TLSRole::server, monthAgo);
    const Bytes pin = deriveTLSPrivateKey(credential, TLSRole::server).publicKey();

    const auto verdict = [&](std::vector<X509*> certificates) {
        STACK_OF(X509)* chain = sk_X509_new_null();
        for (X509* certificate : certificates) sk_X509_push(chain, certificate);
        const bool trusted = evaluatePeerTrust(chain, pin);
        sk_X509_free(chain);
        return trusted;
    };

    nlohmann::json report;
    report["right"] = verdict({server.certificate.get()});
    report["two"] = verdict({server.certificate.get(), client.certificate.get()});
    report["otherRole"] = verdict({client.certificate.get()});
    report["expired"] = verdict({expired.certificate.get()});
    report["events"] = TransportDiagnostics::events();
    std::printf("%s\n", report.dump().c_str());
    return 0;
}
