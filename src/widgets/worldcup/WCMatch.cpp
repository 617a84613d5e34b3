/*
 * Gives stages their shown names and lets matches and their parts be keys in hashed containers.
 * Each hash folds its fields one after another into a seed, and a match's hash draws on those of
 * its teams, stage, result and live score. Equal values must hash alike, so a hash may take in
 * nothing that the defaulted comparison ignores.
 */
#include "widgets/worldcup/WCMatch.h"

#include "model/HashCombine.h"

namespace wharfside {

namespace {

// std::visit needs an overload for each alternative, so a stage added to the variant does not
// compile until it has a text here.
struct WCStageTexts {
    std::string operator()(const WCStage::Group& group) const { return "Group " + group.letter; }
    std::string operator()(const WCStage::Round32&) const { return "Round of 32"; }
    std::string operator()(const WCStage::Round16&) const { return "Round of 16"; }
    std::string operator()(const WCStage::Quarter&) const { return "Quarter-final"; }
    std::string operator()(const WCStage::Semi&) const { return "Semi-final"; }
    std::string operator()(const WCStage::Third&) const { return "Third place"; }
    std::string operator()(const WCStage::Final&) const { return "Final"; }
    std::string operator()(const WCStage::Other& other) const { return other.label; }
};

void hashWCTexts(std::size_t& seed, const std::vector<std::string>& texts) {
    // The count marks where a list ends. Without it, home scorers {"A"} with away scorers {"B"}
    // would feed in the same sequence as {"A", "B"} with none.
    wharfside::hashCombine(seed, texts.size());
    for (const auto& text : texts) wharfside::hashCombine(seed, text);
}

}  // namespace

std::string WCStage::displayName() const {
    return std::visit(WCStageTexts{}, value);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::WCTeam>::operator()(const wharfside::WCTeam& team) const noexcept {
    std::size_t seed = 0;
    wharfside::hashCombine(seed, team.displayName);
    wharfside::hashCombine(seed, team.isoCode);
    wharfside::hashCombine(seed, team.isPlaceholder);
    return seed;
}

std::size_t std::hash<wharfside::WCStage>::operator()(const wharfside::WCStage& stage) const noexcept {
    std::size_t seed = 0;
    // The case number tells apart the stages that carry no text (Round32 is 1, Semi is 4), and a
    // group "A" from another round labelled "A".
    wharfside::hashCombine(seed, stage.caseNumber());
    if (const auto* group = std::get_if<wharfside::WCStage::Group>(&stage.value))
        wharfside::hashCombine(seed, group->letter);
    if (const auto* other = std::get_if<wharfside::WCStage::Other>(&stage.value))
        wharfside::hashCombine(seed, other->label);
    return seed;
}

std::size_t std::hash<wharfside::WCResult>::operator()(const wharfside::WCResult& result) const noexcept {
    std::size_t seed = 0;
    wharfside::hashCombine(seed, result.ftHome);
    wharfside::hashCombine(seed, result.ftAway);
    wharfside::hashCombine(seed, result.htHome);
    wharfside::hashCombine(seed, result.htAway);
    wharfside::hashWCTexts(seed, result.homeScorers);
    wharfside::hashWCTexts(seed, result.awayScorers);
    return seed;
}

std::size_t std::hash<wharfside::WCLive>::operator()(const wharfside::WCLive& live) const noexcept {
    std::size_t seed = 0;
    // Hashed by its raw name, such as "halftime", not by its place in the enum.
    wharfside::hashCombine(seed, std::string_view(wharfside::toRaw(live.status)));
    wharfside::hashCombine(seed, live.minute);
    wharfside::hashCombine(seed, live.home);
    wharfside::hashCombine(seed, live.away);
    return seed;
}

std::size_t std::hash<wharfside::WCMatch>::operator()(const wharfside::WCMatch& match) const noexcept {
    std::size_t seed = 0;
    wharfside::hashCombine(seed, match.id);
    wharfside::hashCombine(seed, match.kickoffUTC.secondsSinceReferenceDate);
    wharfside::hashCombine(seed, match.round);
    wharfside::hashCombine(seed, match.stage);
    wharfside::hashCombine(seed, match.group);
    wharfside::hashCombine(seed, match.venue);
    wharfside::hashCombine(seed, match.home);
    wharfside::hashCombine(seed, match.away);
    // The result and live score can change after a match is built, and the hash changes with them.
    // A match used as a key must not be altered while it is in the container.
    wharfside::hashCombine(seed, match.result);
    wharfside::hashCombine(seed, match.live);
    return seed;
}
