#pragma once

#include <QUrl>
#include <cstdint>
#include <string>
#include <variant>

#include "AppIdentifier.h"

namespace wharfside::kit {

// The account service's host names, chosen when the application is built.
struct BrindleHosts {
    std::string production;  // the API and its realtime channel
    std::string stagingAPI;
    std::string stagingRealtime;  // a host of its own
    std::string localTest;        // a name under the top-level domain reserved for testing

    static BrindleHosts current();
};

// The server the kit talks to. The built-in servers are reached over https under "/api/v1";
// a custom one is taken as given.
class Environment {
  public:
    struct Custom {
        QUrl baseURL;
        std::string reverbHost;
        std::int64_t reverbPort = 0;
        std::string reverbKey;
        bool reverbUseTLS = false;
        friend bool operator==(const Custom&, const Custom&) = default;
    };
    struct Production {
        friend bool operator==(const Production&, const Production&) = default;
    };
    struct Staging {
        friend bool operator==(const Staging&, const Staging&) = default;
    };
    struct Test {
        friend bool operator==(const Test&, const Test&) = default;
    };
    using Case = std::variant<Custom, Production, Staging, Test>;

    static Environment custom(QUrl baseURL, std::string reverbHost, std::int64_t reverbPort,
                              std::string reverbKey, bool reverbUseTLS);
    static Environment production() { return Environment(Production{}); }
    static Environment staging() { return Environment(Staging{}); }
    static Environment test() { return Environment(Test{}); }

    const Case& value() const { return case_; }

    // The built-in servers read their hosts from `hosts`; the build's own by default.
    QUrl baseURL(const BrindleHosts& hosts = BrindleHosts::current()) const;
    std::string reverbHost(const BrindleHosts& hosts = BrindleHosts::current()) const;
    std::int64_t reverbPort() const;
    std::string reverbKey() const;
    bool reverbUseTLS() const;

    friend bool operator==(const Environment&, const Environment&) = default;

  private:
    explicit Environment(Case value) : case_(std::move(value)) {}
    Case case_;
};

// What every request of the kit is built from: the application's key and identifier and the
// server's addresses. The realtime fields are carried for the service's realtime channel, which
// nothing here opens.
struct BrindleConfiguration {
    std::string appKey;  // sent unchanged, also when empty
    AppIdentifier appIdentifier = AppIdentifier::wharfside;
    QUrl baseURL;
    std::string reverbHost;
    std::int64_t reverbPort = 0;
    std::string reverbKey;
    bool reverbUseTLS = false;

    BrindleConfiguration(std::string appKey, AppIdentifier appIdentifier, const Environment& environment,
                         const BrindleHosts& hosts = BrindleHosts::current());

    friend bool operator==(const BrindleConfiguration&, const BrindleConfiguration&) = default;
};

}  // namespace wharfside::kit
