/*
 * Builds the texts that tell AI clients how to launch the helper: JSON for configuration files,
 * shell command lines and install links. Each text starts from the same identity and helper path,
 * then gets the quoting its destination needs: JSON escaping, shell quotes, base64 or
 * percent-encoding. The install links are checked as URLs at the end and are absent when that
 * check fails.
 */
#include "bridge/MCPClientConfiguration.h"

#include <QByteArray>
#include <cctype>
#include <QString>
#include <QUrl>

#include "platform/JsonText.h"

namespace wharfside::bridge {

namespace {

// The editor's own deep-link host of its MCP installer.
constexpr const char* kCursorDeepLinkHost = "anysphere.cursor-deeplink";

std::string generation(MCPAppIdentity identity) {
    return std::string(toRaw(identity));
}

Json argumentsJson(const MCPClientConfiguration& configuration) {
    Json arguments = Json::array();
    for (const auto& argument : configuration.arguments()) arguments.push_back(argument);
    return arguments;
}

Json serverObject(const MCPClientConfiguration& configuration) {
    // Each inner pair starts with a string, which makes the JSON library read the list as an
    // object and not as an array of arrays.
    return Json{{"args", argumentsJson(configuration)}, {"command", configuration.helperPath}};
}

std::string prettyText(const Json& value) {
    return writeJson(value, {.pretty = true, .escapeSlashes = true});
}

// In single quotes, each quote inside written as '\'' .
std::string shellQuoted(const std::string& text) {
    // Inside single quotes a POSIX shell expands nothing, so only the quote itself needs care: it
    // closes the string, adds an escaped quote and opens the string again. The text it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// The byte must be unsigned, since a negative char would index outside the table. 0x2F gives 2 and
// 15, hence "%2F".
std::string percentByte(unsigned char byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    return {'%', hex[byte >> 4], hex[byte & 0xF]};
}

// Letters, marks and numbers stay; everything else becomes its UTF-8 bytes as %XX.
std::string percentEncodedExceptAlphanumerics(const std::string& text) {
    const QString unicode = QString::fromStdString(text);
    std::string encoded;
    for (qsizetype i = 0; i < unicode.size();) {
        // A character beyond U+FFFF takes two UTF-16 units. They are joined before classification,
        // because half a pair is neither a letter nor a number; the bounds test covers a high
        // surrogate at the very end.
        const bool pair = unicode[i].isHighSurrogate() && i + 1 < unicode.size() && unicode[i + 1].isLowSurrogate();
        const char32_t point = pair ? QChar::surrogateToUcs4(unicode[i], unicode[i + 1]) : unicode[i].unicode();
        const QString character = unicode.mid(i, pair ? 2 : 1);
        // Advances only after the character has been copied out; the loop header has no step of
        // its own.
        i += pair ? 2 : 1;
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point)) {
            encoded += character.toStdString();
        } else {
            // One character may give several escapes: a space becomes "%20", an em dash
            // "%E2%80%94".
            for (unsigned char byte : character.toUtf8()) encoded += percentByte(byte);
        }
    }
    return encoded;
}

// A query value: the characters a URL leaves unreserved stay, the rest (also "+", "/", "=") is encoded.
std::string queryValue(const std::string& text) {
    std::string encoded;
    // Taken as unsigned because std::isalnum is undefined for negative values.
    for (unsigned char byte : text) {
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~')
            encoded += static_cast<char>(byte);
        else
            encoded += percentByte(byte);
    }
    return encoded;
}

// Strict mode refuses a malformed text instead of repairing it. A text without a scheme can still
// be a valid relative URL, hence the second test. The original text is returned, so the escapes
// stay exactly as they were built.
std::optional<std::string> validURL(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

// Adjacent literals join into one line of text, so the space that ends each piece keeps the words
// apart.
const char* const MCPGuidedSetup::text =
    "Configure Wharfside around the user's stated workflows. Start with wharfside_get_status. "
    "Discover only the docks group with wharfside_discover_tools, then use wharfside_read_tool or "
    "wharfside_change_tool with exact backing names and arguments returned by discovery. Discover the "
    "items group only when apps or widgets are needed; runtime and library groups only for those "
    "tasks. Read the host's get_schema, list_docks, list_displays and list_widgets backing tools when "
    "relevant. V4 and V5 have different fields and snapshots. Ask about preferred activities, apps, "
    "screen placement, density, appearance and behavior only where unknown. Resolve installed apps "
    "with find_applications; never invent IDs, paths or widget settings. Inspect current docks before "
    "proposing changes. Recommend a concise arrangement based on explicit needs and explain "
    "item/group/style choices. Prefer creating a separate dock and export an existing dock before "
    "substantial changes. Apply the user's chosen layout and re-read it. Destructive actions can "
    "require native confirmation: poll on the same connection and retry only the identical routed "
    "call after approval. Secrets, permissions, purchases and accounts remain native. Do not inspect "
    "private documents, messages or history to infer habits.";

// The JSON forms and the editor links take their arguments from here, but the two command lines
// spell out "--app" themselves; a change to the arguments has to be made there too.
std::vector<std::string> MCPClientConfiguration::arguments() const {
    return {"--app", generation(identity)};
}

std::string MCPClientConfiguration::serverJSON() const {
    return prettyText(serverObject(*this));
}

std::string MCPClientConfiguration::clientJSON() const {
    // The doubled braces matter: with a single pair, the name and the server would become a
    // two-element array instead of an object with one member.
    return prettyText(Json{{"mcpServers", Json{{serverName(identity), serverObject(*this)}}}});
}

std::string MCPClientConfiguration::codexCommand() const {
    // The "--" ends the client's own options, so "--app" reaches the helper instead of being read
    // by the client.
    return "codex mcp add " + serverName(identity) + " -- " + shellQuoted(helperPath) + " --app " +
           generation(identity);
}

std::string MCPClientConfiguration::claudeCodeCommand() const {
    return "claude mcp add --transport stdio " + serverName(identity) + " -- " + shellQuoted(helperPath) +
           " --app " + generation(identity);
}

std::optional<std::string> MCPClientConfiguration::cursorInstallURL() const {
    const std::string json = serverJSON();
    // Base64 may contain "+", "/" and "=", which have meanings of their own in a URL; queryValue
    // then turns "+" into "%2B", for example.
    const QByteArray config = QByteArray(json.data(), static_cast<qsizetype>(json.size())).toBase64();
    return validURL(std::string("cursor://") + kCursorDeepLinkHost + "/mcp/install?name=" +
                    queryValue(serverName(identity)) + "&config=" + queryValue(config.toStdString()));
}

std::optional<std::string> MCPClientConfiguration::vsCodeInstallURL() const {
    // This link carries the server's name inside the payload, and the encoded JSON is the entire
    // query, without a parameter name.
    const Json payload{{"name", serverName(identity)}, {"command", helperPath}, {"args", argumentsJson(*this)}};
    return validURL("vscode:mcp/install?" + percentEncodedExceptAlphanumerics(prettyText(payload)));
}

}  // namespace wharfside::bridge
