/*
 * Works out where a client keeps its skills, has the skill installer put the bundled skill there
 * and words the outcome for the user. install and destination join the same home and client
 * folder, so the path one reports is the path the other fills. Nothing is kept between calls, and
 * errors from the installer pass straight through.
 */
#include "bridge/WharfsideAssistantSkill.h"

#include "platform/Paths.h"

namespace wharfside::bridge::WharfsideAssistantSkill {

namespace fs = std::filesystem;

namespace {

fs::path homeOr(const fs::path& home) {
    return home.empty() ? platform::Paths::home() : home;
}

}  // namespace

std::string title(Client client) {
    switch (client) {
        case Client::codex:
            return "Codex";
        case Client::claudeCode:
            return "Claude Code";
    }
    // Reached only by a value outside the enum, which is treated as codex, the same choice
    // skillFolder makes.
    return "Codex";
}

fs::path skillFolder(Client client) {
    switch (client) {
        case Client::codex:
            return fs::path(".agents") / "skills";
        case Client::claudeCode:
            return fs::path(".claude") / "skills";
    }
    return fs::path(".agents") / "skills";
}

fs::path destination(Client client, const fs::path& home) {
    // For claudeCode and the home "/home/u" this gives
    // "/home/u/.claude/skills/wharfside-assistant".
    return homeOr(home) / skillFolder(client) / WharfsideSkillInstaller::kSkillName;
}

std::string message(WharfsideSkillInstaller::Result::Outcome outcome) {
    using Outcome = WharfsideSkillInstaller::Result::Outcome;
    switch (outcome) {
        case Outcome::installed:
            return "Installed Wharfside Assistant. Start a new chat to load the skill.";
        case Outcome::updated:
            return "Updated Wharfside Assistant. Start a new chat to load the new version.";
        case Outcome::unchanged:
            return "Wharfside Assistant is already up to date.";
        case Outcome::removed:
            return "Removed the managed Wharfside Assistant skill.";
        case Outcome::notInstalled:
            return "Wharfside Assistant is not installed here.";
    }
    // An outcome outside the enum gives an empty text.
    return {};
}

std::string install(Client client, const fs::path& applicationFolder, const fs::path& home) {
    const WharfsideSkillInstaller installer(WharfsideSkillInstaller::systemRename, homeOr(home));
    // A bundle that cannot be found arrives here as nullopt, which the installer refuses by
    // throwing.
    const auto result = installer.install(WharfsideSkillInstaller::bundledSkillsDirectory(applicationFolder),
                                          homeOr(home) / skillFolder(client));
    return message(result.outcome);
}

}  // namespace wharfside::bridge::WharfsideAssistantSkill
