/*
 * Answers an MCP client from two sources: tool lists and tool calls go through the bridge client
 * to the application, while prompts and resources come from texts already in memory, the skill
 * files among them read by the constructor. connect() has to run before doctor() or serve(),
 * because it creates the client both of them use. It also hands that client callbacks that start
 * the application and ask how the start went; they share launched_ under launchLock_. serve()
 * registers its handlers and then stays in run() until the input ends, while replies to bridge
 * calls arrive from the client's worker thread.
 */
#include "ToolServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QStringDecoder>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "MCPStdioServer.h"
#include "StartedApplication.h"
#include "bridge/MCPClientConfiguration.h"
#include "bridge/MCPToolRouter.h"

namespace wharfside::mcp {

namespace {

using bridge::JSONValue;

constexpr const char* kVersion = "1.0.0";
constexpr const char* kAssistantPrompt = "wharfside-assistant";
constexpr const char* kSkillFolder = "Resources/MCPSkills/wharfside-assistant";

// The real path with links and ".." worked out. realpath() needs the path to exist, so nothing is
// also the answer for a missing file.
std::optional<std::string> resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return std::string(buffer);
}

// Compares text, so both paths must be resolved first. The slash is checked as well as the prefix:
// "/opt/app2/x" begins with "/opt/app" but has '2' at index 8 and is not inside it. The folder
// itself does not count as inside.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isUTF8(const std::string& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The decoder works lazily: the bytes are decoded by the conversion to QString below, so
    // hasError() means something only after it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    return !utf8.hasError();
}

// Compact, "/" written "\/"; empty when the value has no JSON text.
std::string json(const JSONValue& value) {
    try {
        return writeJson(value.toJson());
    } catch (const std::exception&) {
        return {};
    }
}

