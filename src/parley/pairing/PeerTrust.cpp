#include "parley/pairing/PeerTrust.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

#include "parley/core/TransportDiagnostics.h"

namespace wharfside::parley {

namespace {

void reject(const char* stage) {
    TransportDiagnostics::recordIfEnabled([&] { return std::string("trust rejected stage=") + stage; });
}

// The certificate's key in its uncompressed X9.63 form; empty when it has none of that kind.
Bytes exportedKey(X509* certificate) {
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return {};
    std::size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0, &length) != 1)
        return {};
    Bytes bytes(length);
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, bytes.data(), bytes.size(),
                                        &length) != 1)
        return {};
    bytes.resize(length);
    return bytes;
}

bool evaluate(const STACK_OF(X509) * chain, const Bytes& pinnedKey) {
    if (!chain || sk_X509_num(chain) != 1) {
        reject("chain-or-pin");
        return false;
    }
    X509* certificate = sk_X509_value(chain, 0);
    const Bytes presented = certificate ? exportedKey(certificate) : Bytes{};
    if (presented.empty() || presented != pinnedKey) {
        reject("chain-or-pin");
        return false;
    }

    // A store of this one certificate and no lookup: no system anchors, no fetching. Partial chain
    // makes it an anchor by itself; its own signature is still checked.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                            X509_STORE_CTX_free);
    if (!store || !context || X509_STORE_add_cert(store.get(), certificate) != 1 ||
        X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_CHECK_SS_SIGNATURE) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), certificate, nullptr) != 1) {
        reject("configuration");
        return false;
    }
    if (X509_verify_cert(context.get()) == 1) return true;

    const int error = X509_STORE_CTX_get_error(context.get());
    TransportDiagnostics::recordIfEnabled([&] {
        // A failure without a verify error has nothing to name.
        if (error == X509_V_OK) return std::string("trust rejected domain=missing code=missing");
        return "trust rejected domain=other code=" + std::to_string(error);
    });
    return false;
}

}  // namespace

bool evaluatePeerTrust(const STACK_OF(X509) * chain, const Bytes& pinnedKey) {
    const bool trusted = evaluate(chain, pinnedKey);
    // Leave nothing on this thread's error queue for the handshake that called.
    ERR_clear_error();
    return trusted;
}

}  // namespace wharfside::parley
