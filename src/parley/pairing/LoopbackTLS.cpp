/*
 * Builds an OpenSSL context for one role of a pairing and supplies the callbacks that OpenSSL runs
 * during each handshake. The factory derives the peer's expected public key once and registers the
 * callbacks with a pointer to the parameters object, through which they reach the credential,
 * clock and pinned key. On a server the client's hello is screened for a protocol offer and a
 * protocol is chosen; both roles present a fresh certificate and judge the peer's.
 */
#include "parley/pairing/LoopbackTLS.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstring>

#include "parley/core/ParleyError.h"
#include "parley/pairing/PeerTrust.h"

namespace wharfside::parley {

namespace {

// The ALPN list of one protocol: its length byte, then its name.
Bytes protocolList() {
    // For "parley-spike/1" this gives 15 bytes: the value 14, then the 14 characters.
    Bytes list{static_cast<std::uint8_t>(LoopbackTLSParameters::kApplicationProtocol.size())};
    list.insert(list.end(), LoopbackTLSParameters::kApplicationProtocol.begin(),
                LoopbackTLSParameters::kApplicationProtocol.end());
    return list;
}

const LoopbackTLSParameters& parametersOf(void* parameters) {
    return *static_cast<const LoopbackTLSParameters*>(parameters);
}

}  // namespace

LoopbackTLSParameters::LoopbackTLSParameters(PairingCredential credential, TLSRole role,
                                             const platform::Clock& clock)
    : credential_(std::move(credential)), role_(role), clock_(clock) {}

LoopbackTLSParameters::~LoopbackTLSParameters() {
    SSL_CTX_free(context_);
}

// A client needs this check after the handshake, because OpenSSL does not fail a handshake in
// which the server left the protocol extension unanswered. The selected name is not
// null-terminated, hence the explicit length.
bool LoopbackTLSParameters::agreedOnProtocol(const SSL* connection) {
    const unsigned char* selected = nullptr;
    unsigned int length = 0;
    SSL_get0_alpn_selected(connection, &selected, &length);
    return selected &&
           std::string_view(reinterpret_cast<const char*>(selected), length) == kApplicationProtocol;
}

int LoopbackTLSParameters::presentIdentity(SSL* connection, void* parameters) {
    const auto& self = parametersOf(parameters);
    try {
        // The connection takes its own references to the certificate and key, so this local
        // identity may end with the call.
        const TLSIdentity identity = makeTLSIdentity(self.credential_, self.role_, self.clock_);
        return SSL_use_certificate(connection, identity.certificate.get()) == 1 &&
                       SSL_use_PrivateKey(connection, identity.privateKey.handle()) == 1
                   ? 1
                   : 0;
    } catch (...) {
        // An exception must not unwind through OpenSSL's C frames; returning 0 makes the handshake
        // fail instead.
        return 0;
    }
}

int LoopbackTLSParameters::verifyPeer(X509_STORE_CTX* store, void* parameters) {
    // This callback replaces OpenSSL's own chain verification, so the decision rests wholly on
    // evaluatePeerTrust, given the certificates as the peer sent them and the pinned key.
    if (evaluatePeerTrust(X509_STORE_CTX_get0_untrusted(store), parametersOf(parameters).pinnedKey_))
        return 1;
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

// OpenSSL skips the protocol selection callback when a client sends no such extension, so its
// absence has to be caught here. Only presence is tested; selectProtocol compares the names.
int LoopbackTLSParameters::requireProtocolOffer(SSL* connection, int* alert, void*) {
    const unsigned char* offer = nullptr;
    std::size_t length = 0;
    if (SSL_client_hello_get0_ext(connection, TLSEXT_TYPE_application_layer_protocol_negotiation, &offer,
                                  &length) == 1)
        return SSL_CLIENT_HELLO_SUCCESS;
    *alert = SSL_AD_NO_APPLICATION_PROTOCOL;
    return SSL_CLIENT_HELLO_ERROR;
}

int LoopbackTLSParameters::selectProtocol(SSL*, const unsigned char** selected, unsigned char* selectedLength,
                                          const unsigned char* offered, unsigned int offeredLength, void*) {
    // Static because the chosen pointer can point into this list and is read after the callback
    // returns.
    static const Bytes ours = protocolList();
    unsigned char* chosen = nullptr;
    if (SSL_select_next_proto(&chosen, selectedLength, ours.data(), static_cast<unsigned int>(ours.size()),
                              offered, offeredLength) != OPENSSL_NPN_NEGOTIATED)
        return SSL_TLSEXT_ERR_ALERT_FATAL;
    *selected = chosen;
    return SSL_TLSEXT_ERR_OK;
}

std::shared_ptr<const LoopbackTLSParameters> makeLoopbackTLSParameters(const PairingCredential& credential,
                                                                       TLSRole role,
                                                                       const platform::Clock& clock) {
    credential.validate();
    // Made once here so that a credential that cannot give an identity fails now, not at a handshake.
    makeTLSIdentity(credential, role, clock);
    std::shared_ptr<LoopbackTLSParameters> parameters(new LoopbackTLSParameters(credential, role, clock));
    // The same credential yields the other role's key, so the peer's key is known before any
    // connection; a server pins the client's key and a client the server's.
    parameters->pinnedKey_ = deriveTLSPrivateKey(credential, peerRole(role)).publicKey();

    SSL_CTX* context = SSL_CTX_new(role == TLSRole::server ? TLS_server_method() : TLS_client_method());
    if (!context) throw CryptoError::fromQueue(ERR_PACK(ERR_LIB_SSL, 0, ERR_R_SSL_LIB));
    // Stored before anything else can throw, so the destructor frees the context on every failure
    // below.
    parameters->context_ = context;
    // The context keeps this raw pointer without owning the object, and connections hold only the
    // context alive. The parameters must therefore outlive every handshake made from it.
    void* self = parameters.get();
    const Bytes protocols = protocolList();
    const bool configured = SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION) == 1 &&
                            SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION) == 1 &&
                            SSL_CTX_set_num_tickets(context, 0) == 1 &&
                            (role == TLSRole::server ||
                             SSL_CTX_set_alpn_protos(context, protocols.data(),
                                                     static_cast<unsigned int>(protocols.size())) == 0);
    if (!configured) throw CryptoError::fromQueue(ERR_PACK(ERR_LIB_SSL, 0, ERR_R_SSL_LIB));
    // Under TLS 1.3 this option alone would still let a server send stateful tickets; the ticket
    // count of 0 set above stops them.
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    // A write may report fewer bytes than asked, and a retry may pass the same bytes from a
    // different address.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    SSL_CTX_set_cert_verify_callback(context, &LoopbackTLSParameters::verifyPeer, self);
    SSL_CTX_set_cert_cb(context, &LoopbackTLSParameters::presentIdentity, self);
    if (role == TLSRole::server) {
        SSL_CTX_set_client_hello_cb(context, &LoopbackTLSParameters::requireProtocolOffer, self);
        SSL_CTX_set_alpn_select_cb(context, &LoopbackTLSParameters::selectProtocol, self);
    }
    return parameters;
}

}  // namespace wharfside::parley
