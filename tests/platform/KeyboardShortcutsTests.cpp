// Global shortcuts by name: the keys they can name and how they are shown, what is kept in the
// settings file, and which presses reach which handlers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimKeyGrabs.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

constexpr ShortcutModifiers kControlOption{.control = true, .option = true};

TEST(ShortcutDisplay, ShowsTheModifiersInTheirOrderThenTheKeysLabel) {
    // The order is Ctrl, Alt, Shift, Super. A code outside the table shows "?" in place of its
    // label but keeps its modifiers, so 52 with control and shift reads "Ctrl+Shift+?".
    const struct {
        KeyboardShortcut shortcut;
        const char* text;
    } cases[] = {
        {{40, {.shift = true, .command = true}}, "Shift+Super+K"},
        {{49, kControlOption}, "Ctrl+Alt+Space"},
        {{0, {.control = true, .option = true, .shift = true, .command = true}}, "Ctrl+Alt+Shift+Super+A"},
        {{29, {}}, "0"},
        {{50, {.command = true}}, "Super+`"},
        {{42, {}}, "\\"},
        {{36, {}}, "Return"},
        {{48, {}}, "Tab"},
        {{51, {}}, "Backspace"},
        {{53, {}}, "Esc"},
        {{122, {}}, "F1"},
        {{111, {}}, "F12"},
        {{123, {}}, "Left"},
        {{124, {}}, "Right"},
        {{125, {}}, "Down"},
        {{126, {}}, "Up"},
        // Outside the table: 52 (the keypad's Enter), 10 (the ISO section key), a negative code.
        {{52, {.control = true, .shift = true}}, "Ctrl+Shift+?"},
        {{10, {}}, "?"},
        {{-1, {.option = true}}, "Alt+?"},
    };
    for (const auto& c : cases) EXPECT_EQ(displayText(c.shortcut), c.text) << c.shortcut.keyCode;
}

TEST(ShortcutKeys, SixtyEightKeysEachWithItsOwnCodeLabelAndKeysym) {
    const auto keys = shortcutKeys();
    ASSERT_EQ(keys.size(), 68u);
    std::set<int> codes;
    std::set<std::string_view> labels;
    std::set<std::uint32_t> keysyms;
    for (const auto& key : keys) {
        codes.insert(key.code);
        labels.insert(key.label);
        keysyms.insert(key.keysym);
        // Compares addresses, so the lookup must return the table's own entry and not a copy. Two
        // entries with the same code would fail here for one of them.
        EXPECT_EQ(shortcutKey(key.code), &key);
    }
    // Sets drop duplicates, so a size below 68 means that two keys share a code, label or keysym.
    EXPECT_EQ(codes.size(), 68u);
    EXPECT_EQ(labels.size(), 68u);
    EXPECT_EQ(keysyms.size(), 68u);
    // Letters and digits are the X keysyms of the unshifted keys; the US layout's codes are not in order.
    EXPECT_EQ(shortcutKey(40)->keysym, 0x6bu);  // K -> XK_k
    EXPECT_EQ(shortcutKey(29)->keysym, 0x30u);  // 0
    EXPECT_EQ(shortcutKey(22)->label, "6");
    EXPECT_EQ(shortcutKey(51)->keysym, 0xff08u);  // Delete is the backspace key
    EXPECT_EQ(shortcutKey(126)->keysym, 0xff52u);
    // A code outside the table gives null, so callers have to check before using the result.
    EXPECT_EQ(shortcutKey(52), nullptr);
}

// Each test gets a fresh fixture and with it its own folder and settings file. The members depend
// on the ones above them: the path needs temp, and shortcuts is built from defaults and grabs.
// Keep this order, as members are constructed from top to bottom and destroyed in reverse.
class KeyboardShortcutsTest : public ::testing::Test {
  protected:
    TempFolder temp;
    UserDefaults defaults{temp / "defaults.json"};
    SimKeyGrabs grabs;
    KeyboardShortcuts shortcuts{defaults, &grabs};
};

TEST_F(KeyboardShortcutsTest, ARecordedShortcutIsKeptInTheSettingsFileAndClearedFromIt) {
    // The value must be on disk when this call returns, because the next lines read the file
    // through a second UserDefaults with no synchronize in between.
    shortcuts.setShortcut("dock_A", KeyboardShortcut{40, kControlOption});
    // Another run reads the same file.
    UserDefaults again(temp / "defaults.json");
    // Without key grabs, stored shortcuts can still be read.
    KeyboardShortcuts later(again, nullptr);
    EXPECT_EQ(later.shortcut("dock_A"), (KeyboardShortcut{40, kControlOption}));
    EXPECT_EQ(again.object("dock_A"), (Json{{"keyCode", 40}, {"modifiers", {"control", "option"}}}));
    // Setting nullopt removes the entry itself, so contains is false afterwards.
    shortcuts.setShortcut("dock_A", std::nullopt);
    EXPECT_FALSE(shortcuts.shortcut("dock_A"));
    EXPECT_FALSE(defaults.contains("dock_A"));
}

