#include "Environment.h"

namespace wharfside::kit {

namespace {

constexpr std::int64_t kTLSPort = 443;

const std::string& apiHost(const Environment::Case& value, const BrindleHosts& hosts) {
    if (std::holds_alternative<Environment::Staging>(value)) return hosts.stagingAPI;
    if (std::holds_alternative<Environment::Test>(value)) return hosts.localTest;
    return hosts.production;
}

}  // namespace

BrindleHosts BrindleHosts::current() {
    return {WHARFSIDE_BRINDLE_PRODUCTION_HOST, WHARFSIDE_BRINDLE_STAGING_API_HOST,
            WHARFSIDE_BRINDLE_STAGING_REALTIME_HOST, WHARFSIDE_BRINDLE_TEST_HOST};
}

Environment Environment::custom(QUrl baseURL, std::string reverbHost, std::int64_t reverbPort,
                                std::string reverbKey, bool reverbUseTLS) {
    return Environment(
        Custom{std::move(baseURL), std::move(reverbHost), reverbPort, std::move(reverbKey), reverbUseTLS});
}

QUrl Environment::baseURL(const BrindleHosts& hosts) const {
    if (const auto* custom = std::get_if<Custom>(&case_)) return custom->baseURL;
    QUrl url;
    url.setScheme("https");
    url.setHost(QString::fromStdString(apiHost(case_, hosts)));
    url.setPath("/api/v1");
    return url;
}

std::string Environment::reverbHost(const BrindleHosts& hosts) const {
    if (const auto* custom = std::get_if<Custom>(&case_)) return custom->reverbHost;
    if (std::holds_alternative<Staging>(case_)) return hosts.stagingRealtime;
    return apiHost(case_, hosts);
}

std::int64_t Environment::reverbPort() const {
    if (const auto* custom = std::get_if<Custom>(&case_)) return custom->reverbPort;
    return kTLSPort;
}

std::string Environment::reverbKey() const {
    if (const auto* custom = std::get_if<Custom>(&case_)) return custom->reverbKey;
    return {};
}

bool Environment::reverbUseTLS() const {
    if (const auto* custom = std::get_if<Custom>(&case_)) return custom->reverbUseTLS;
    return true;
}

BrindleConfiguration::BrindleConfiguration(std::string appKey, AppIdentifier appIdentifier,
                                           const Environment& environment, const BrindleHosts& hosts)
    : appKey(std::move(appKey)),
      appIdentifier(appIdentifier),
      baseURL(environment.baseURL(hosts)),
      reverbHost(environment.reverbHost(hosts)),
      reverbPort(environment.reverbPort()),
      reverbKey(environment.reverbKey()),
      reverbUseTLS(environment.reverbUseTLS()) {}

}  // namespace wharfside::kit
