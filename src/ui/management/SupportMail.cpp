/*
 * Builds the text of a support message and packs it with the address and subject into a mailto
 * link, percent-encoding the subject and body but not the address.
 */
#include "ui/management/SupportMail.h"

#include <string_view>

namespace wharfside {

std::string SupportMail::body(const std::vector<std::string>& summaries) {
    std::vector<std::string> lines{"Hi Team,", "", "I need help with:", "", ""};
    if (!summaries.empty()) {
        lines.insert(lines.end(), {"---", "Included diagnostics", ""});
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            if (i > 0) lines.insert(lines.end(), {"", "---", ""});
            lines.push_back(summaries[i]);
        }
    }
    std::string text;
    // The newline goes before every line but the first. With no summaries the text therefore ends
    // in "with:" and two newlines, from the two empty strings.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

std::string SupportMail::percentEncoded(const std::string& text) {
    // '&', '=', '#' and '%' are absent here, so none of them can end a field early or pass for an
    // escape.
    static constexpr std::string_view kKept = "-._~!$'()*+,;:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned bytes keep the shift below within 0 to 15: "é" is C3 A9 in UTF-8 and becomes
    // %C3%A9.
    for (const unsigned char byte : text) {
        const bool alphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                  (byte >= '0' && byte <= '9');
        if (alphanumeric || kKept.find(static_cast<char>(byte)) != std::string_view::npos) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

std::string SupportMail::url(const std::string& address, const std::string& subject,
                             const std::optional<std::string>& body) {
    std::string text = "mailto:" + address + "?subject=" + percentEncoded(subject);
    if (body) text += "&body=" + percentEncoded(*body);
    return text;
}

}  // namespace wharfside
