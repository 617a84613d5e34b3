#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/WharfsideSkillInstaller.h"
#include "platform/RawEnum.h"

namespace wharfside::bridge {

// The AI clients the assistant skill installs for, their skill folders in the user's home, and the
// one-call installation the settings pane offers.
namespace WharfsideAssistantSkill {

enum class Client { codex, claudeCode };

// "Codex", "Claude Code".
std::string title(Client client);
// The client's skill folder below the home: ".agents/skills", ".claude/skills".
std::filesystem::path skillFolder(Client client);
// The managed skill's folder for the client: the home, the skill folder, "wharfside-assistant".
// Only computes the path.
std::filesystem::path destination(Client client, const std::filesystem::path& home = {});
// What the user is told for each outcome.
std::string message(WharfsideSkillInstaller::Result::Outcome outcome);
// Installs or updates the skill shipped in the application folder into the client's skill folder
// and gives the outcome's message. The home is the user's own when empty. Throws the installer's
// errors unchanged.
std::string install(Client client, const std::filesystem::path& applicationFolder,
                    const std::filesystem::path& home = {});

}  // namespace WharfsideAssistantSkill

}  // namespace wharfside::bridge

namespace wharfside {
template <>
struct EnumTraits<bridge::WharfsideAssistantSkill::Client> {
    using Client = bridge::WharfsideAssistantSkill::Client;
    static constexpr std::string_view name = "WharfsideAssistantSkill.Client";
    static constexpr std::pair<Client, std::string_view> cases[] = {{Client::codex, "codex"},
                                                                    {Client::claudeCode, "claudeCode"}};
};
}  // namespace wharfside
