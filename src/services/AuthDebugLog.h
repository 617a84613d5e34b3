#pragma once

#include <QUrl>
#include <exception>
#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "services/kit/AccountModels.h"

namespace wharfside {

// One line of the sign-in diagnostics log: the time, the event and its detail.
struct AuthDebugEvent {
    Uuid id;
    std::string displayText;
};

// A value logged without being given away: "missing", or the first six bytes of its SHA-256 as
// twelve lower-case hexadecimal digits.
std::string logDigest(const std::optional<std::string>& text);
// A sign-in callback by its status, flow and the digest of its code.
std::string parseAuthCallback(const QUrl& url);
// The account's id, e-mail and storage state.
std::string accountLogSummary(const kit::AccountProfile& account);
// An error as a developer reads it: its type, case and payload (never a token: the kit's errors
// carry none).
std::string debugDescription(const std::exception& error);
// A link by its host only, "unknown" without one.
std::string logHost(const QUrl& url);
// A time without its date, in the user's locale's medium style.
std::string authLogTimeText(Date time);

}  // namespace wharfside
