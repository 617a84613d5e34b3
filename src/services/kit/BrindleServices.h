#pragma once

#include <memory>
#include <string>

#include "AccountManager.h"
#include "AuthManager.h"
#include "Environment.h"
#include "HTTPTransport.h"
#include "SessionState.h"
#include "StorageManager.h"
#include "TokenStore.h"

namespace wharfside::kit {

// The kit's entry. Each `configure` builds a whole new set of objects over one client and one token
// store and puts it in the process's one slot; objects handed out before keep working against their
// own server and session. The accessors may be called on any thread and see the old set or the new
// one whole; calling one before the first `configure` stops the process.
class BrindleServices {
  public:
    static constexpr const char* kKeychainService = "com.brindle.services.sdk";

    // On the main thread. Without a token store the keyring's, for this configuration's API origin;
    // without a transport Qt Network's shared session.
    static void configure(std::string appKey, AppIdentifier appIdentifier, const Environment& environment,
                          std::shared_ptr<TokenStore> tokenStore = nullptr,
                          std::shared_ptr<HTTPTransport> transport = nullptr);

    static BrindleConfiguration configuration();
    static std::shared_ptr<SessionState> session();
    static std::shared_ptr<AuthManager> auth();
    static std::shared_ptr<StorageManager> storage();
    static std::shared_ptr<AccountManager> account();
};

}  // namespace wharfside::kit