// Through its text, as the protocol carries it; null when that fails.
Json sdk(const JSONValue& value) {
    // No JSON value has an empty text, so an empty string can stand for failure here.
    const std::string text = json(value);
    if (text.empty()) return nullptr;
    try {
        return parseJson(text);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Passes on the bridge's own diagnostic line when there is one; the text of other exceptions is
// replaced by general advice.
std::string safeError(const std::exception& error) {
    if (const auto* ipc = dynamic_cast<const bridge::ShimIPCError*>(&error); ipc && ipc->diagnostic)
        return ipc->diagnostic->stderrLine();
    return "Check bridge settings and the socket path.";
}

// Goes to standard error because the protocol allows nothing but messages on the output. Errors
// without a diagnostic print nothing.
void diagnose(const std::exception& error) {
    if (const auto* ipc = dynamic_cast<const bridge::ShimIPCError*>(&error); ipc && ipc->diagnostic)
        std::cerr << ipc->diagnostic->stderrLine() << '\n' << std::flush;
}

// Carries the output twice, as text and as structured content. When it has no JSON text, the
// result is still built, with an empty text and a null structure.
Json toolResult(const JSONValue& output, bool isError) {
    return Json{{"content", Json::array({Json{{"type", "text"}, {"text", json(output)}}})},
                {"structuredContent", sdk(output)},
                {"isError", isError}};
}

// A call that failed outside the bridge: still a tool result, never a protocol error.
Json uncompletedCall() {
    return Json{
        {"content",
         Json::array({Json{{"type", "text"}, {"text", "internal_error: Could not complete the call"}}})},
        {"isError", true}};
}

Json promptResult(const char* description, const std::string& text) {
    return Json{
        {"description", description},
        {"messages", Json::array({Json{{"role", "user"}, {"content", {{"type", "text"}, {"text", text}}}}})}};
}

Json textResource(const std::string& uri, const std::string& text) {
    return Json{
        {"contents", Json::array({Json{{"uri", uri}, {"mimeType", "text/markdown"}, {"text", text}}})}};
}

}  // namespace

// Setting the socket variable has two effects: nothing is launched, and the token is looked for
// beside that socket unless its own variable is set. With the socket "/run/x/mcp.sock" alone, the
// token path becomes "/run/x/mcp.token". Setting the token variable alone changes the token path
// and leaves launching allowed.
ToolServer::BridgeSettings ToolServer::bridgeSettingsFromEnvironment(bridge::MCPAppIdentity identity) {
    BridgeSettings settings;
    if (const char* socket = std::getenv("WHARFSIDE_MCP_SOCKET")) {
        settings.socketPath = socket;
        settings.mayLaunch = false;
    } else {
        settings.socketPath = bridge::socketPathIn(bridge::defaultDirectory(identity)).string();
    }
    if (const char* token = std::getenv("WHARFSIDE_MCP_TOKEN_FILE"))
        settings.tokenPath = token;
    else if (std::getenv("WHARFSIDE_MCP_SOCKET"))
        settings.tokenPath =
            (std::filesystem::path(settings.socketPath).parent_path() / "mcp.token").string();
    else
        settings.tokenPath = (bridge::defaultDirectory(identity) / "mcp.token").string();
    return settings;
}

std::string ToolServer::ownExecutablePath() {
    if (auto path = resolved("/proc/self/exe")) return *path;
    return {};
}

ToolServer::ToolServer(bridge::MCPAppIdentity identity, std::string executablePath)
    : identity_(identity), executablePath_(std::move(executablePath)) {
    // Reads the member, since the parameter of the same purpose has been moved from by now.
    bundleFolder_ = std::filesystem::path(executablePath_).parent_path().string();
    const std::string server = bridge::serverName(identity_);
    skillPrefix_ = "skill://" + server + "/wharfside-assistant/";
    layoutSetupURI_ = "skill://" + server + "/layout-setup/SKILL.md";

    // A skill folder or file that a link leads out of the application folder is not served.
    const auto bundle = resolved(bundleFolder_);
    const auto skills = resolved(bundleFolder_ + "/" + kSkillFolder);
    // Leaving here keeps skillFiles_ empty; the layout setup prompt and resource are served all
    // the same, as they need no file.
    if (!bundle || !skills || !startsWithFolder(*skills, *bundle)) return;
    for (const char* relative : kSkillFiles) {
        const auto file = resolved(bundleFolder_ + "/" + kSkillFolder + "/" + relative);
        // Checked against the skill folder, which is narrower than the application folder: a link
        // to another place in the application folder is skipped too. One skipped file does not
        // stop the others.
        if (!file || !startsWithFolder(*file, *skills)) continue;
        std::ifstream stream(*file, std::ios::binary);
        if (!stream) continue;
        std::ostringstream text;
        text << stream.rdbuf();
        if (stream.bad()) continue;
        std::string contents = text.str();
        // The contents travel inside JSON strings, which have to be UTF-8.
        if (contents.empty() || !isUTF8(contents)) continue;
        // Keeps the order of kSkillFiles, so "SKILL.md" is at the front whenever it was read;
        // serve() relies on that.
        skillFiles_.emplace_back(relative, std::move(contents));
    }
}

ToolServer::~ToolServer() = default;

void ToolServer::connect(const BridgeSettings& settings) {
    bridge::ShimIPCClient::Configuration configuration;
    configuration.socketPath = settings.socketPath;
    configuration.tokenFilePath = settings.tokenPath;
    configuration.shimVersion = kVersion;
    configuration.expectedIdentity = identity_;
    // Without leave to launch, the three callbacks and the target stay unset. The callbacks hold
    // this object's address and work on its current launched_, so they describe the latest start.
    if (settings.mayLaunch) {
        configuration.launchApp = [this] { return launchApplication(); };
        configuration.launchEnded = [this] { return launchFailure(); };
        configuration.launchHandedOver = [this] {
            std::lock_guard guard(launchLock_);
            return launched_ && launched_->endedWell();
        };
        configuration.launchTarget = "the program " + bundleFolder_ + "/wharfside";
    }
    configuration.launchPollTimeout = 10.0;
    configuration.launchPollInterval = 0.2;
    configuration.readTimeout = 30.0;
    client_ = std::make_unique<bridge::ShimIPCClient>(std::move(configuration));
}

bool ToolServer::launchApplication() {
    // This program is generation v4; the application lies beside the tool in its folder.
    if (identity_ != bridge::MCPAppIdentity::v4) return false;
    const std::string application = bundleFolder_ + "/wharfside";
    if (::access(application.c_str(), X_OK) != 0) return false;
    // In the background: a copy already running on this home takes the start without showing a
    // window.
    auto started = StartedApplication::start(application, {"--background"});
    // The lock is taken after the spawn, so a thread asking about the launch does not wait for it.
    // A failed start stores null over an earlier application, whose end is then no longer
    // reported; dropping that object closes its error file and does not stop its process.
    std::lock_guard guard(launchLock_);
    launched_ = std::move(started);
    return launched_ != nullptr;
}

std::optional<std::string> ToolServer::launchFailure() const {
    std::lock_guard guard(launchLock_);
    // Nothing comes back in three cases: no start is recorded, the application still runs, or it
    // ended with status 0. The last is told apart by launchHandedOver.
    return launched_ ? launched_->failure() : std::nullopt;
}

int ToolServer::doctor() {
    const std::string server = bridge::serverName(identity_);
    try {
        // get() waits for the check to finish and throws its failure here, so both outcomes are
        // handled in this one place.
        const auto report = client_->checkHealth().get();
        std::cout << server << ": " << report.message << '\n' << std::flush;
        return 0;
    } catch (const std::exception& error) {
        // A failure that knows what to do says it once, in its own line; the settings otherwise. A
        // bridge of another version answered: the settings are not where to act, and the client's
        // own words say what to check.
        const auto* ipc = dynamic_cast<const bridge::ShimIPCError*>(&error);
        // A diagnostic without a recovery hint reaches the last case: the general advice comes
        // first, then safeError() still adds the diagnostic's line.
        std::string said;
        if (ipc && ipc->diagnostic && !ipc->diagnostic->recoveryHint.empty())
            said = ipc->diagnostic->stderrLine();
        else if (ipc && !ipc->diagnostic && ipc->code == bridge::MCPErrorCode::versionMismatch)
            said = ipc->message;
        else
            said = std::string(bridge::ShimIPCClient::kTurnOnAssistant) + ". " + safeError(error);
        std::cerr << server << ": connection failed. " << said << '\n' << std::flush;
        return 1;
    }
}

int ToolServer::serve(int input, int output) {
    // listChanged is false throughout, so the client is told to expect no notice when a list
    // changes.
    MCPStdioServer server(Json{{"name", bridge::serverName(identity_)}, {"version", kVersion}},
                          Json{{"prompts", {{"listChanged", false}}},
                               {"resources", {{"subscribe", false}, {"listChanged", false}}},
                               {"tools", {{"listChanged", false}}}});

    // Every bridge call is answered on the client's one worker thread when it ends; no thread waits
    // for a call, so a session of any length holds the same few threads.
    server.handle("tools/list", [&](const Json&, MCPStdioServer::Reply reply) {
        // The callback holds its own copy of reply, because the handler has usually returned by
        // the time it runs.
        client_->callTool("__list_tools", JSONValue::object({}), [reply](bridge::MCPToolCallResult call) {
            try {
                // Rethrowing brings a failed call into the same catch blocks as an unreadable
                // answer. The value is used only after this line, when there was no error.
                if (call.error) std::rethrow_exception(call.error);
                Json tools = Json::array();
                const Json descriptors = call.value->toJson();
                if (!descriptors.is_array()) throw std::runtime_error("The tool list is not an array");
                for (const Json& entry : descriptors) {
                    // An exception from one entry fails the whole list; no shortened list is sent.
                    const auto descriptor = bridge::MCPToolDescriptor::fromJson(entry);
                    tools.push_back(Json{{"name", descriptor.name},
                                         {"description", descriptor.description},
                                         {"inputSchema", sdk(descriptor.inputSchema)},
                                         {"annotations",
                                          {{"readOnlyHint", descriptor.readOnlyHint},
                                           {"destructiveHint", descriptor.destructiveHint},
                                           {"idempotentHint", descriptor.idempotentHint},
                                           {"openWorldHint", true}}}});
                }
                reply.result(Json{{"tools", std::move(tools)}});
            } catch (const bridge::ShimIPCError& error) {
                // ShimIPCError is itself a std::exception, so its block has to stand before the
                // general one, or its message would be lost.
                diagnose(error);
                reply.error(RPCError{RPCError::kInternalError, error.message});
            } catch (const std::exception&) {
                reply.error(
                    RPCError{RPCError::kInternalError, "The application's tool list could not be read"});
            }
        });
    });

    server.handle("tools/call", [&](const Json& params, MCPStdioServer::Reply reply) {
        const auto name = params.find("name");
        // A missing name is the one failure here that becomes a protocol error; later ones are
        // reported as tool results with isError set.
        if (name == params.end() || !name->is_string()) {
            reply.error(RPCError{RPCError::kInvalidParams, "Invalid params: the tool name is missing"});
            return;
        }
        // Whatever fails here, short of memory included, the call is answered as a tool result.
        try {
            const auto given = params.find("arguments");
            // Absent and null arguments both become an empty object.
            JSONValue arguments = given == params.end() || given->is_null() ? JSONValue::object({})
                                                                            : JSONValue::fromJson(*given);
            client_->callTool(
                name->get<std::string>(), std::move(arguments), [reply](bridge::MCPToolCallResult call) {
                    try {
                        if (call.error) std::rethrow_exception(call.error);
                        reply.result(toolResult(bridge::MCPToolOutput::structured(*call.value), false));
                    } catch (const bridge::ShimIPCError& error) {
                        diagnose(error);
                        // Code, message and details go into the result, so the client sees why the
                        // call failed and not just that it did.
                        reply.result(toolResult(
                            bridge::MCPToolOutput::error(error.code, error.message, error.details), true));
                    } catch (const std::exception&) {
                        reply.result(uncompletedCall());
                    }
                });
        } catch (const std::exception&) {
            // Reached when converting the arguments or callTool() itself throws. This block does
            // not cover the callback on the worker thread, which is why that has catch blocks of
            // its own.
            reply.result(uncompletedCall());
        }
    });

    // The name is checked because "SKILL.md" may have been skipped while a reference file was
    // read; the front entry would then be that file, and the assistant prompt would serve the
    // wrong text.
    const bool hasSkill = !skillFiles_.empty() && skillFiles_.front().first == "SKILL.md";
    server.handle("prompts/list", [&](const Json&, MCPStdioServer::Reply reply) {
        Json prompts =
            Json::array({Json{{"name", bridge::MCPGuidedSetup::name},
                              {"description", "Design and configure a layout around your needs"}}});
        if (hasSkill)
            prompts.push_back(
                Json{{"name", kAssistantPrompt},
                     {"description", "Use the bundled version-aware Wharfside assistant workflow"}});
        reply.result(Json{{"prompts", std::move(prompts)}});
    });

    server.handle("prompts/get", [&](const Json& params, MCPStdioServer::Reply reply) {
        const auto name = params.find("name");
        // A name that is not a string equals neither prompt and ends as unknown, so no type check
        // is needed. Requiring hasSkill also guarantees that front() exists, and makes an unlisted
        // assistant prompt unknown here too.
        if (name != params.end() && *name == kAssistantPrompt && hasSkill)
            reply.result(promptResult("Wharfside assistant workflow", skillFiles_.front().second));
        else if (name != params.end() && *name == bridge::MCPGuidedSetup::name)
            reply.result(promptResult("Wharfside layout setup", bridge::MCPGuidedSetup::text));
        else
            reply.error(RPCError{RPCError::kInvalidParams, "Unknown prompt"});
    });

    server.handle("resources/list", [&](const Json&, MCPStdioServer::Reply reply) {
        Json resources = Json::array(
            {Json{{"uri", layoutSetupURI_}, {"name", "Layout setup"}, {"mimeType", "text/markdown"}}});
        // Lists just the files that were read, under the same prefix and relative name that
        // "resources/read" compares with, such as "references/workflows.md" after skillPrefix_.
        // The two must be built alike, or a listed resource could not be read.
        for (const auto& [relative, text] : skillFiles_)
            resources.push_back(Json{{"uri", skillPrefix_ + relative},
                                     {"name", "Wharfside assistant " + relative},
                                     {"mimeType", "text/markdown"}});
        reply.result(Json{{"resources", std::move(resources)}});
    });

    server.handle("resources/read", [&](const Json& params, MCPStdioServer::Reply reply) {
        const auto uri = params.find("uri");
        if (uri != params.end() && uri->is_string()) {
            // The URI is compared whole with the known ones and never turned into a path, so no
            // request opens a file; the texts are those read at construction, and later changes on
            // disk do not show.
            for (const auto& [relative, text] : skillFiles_)
                if (*uri == skillPrefix_ + relative)
                    return reply.result(textResource(skillPrefix_ + relative, text));
            if (*uri == layoutSetupURI_)
                return reply.result(textResource(layoutSetupURI_, bridge::MCPGuidedSetup::text));
        }
        reply.error(RPCError{RPCError::kInvalidParams, "Unknown resource"});
    });

    // Handlers are registered before this call, which blocks. They refer to hasSkill and this
    // object, which therefore have to last until run() has waited for the answers still owed.
    // Failed requests do not change the exit status; 1 means the descriptors could not be used.
    if (!server.run(input, output)) {
        std::cerr << "Cannot start MCP stdio transport\n" << std::flush;
        return 1;
    }
    return 0;
}

}  // namespace wharfside::mcp
