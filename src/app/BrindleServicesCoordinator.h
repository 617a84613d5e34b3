#pragma once

#include <optional>
#include <string>

namespace wharfside {

// The account services' configuration: the application key and the environment, from the
// environment ("BRINDLE_SERVICES_APP_KEY", "BRINDLE_SERVICES_ENVIRONMENT"), else from the build.
// Configured once; the account code reads it from here.
class BrindleServicesCoordinator {
  public:
    struct Configuration {
        std::optional<std::string> appKey;
        std::string environment;  // "production" unless set
        friend bool operator==(const Configuration&, const Configuration&) = default;
    };

    static BrindleServicesCoordinator& shared();

    // Reads the configuration the first time; later calls keep it.
    void configureServices();
    void configureServices(const char* appKey, const char* environment);
    const std::optional<Configuration>& configuration() const { return configuration_; }

  private:
    std::optional<Configuration> configuration_;
};

}  // namespace wharfside
