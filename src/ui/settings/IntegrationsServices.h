#pragma once

#include <functional>
#include <string>

class QWidget;

namespace wharfside {

class KeychainService;

namespace platform {
class Clock;
}  // namespace platform

// What the Integrations page works with.
struct IntegrationsServices {
    // Builds one of the page's panes inside `parent`.
    using PaneMaker = std::function<QWidget*(QWidget* parent)>;

    // Where the Stripe key is kept; without it saving and deleting fail.
    KeychainService* keychain = nullptr;
    // Opens an address in the default browser.
    std::function<void(const std::string& url)> openURL = {};
    // The Stripe dashboard's host, a setting of the build.
    std::string stripeDashboardHost;
    // The time of a saved key and the reference of "Last updated"; the system clock when absent.
    const platform::Clock* clock = nullptr;
    // The panes of the Parley integrations and of the AI assistants; a placeholder where absent.
    PaneMaker parleyPane = {};
    PaneMaker assistantPane = {};

    // The build's dashboard host, nothing else filled in.
    static IntegrationsServices standard();
};

}  // namespace wharfside
