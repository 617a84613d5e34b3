#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wharfside {

// The support request: a new message in the user's mail application, addressed to the support
// address, with a fixed subject and a prepared body that may carry the troubleshooting summaries of
// chosen docks. Nothing is sent by the program itself.
struct SupportMail {
    static constexpr const char* kSubject = "Wharfside Support Request";

    // The greeting, two empty lines to write into, then the summaries (if any) under "---" and
    // "Included diagnostics", separated by "", "---", "".
    static std::string body(const std::vector<std::string>& summaries);
    // Every UTF-8 byte but the letters, digits and "-._~!$'()*+,;:@" as %XX.
    static std::string percentEncoded(const std::string& text);
    // "mailto:" + the address as given + "?subject=" + encoded subject (+ "&body=" + encoded body).
    static std::string url(const std::string& address, const std::string& subject,
                           const std::optional<std::string>& body);
};

}  // namespace wharfside
