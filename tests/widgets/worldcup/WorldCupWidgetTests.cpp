/*
 * Checks the World Cup widget apart from its drawing: how its configuration is read and written,
 * how wide it is in the dock, how the registry builds it, and which live score key it uses.
 * Configurations start from one stored JSON text that worldCupJson() varies by key, and go through
 * the decoder directly or through the registry's factories as bytes. The key tests pair a keychain
 * with an environment variable held by DeploymentKey, and a usable keychain item wins over the
 * variable. The tests on a real keyring clear the item first, so that an earlier run cannot decide
 * the outcome.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "../../platform/ServiceTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/sim/SimKeychain.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/WCLiveScoreKey.h"
#include "widgets/worldcup/WorldCupConfigView.h"
#include "widgets/worldcup/WorldCupWidget.h"

namespace wharfside {
namespace {

// A fixed id, by which a configuration read from storage can be told from a freshly made one.
const char* const kStoredID = "7C4F8E0A-3B1D-4E6F-9A2B-5C8D0E1F2A3B";

// A stored configuration with `changes` applied (a null value removes the key).
std::string worldCupJson(const nlohmann::json& changes = nlohmann::json::object()) {
    // Holds the required keys and no team. Mode, live updates and clock differ from the defaults,
    // so a reader that fell back to defaults would be noticed.
    nlohmann::json json = {{"id", kStoredID},
                           {"compactMode", "nextMatch"},
                           {"liveUpdatesEnabled", false},
                           {"celebrateGoals", true},
                           {"twentyFourHourClock", true}};
    for (const auto& [key, value] : changes.items()) {
        // Null is the sign for removal, so this helper cannot write a JSON null; the test that
        // needs one spells out its whole text.
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
    }
    return json.dump();
}

TEST(WorldCupConfiguration, ReadsStrictlyAndWritesATeamOnlyWhenThereIsOne) {
    const auto noTeam = decodeJsonText<WorldCupConfiguration>(worldCupJson());
    // The fields stand in the order id, team, mode, live updates, goals, 24-hour clock.
    EXPECT_EQ(noTeam, (WorldCupConfiguration{*Uuid::parse(kStoredID), std::nullopt, WCCompactMode::nextMatch,
                                             false, true, true}));
    // The unknown key "extra" is passed over, so text with additional keys still reads.
    EXPECT_EQ(decodeJsonText<WorldCupConfiguration>(
                  worldCupJson({{"favoriteTeamISO", "gb-sct"}, {"extra", {1, 2}}}))
                  .favoriteTeamISO,
              "gb-sct");
    // An explicit null for the team reads the same as a missing key.
    EXPECT_EQ(
        decodeJsonText<WorldCupConfiguration>(
            R"({"id":"7C4F8E0A-3B1D-4E6F-9A2B-5C8D0E1F2A3B","favoriteTeamISO":null,"compactMode":"smart",)"
            R"("liveUpdatesEnabled":true,"celebrateGoals":true,"twentyFourHourClock":false})")
            .favoriteTeamISO,
        std::nullopt);

    // Each entry spoils a single key of an otherwise valid text, so the error can come from
    // nothing else. The list covers missing keys, unknown or differently cased modes, and wrong
    // types; even the optional team must be text when it is present.
    const std::pair<const char*, nlohmann::json> faults[] = {
        {"no id", {{"id", nullptr}}},
        {"no mode", {{"compactMode", nullptr}}},
        {"no live updates", {{"liveUpdatesEnabled", nullptr}}},
        {"no goals", {{"celebrateGoals", nullptr}}},
        {"no 24-hour clock", {{"twentyFourHourClock", nullptr}}},
        {"a mode that is not one", {{"compactMode", "countdown"}}},
        {"a mode in other letters", {{"compactMode", "Smart"}}},
        {"a flag as text", {{"celebrateGoals", "true"}}},
        {"a team that is no text", {{"favoriteTeamISO", 5}}},
        {"an id that is no UUID", {{"id", "team"}}},
    };
    for (const auto& [name, changes] : faults)
        EXPECT_THROW(decodeJsonText<WorldCupConfiguration>(worldCupJson(changes)), DecodeError) << name;

    WorldCupConfiguration configuration;
    const std::string written = writeJson(encodeJson(configuration));
    // The exact text is compared: keys in alphabetical order, no blanks, and no "favoriteTeamISO"
    // while there is no team.
    EXPECT_EQ(written, R"({"celebrateGoals":true,"compactMode":"smart","id":")" +
                           configuration.id.toString() +
                           R"(","liveUpdatesEnabled":true,"twentyFourHourClock":false})");
    EXPECT_EQ(decodeJsonText<WorldCupConfiguration>(written), configuration);
    configuration.favoriteTeamISO = "br";
    // With a team set, writing and reading back must keep it, which the exact text above does not
    // cover.
    EXPECT_EQ(decodeJsonText<WorldCupConfiguration>(writeJson(encodeJson(configuration))), configuration);
    // Each new configuration gets an id of its own, so two defaults are never equal as a whole.
    EXPECT_NE(WorldCupConfiguration{}.id, WorldCupConfiguration{}.id);

    const std::tuple<WCCompactMode, const char*, const char*> modes[] = {
        {WCCompactMode::smart, "smart", "Smart"},
        {WCCompactMode::countdownOnly, "countdownOnly", "Countdown"},
        {WCCompactMode::nextMatch, "nextMatch", "Next match"},
        {WCCompactMode::lastResult, "lastResult", "Last result"}};
    // A mode added to the enum without a row in this table fails here.
    EXPECT_EQ(allCases<WCCompactMode>().size(), std::size(modes));
    for (const auto& [mode, raw, shown] : modes) {
        // The raw names are what is stored and must stay as they are; the titles are for display
        // and may differ, as "countdownOnly" and "Countdown" do.
        EXPECT_EQ(toRaw(mode), raw);
        EXPECT_EQ(title(mode), shown);
        EXPECT_FALSE(summary(mode).empty());
    }
}

// The width is a factor of the icon size: 4.2 for smart, 3.7 for countdownOnly, 4.45 for nextMatch
// and 3.8 for lastResult. At 64, smart gives 64 * 4.2 = 268.8. The sizes 16 and 30 give the widths
// of 44, such as 44 * 4.2 = 184.8, so small icons do not squeeze the text.
TEST(WorldCupWidget, TakesTheWidthItsModeNeedsAlongAHorizontalDock) {
    struct Case {
        double iconSize;
        WCCompactMode mode;
        double width;
    };
    const Case cases[] = {
        {30, WCCompactMode::smart, 184.8},     {30, WCCompactMode::countdownOnly, 162.8},
        {30, WCCompactMode::nextMatch, 195.8}, {30, WCCompactMode::lastResult, 167.2},
        {64, WCCompactMode::smart, 268.8},     {64, WCCompactMode::countdownOnly, 236.8},
        {64, WCCompactMode::nextMatch, 284.8}, {64, WCCompactMode::lastResult, 243.2},
        {44, WCCompactMode::smart, 184.8},     {16, WCCompactMode::lastResult, 167.2},
    };
    for (const auto& c : cases) {
        WorldCupConfiguration configuration;
        configuration.compactMode = c.mode;
        const WorldCupWidget widget{Uuid::generate(), configuration};
        EXPECT_NEAR(widget.renderSize(c.iconSize, DockOrientation::horizontal), c.width, 1e-9)
            << c.iconSize << " " << toRaw(c.mode);
        // Along a vertical dock the mode plays no part: the widget takes just the icon size.
        EXPECT_EQ(widget.renderSize(c.iconSize, DockOrientation::vertical), c.iconSize);
    }
}

// Sets the two factories side by side. Stored data that cannot be read yields a default widget, so
// a dock still loads, whereas an assistant's faulty input is reported by DecodeError.
TEST(WorldCupWidget, StoredDataThatDoesNotReadGivesTheDefaultsAnAssistantsMustRead) {
    WidgetRegistry registry;
    registerWorldCupWidget(registry);
    const std::string identifier = "com.wharfside.widget.worldcup";
    EXPECT_EQ(registry.metadata(identifier),
              (WidgetMetadata{identifier, "World Cup 2026",
                              "Live scores, a countdown to your team's next match, fixtures and results",
                              "sportscourt.fill", "Sports", "1.0.0"}));
    const auto factory = *registry.factory(identifier);
    const Uuid widgetID = Uuid::generate();
    // The registry hides the configuration's type behind std::any; the cast throws if another type
    // comes out.
    const auto configurationOf = [](const AnyDockWidget& widget) {
        return std::any_cast<WorldCupConfiguration>(widget.configuration());
    };

    const AnyDockWidget stored =
        factory(widgetID, bytesFromString(worldCupJson({{"favoriteTeamISO", "mx"}})));
    // Two separate ids: the widget takes the one handed to the factory, while its configuration
    // keeps the one from the stored text.
    EXPECT_EQ(stored.id(), widgetID);
    EXPECT_EQ(configurationOf(stored).favoriteTeamISO, "mx");
    EXPECT_EQ(configurationOf(stored).id, *Uuid::parse(kStoredID));
    // Follows from the stored mode nextMatch: 64 * 4.45 = 284.8.
    EXPECT_NEAR(stored.renderSize(64, DockOrientation::horizontal), 284.8, 1e-9);
    // First a text that lacks a required key, then no data at all; both must end in the same
    // defaults.
    for (const auto& data :
         {std::optional<Bytes>(bytesFromString(worldCupJson({{"twentyFourHourClock", nullptr}}))),
          std::optional<Bytes>()}) {
        const AnyDockWidget fallback = factory(widgetID, data);
        EXPECT_EQ(fallback.id(), widgetID);
        const WorldCupConfiguration made = configurationOf(fallback);
        EXPECT_NE(made.id, *Uuid::parse(kStoredID)) << "a new configuration";
        WorldCupConfiguration defaults;
        // The id is new for each configuration, so it is carried over before comparing; otherwise
        // equal defaults would still differ.
        defaults.id = made.id;
        EXPECT_EQ(made, defaults);
    }
    // The stored form is a single line.
    EXPECT_EQ(stringFromBytes(stored.encodeConfiguration()).find('\n'), std::string::npos);

    // The untyped access takes only this widget's configuration type.
    stored.setConfiguration(std::any(SpacerConfiguration{}));
    // A configuration of another widget's type was ignored without an error, and the old one is
    // still in place.
    EXPECT_EQ(configurationOf(stored).favoriteTeamISO, "mx");
    WorldCupConfiguration changed = configurationOf(stored);
    changed.compactMode = WCCompactMode::lastResult;
    // Taken before the change, so the check below shows that the hash follows the configuration.
    const std::size_t before = stored.configurationHash();
    stored.setConfiguration(std::any(changed));
    EXPECT_EQ(configurationOf(stored), changed);
    EXPECT_NE(stored.configurationHash(), before);

    const Json shownToAssistants = registry.automationTemplate(identifier);
    // The template names the team key with a null value, although writing a configuration leaves
    // it out: an assistant learns from it that the key exists.
    EXPECT_TRUE(shownToAssistants.contains("favoriteTeamISO"));
    EXPECT_TRUE(shownToAssistants["favoriteTeamISO"].is_null());
    EXPECT_EQ(shownToAssistants["compactMode"], "smart");
    const auto assistant = *registry.automationFactory(identifier);
    EXPECT_THROW(assistant(Uuid::generate(), bytesFromString(worldCupJson({{"celebrateGoals", nullptr}})),
                           platform::KnownPaths::look),
                 DecodeError);
    EXPECT_THROW(assistant(Uuid::generate(), bytesFromString(worldCupJson({{"compactMode", "countdown"}})),
                           platform::KnownPaths::look),
                 DecodeError);
    const AnyDockWidget made = assistant(widgetID, bytesFromString(worldCupJson({{"favoriteTeamISO", "br"}})),
                                         platform::KnownPaths::look);
    EXPECT_EQ(configurationOf(made).favoriteTeamISO, "br");
    // The mode comes from the given text, not from the defaults, which would say smart.
    EXPECT_EQ(configurationOf(made).compactMode, WCCompactMode::nextMatch);
}

// The deployment's key for the length of one test.
class DeploymentKey {
  public:
    // A null value removes the variable, which is a different case from setting it to an empty
    // text.
    explicit DeploymentKey(const char* value) {
        if (value)
            setenv(kBundledLiveScoreKeyVariable, value, 1);
        else
            unsetenv(kBundledLiveScoreKeyVariable);
    }
    // Leaves the variable unset. Two of these must not overlap, since the inner one's end would
    // also take away the outer one's key.
    ~DeploymentKey() { unsetenv(kBundledLiveScoreKeyVariable); }
};

// Walks one keychain item through its states and checks after each whether the user's key or the
// deployment's is used.
TEST(WorldCupLiveScoreKey, TheUsersKeyAsStoredElseTheDeployments) {
    platform::SimKeychain keychain;
    // Built over the simulated keychain, so changes to its `items` and `locked` below show up in
    // the next call.
    const KeychainService service(keychain);
    {
        const DeploymentKey deployment("deployment-key");
        EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key");
        keychain.items[kLiveScoreKeyAccount] = "";
        EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key") << "an empty item is no key";
        keychain.items[kLiveScoreKeyAccount] = " k ";
        // The key is handed on with its blanks; nothing trims it when it is read.
        EXPECT_EQ(resolveLiveScoreKey(service), " k ");
        // The bytes 0xff and 0xfe never occur in UTF-8, so this item cannot be read as text.
        keychain.items[kLiveScoreKeyAccount] = "\xff\xfe";
        EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key") << "an item that is no text";
        keychain.items[kLiveScoreKeyAccount] = "user-key";
        keychain.locked = true;
        // The item is there, but a locked keyring counts as having no key instead of failing.
        EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key") << "a locked keyring";
        keychain.locked = false;
        // Read anew each time.
        EXPECT_EQ(resolveLiveScoreKey(service), "user-key");
        keychain.items.erase(kLiveScoreKeyAccount);
        EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key");
        // Without the program's keyring (this test program has none) only the deployment's.
        EXPECT_EQ(resolveLiveScoreKey(), "deployment-key");
    }
    // Three ways of having no deployment key: a "$(...)" reference left unfilled, an empty value
    // and an unset variable. The cast gives the list a single element type, which a bare nullptr
    // would prevent.
    for (const char* value : {"$(WC_API_FOOTBALL_KEY)", "", static_cast<const char*>(nullptr)}) {
        const DeploymentKey deployment(value);
        EXPECT_EQ(bundledLiveScoreKey(), std::nullopt) << (value ? value : "(unset)");
        EXPECT_EQ(resolveLiveScoreKey(service), std::nullopt);
    }
    // Blanks around the same shape make it an ordinary value, returned unchanged.
    const DeploymentKey spaced(" $(x) ");
    EXPECT_EQ(bundledLiveScoreKey(), " $(x) ");
}

// Against gnome-keyring under dbus-run-session (the "widgets_worldcup.keyring" test), the item
// stored from outside with secret-tool as another program of the desktop would.
class WorldCupKeyOnKeyring : public testing::GnomeKeyringSuite {};

TEST_F(WorldCupKeyOnKeyring, TheStoredKeyComesBackWithItsBlanks) {
    using testing::GnomeKeyring;
    const DeploymentKey deployment("deployment-key");
    platform::SecretServiceKeychain secrets;
    const KeychainService service(secrets);
    GnomeKeyring::secretTool({"clear", "account", kLiveScoreKeyAccount});
    EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key");
    // secret-tool takes the secret from its input, given here as the last argument. An item with
    // an empty secret counts as no key, as in the simulated keychain.
    GnomeKeyring::secretTool({"store", "--label=World Cup", "xdg:schema", "com.wharfside.Keychain", "account",
                              kLiveScoreKeyAccount},
                             "");
    EXPECT_EQ(resolveLiveScoreKey(service), "deployment-key");
    GnomeKeyring::secretTool({"store", "--label=World Cup", "xdg:schema", "com.wharfside.Keychain", "account",
                              kLiveScoreKeyAccount},
                             " k ");
    EXPECT_EQ(resolveLiveScoreKey(service), " k ");
    // From here on the calls without a service have a keyring to ask.
    KeychainService::setSharedKeychain(std::make_shared<platform::SecretServiceKeychain>());
    // The main thread does not wait for the keyring: the answer comes on a later turn.
    bool changed = false;
    // This first call cannot know the item yet and gives the deployment's key; the callback tells
    // when asking again is worthwhile.
    EXPECT_EQ(resolveLiveScoreKey([&] { changed = true; }), "deployment-key");
    // Runs the event loop until the callback has come, with a limit so that a silent keyring fails
    // the test instead of hanging it.
    EXPECT_TRUE(testing::spinUntil([&] { return changed; }, 10000));
    EXPECT_EQ(resolveLiveScoreKey(), " k ");
    // Removes the item again, so it does not stay behind in the keyring.
    GnomeKeyring::secretTool({"clear", "account", kLiveScoreKeyAccount});
}

TEST_F(WorldCupKeyOnKeyring, TheSettingsPageStoresTheKeyTrimmedWhereOtherProgramsReadIt) {
    using testing::GnomeKeyring;
    platform::SecretServiceKeychain secrets;
    KeychainService service(secrets);
    GnomeKeyring::secretTool({"clear", "account", kLiveScoreKeyAccount});
    // Stands in for the widget's storage: the page reads and writes it through the two lambdas,
    // which hold it by reference, so it is declared before the page.
    WorldCupConfiguration stored;
    WorldCupConfigView page({[&] { return stored; }, [&](const WorldCupConfiguration& c) { stored = c; }}, {},
                            WorldCupConfigServices{service,
                                                   FlagAssetManager::shared(),
                                                   {},
                                                   false,
                                                   kWorldCupLicensesResource,
                                                   "https://sign-up.test"});
    // Blanks and the line break of a pasted key are dropped on saving: "k3y" is what gets stored.
    // Reading does not trim, so this is the place where it happens.
    page.setKeyInput("  k3y \n");
    // Stored on the keyring's thread: the page tells the outcome when it comes.
    page.saveKey();
    // The status text is the sign that the keyring has answered; looking the item up before that
    // could come too early.
    EXPECT_TRUE(testing::spinUntil([&] { return page.keyStatus() == "Key saved to the keyring."; }, 10000));
    // Read back with another program, which shows that the attributes used for storing are the
    // ones others search by.
    EXPECT_EQ(GnomeKeyring::secretTool({"lookup", "account", kLiveScoreKeyAccount}), "k3y");
    EXPECT_TRUE(page.hasSavedKey());
    page.removeKey();
    EXPECT_TRUE(testing::spinUntil([&] { return page.keyStatus() == "Key removed."; }, 10000));
    // A lookup that finds nothing prints nothing, so the empty answer means that the item is gone.
    EXPECT_EQ(GnomeKeyring::secretTool({"lookup", "account", kLiveScoreKeyAccount}), "");
}

}  // namespace
}  // namespace wharfside
