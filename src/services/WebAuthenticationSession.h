#pragma once

#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace wharfside {

// Why a browser sign-in window ended without a callback.
class WebAuthenticationSessionError : public std::runtime_error {
  public:
    enum class Code { canceledLogin = 1, presentationContextInvalid = 2, presentationContextNotProvided = 3 };
    WebAuthenticationSessionError(Code code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    Code code() const { return code_; }

  private:
    Code code_;
};

// A sign-in page shown by the system in a window of its own that ends when the page opens an address
// of the callback scheme. Its completion gives that address, or the failure (a
// WebAuthenticationSessionError when the user cancelled); it may be called on any thread.
class WebAuthenticationSession {
  public:
    using Completion = std::function<void(std::optional<QUrl> callbackURL, std::exception_ptr error)>;
    virtual ~WebAuthenticationSession() = default;
    // Whether the sign-in window could be shown; false when the system refuses.
    virtual bool start() = 0;
    virtual void cancel() = 0;
};

using WebAuthenticationSessionFactory = std::function<std::unique_ptr<WebAuthenticationSession>(
    const QUrl& loginURL, const std::string& callbackScheme,
    WebAuthenticationSession::Completion completion)>;

// This desktop has no sign-in window of its own: every start is refused, so the sign-in goes to the
// default browser and its callback comes back through the "wharfside" link handler.
class DesktopWebAuthenticationSession final : public WebAuthenticationSession {
  public:
    bool start() override { return false; }
    void cancel() override {}
    static WebAuthenticationSessionFactory factory() {
        return [](const QUrl&, const std::string&, Completion) -> std::unique_ptr<WebAuthenticationSession> {
            return std::make_unique<DesktopWebAuthenticationSession>();
        };
    }
};

}  // namespace wharfside
