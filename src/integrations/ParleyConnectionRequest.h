#pragma once

#include <QUrl>
#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/Uuid.h"

namespace wharfside {

// A request to connect the companion application, brought by the settings link
// "wharfside://settings/parley?scopes=control,observe&requestedBy=<name>".
struct ParleyConnectionRequest {
    Uuid id;
    // Who asks, as the link names it, cleaned; none when the link names nobody.
    std::optional<std::string> requestedBy;
    bool allowControl = false;
    bool allowObserve = false;
    Date receivedAt;

    // The request a settings link makes (scheme, host and path in any letter case, the path's outer
    // slashes ignored); none for any other link. No "scopes", or an empty one, allows both.
    static std::optional<ParleyConnectionRequest> fromURL(const QUrl& url, Date now);

    friend bool operator==(const ParleyConnectionRequest&, const ParleyConnectionRequest&) = default;
};

// The requester's name as it may be kept and shown: control and format characters removed, trimmed,
// at most 64 user-perceived characters; none when nothing is left.
std::optional<std::string> sanitizedRequester(const std::optional<std::string>& name);

}  // namespace wharfside
