/*
 * Checks the texts a user copies into an MCP client: the server's arguments and JSON, the command
 * lines for two clients, two editor install links and a fixed setup prompt. The forms are compared
 * character by character, and where quoting or encoding matters the text is also read back, by a
 * real shell or by Qt's URL classes, and compared with what went in.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "bridge/MCPClientConfiguration.h"

namespace wharfside::bridge {
namespace {

// The generation appears twice in the named forms, in the server's name and after --app, and the
// two must agree: "wharfside-v5" goes with "--app v5". The JSON escapes each slash as \/, and the
// commands quote the path even when it has nothing to protect.
TEST(ClientConfiguration, EveryFormNamesTheGenerationAndThePath) {
    for (const auto& [identity, generation] :
         {std::pair{MCPAppIdentity::v4, "v4"}, std::pair{MCPAppIdentity::v5, "v5"}}) {
        const MCPClientConfiguration configuration{identity, "/opt/Wharfside/wharfside-mcp"};
        const std::string server = std::string("wharfside-") + generation;
        EXPECT_EQ(configuration.arguments(), (std::vector<std::string>{"--app", generation}));
        EXPECT_EQ(configuration.serverJSON(), std::string("{\n  \"args\" : [\n    \"--app\",\n    \"") + generation +
                                                  "\"\n  ],\n  \"command\" : \"\\/opt\\/Wharfside\\/wharfside-mcp\"\n}");
        EXPECT_EQ(configuration.clientJSON(),
                  "{\n  \"mcpServers\" : {\n    \"" + server + "\" : {\n      \"args\" : [\n        \"--app\",\n        \"" +
                      generation +
                      "\"\n      ],\n      \"command\" : \"\\/opt\\/Wharfside\\/wharfside-mcp\"\n    }\n  }\n}");
        EXPECT_EQ(configuration.codexCommand(),
                  "codex mcp add " + server + " -- '/opt/Wharfside/wharfside-mcp' --app " + generation);
        EXPECT_EQ(configuration.claudeCodeCommand(),
                  "claude mcp add --transport stdio " + server + " -- '/opt/Wharfside/wharfside-mcp' --app " +
                      generation);
    }
}

// The command line as a POSIX shell reads it: "codex" stands in as a function printing its arguments.
std::vector<std::string> shellArguments(const std::string& command) {
    // The function must be defined in the same -c text, ahead of the command, so that bash calls
    // it and no installed program. printf repeats its format for each argument, which gives one
    // line per argument.
    QProcess shell;
    shell.start("bash", {"-c", QString::fromStdString("codex() { printf '%s\\n' \"$@\"; }; " + command)});
    shell.waitForFinished(10000);
    std::vector<std::string> lines;
    // Drops the empty piece after the last newline. An empty argument would vanish here as well.
    for (const auto& line : shell.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

// The second path holds a variable, backticks and double quotes, which the shell would expand or
// strip if the path were not inside single quotes.
TEST(ClientConfiguration, TheCommandLineGivesAPathWithSpacesAndQuotesBackAsOneArgument) {
    for (const char* path : {"/tmp/Bob's Tools/wharfside-mcp", "/tmp/a 'b' $HOME `x` \"q\"/wharfside-mcp"}) {
        const MCPClientConfiguration configuration{MCPAppIdentity::v4, path};
        EXPECT_EQ(shellArguments(configuration.codexCommand()),
                  (std::vector<std::string>{"mcp", "add", "wharfside-v4", "--", path, "--app", "v4"}))
            << configuration.codexCommand();
    }
    // A single quote cannot be escaped inside single quotes, so the text closes them, adds \' and
    // opens them again: Bob's becomes 'Bob'\''s.
    EXPECT_EQ(MCPClientConfiguration({MCPAppIdentity::v4, "/tmp/Bob's Tools/wharfside-mcp"}).codexCommand(),
              "codex mcp add wharfside-v4 -- '/tmp/Bob'\\''s Tools/wharfside-mcp' --app v4");
}

TEST(ClientConfiguration, TheEditorLinksCarryTheServerObject) {
    const MCPClientConfiguration configuration{MCPAppIdentity::v5, "/opt/Wharf side/wharfside-mcp"};
    const auto cursor = configuration.cursorInstallURL();
    // Both links are optional values, so they are checked before they are dereferenced.
    ASSERT_TRUE(cursor);
    const QUrl cursorURL(QString::fromStdString(*cursor));
    EXPECT_EQ(cursorURL.scheme(), "cursor");
    EXPECT_EQ(cursorURL.path(), "/mcp/install");
    const QUrlQuery query(cursorURL);
    EXPECT_EQ(query.queryItemValue("name", QUrl::FullyDecoded), "wharfside-v5");
    // The config item is the server JSON in Base64. Full decoding first turns any percent-escaped
    // +, / or = back, as fromBase64 would skip the percent sign and misread the rest.
    EXPECT_EQ(QByteArray::fromBase64(query.queryItemValue("config", QUrl::FullyDecoded).toLatin1()).toStdString(),
              configuration.serverJSON());

    const auto vsCode = configuration.vsCodeInstallURL();
    ASSERT_TRUE(vsCode);
    const std::string prefix = "vscode:mcp/install?";
    // This link has no named items: everything after the question mark is one percent-encoded JSON
    // object, which carries the server's name as a third key.
    ASSERT_EQ(vsCode->rfind(prefix, 0), 0u);
    const std::string encoded = vsCode->substr(prefix.size());
    // None of the characters that JSON needs but a link could trip over may be left bare,
    // including the space in the path.
    EXPECT_EQ(encoded.find_first_of("\"{}:/ \n"), std::string::npos) << encoded;
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString(),
              "{\n  \"args\" : [\n    \"--app\",\n    \"v5\"\n  ],\n  \"command\" : "
              "\"\\/opt\\/Wharf side\\/wharfside-mcp\",\n  \"name\" : \"wharfside-v5\"\n}");
}

TEST(ClientConfiguration, TheGuidedSetupIsOneFixedParagraph) {
    EXPECT_STREQ(MCPGuidedSetup::name, "layout-setup");
    const std::string text = MCPGuidedSetup::text;
    // The exact length makes any edit to the text show up here, even one far from the beginning
    // that the next check covers.
    EXPECT_EQ(text.size(), 1270u);
    EXPECT_EQ(text.rfind("Configure Wharfside around the user's stated workflows. Start with wharfside_get_status.", 0),
              0u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace wharfside::bridge