TEST_F(KeyboardShortcutsTest, AStoredValueThatIsNoShortcutReadsAsNone) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"a text", R"("ctrl+alt+k")"},
        {"no key code", R"({"modifiers": ["control"]})"},
        {"a fractional key code", R"({"keyCode": 40.5})"},
        {"a key code as text", R"({"keyCode": "40"})"},
        {"an unknown modifier", R"({"keyCode": 40, "modifiers": ["hyper"]})"},
        {"modifiers not a list", R"({"keyCode": 40, "modifiers": "control"})"},
    };
    for (const auto& c : cases) {
        writeText(temp / "defaults.json", std::string(R"({"dock_A": )") + c.value + "}");
        // The file was changed behind the back of defaults, and synchronize makes it take up the
        // new contents before the shortcut is read.
        defaults.synchronize();
        EXPECT_FALSE(shortcuts.shortcut("dock_A")) << c.name;
    }
    // The modifier list may be missing, which means no modifiers, while the key code is required.
    writeText(temp / "defaults.json", R"({"dock_A": {"keyCode": 40}})");
    defaults.synchronize();
    EXPECT_EQ(shortcuts.shortcut("dock_A"), (KeyboardShortcut{40, {}}));
}

TEST_F(KeyboardShortcutsTest, AHandlerHearsItsShortcutAlsoOneRecordedLaterAndNoOtherKey) {
    int pressed = 0;
    shortcuts.onKeyDown("dock_A", [&] { ++pressed; });
    EXPECT_TRUE(grabs.grabbed().empty()) << "nothing is taken before a shortcut is recorded";
    shortcuts.setShortcut("dock_A", KeyboardShortcut{40, kControlOption});
    // Grabs go by keysym, not by key code: code 40 is K, whose keysym is 0x6b.
    EXPECT_EQ(grabs.grabbed(), (std::vector<SimKeyGrabs::Key>{{0x6b, kControlOption}}));
    EXPECT_TRUE(grabs.press(0x6b, kControlOption));
    // Modifiers must match exactly, so Ctrl alone does not reach a handler for Ctrl+Alt, and the
    // count stays at 1.
    EXPECT_FALSE(grabs.press(0x6b, {.control = true}));
    EXPECT_EQ(pressed, 1);

    // Recording another shortcut gives the first key back.
    shortcuts.setShortcut("dock_A", KeyboardShortcut{49, {.command = true}});
    EXPECT_FALSE(grabs.press(0x6b, kControlOption));
    // Code 49 is Space, keysym 0x20. The handler registered at the start follows the new shortcut
    // without being added again.
    EXPECT_TRUE(grabs.press(0x20, {.command = true}));
    EXPECT_EQ(pressed, 2);

    // With its last handler gone the key is released for other programs, though the stored
    // shortcut stays.
    shortcuts.removeHandlers("dock_A");
    EXPECT_TRUE(grabs.grabbed().empty());
    EXPECT_EQ(shortcuts.handlerCount("dock_A"), 0u);
    EXPECT_TRUE(shortcuts.shortcut("dock_A")) << "removing the handler keeps the recorded shortcut";
}

TEST_F(KeyboardShortcutsTest, AKeyAnotherProgramHoldsIsLoggedAndTakenWhenRecordedAnew) {
    grabs.heldElsewhere = {{0x6b, kControlOption}};
    LogCapture log;
    int pressed = 0;
    // Here the shortcut is recorded before the handler exists, the reverse of the previous test,
    // so the refused grab must leave the handler registered.
    shortcuts.setShortcut("dock_A", KeyboardShortcut{40, kControlOption});
    shortcuts.onKeyDown("dock_A", [&] { ++pressed; });
    EXPECT_TRUE(grabs.grabbed().empty());
    EXPECT_EQ(shortcuts.handlerCount("dock_A"), 1u) << "the handler stays for a later shortcut";
    // Code 37 is L, keysym 0x6c, which nobody else holds. Recording it tries the grab again for
    // the handler that was kept.
    shortcuts.setShortcut("dock_A", KeyboardShortcut{37, kControlOption});
    EXPECT_TRUE(grabs.press(0x6c, kControlOption));
    EXPECT_EQ(pressed, 1);
    // A stored key outside the table cannot be taken: said so in the log, not fatal.
    shortcuts.setShortcut("dock_A", KeyboardShortcut{52, kControlOption});
    EXPECT_TRUE(grabs.grabbed().empty());
    EXPECT_TRUE(log.mentions("names no key", "KeyboardShortcuts"));
}

}  // namespace
}  // namespace wharfside::platform
