// The folder settings window: the values it reports, its previews and their replay on closing, the
// controls it shows, the open-with and folder-opener pickers and the browser options.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../support/Spin.h"
#include "../support/StallingFileIcons.h"
#include "controls/ColorWell.h"
#include "dock/views/ItemChooserDialog.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualScheduler.h"
#include "ui/items/FolderBrowserOptions.h"
#include "ui/items/FolderConfigWindowController.h"
#include "ui/items/FolderOpenerAppPicker.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

// Desktop entries in a folder of the test's own, read the way the pickers read the desktop's.
struct Applications {
    QTemporaryDir root;
    // Created by the first install(). Until then the pickers are pointed at a folder that does not
    // exist, which serves as a desktop with no applications.
    fs::path folder = fs::path(root.path().toStdString()) / "applications";
    // The id becomes the file name, and the pickers know the application by it: "thunar" is
    // written to thunar.desktop and chosen as "thunar". The stream is a temporary that closes at
    // the end of its statement, so the entry is complete on disk when the path is returned.
    fs::path install(const std::string& id, const std::string& name) {
        fs::create_directories(folder);
        std::ofstream(folder / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true\n";
        return folder / (id + ".desktop");
    }
    FolderPickerServices services() {
        // The folder is copied into the function because the pickers run it on a reader thread.
        // The icons are passed by address, so this object must outlive the pickers.
        return {[folder = folder] { return platform::DesktopEntries({folder}, {}); }, &icons};
    }
    // Declared before icons, which is built on it.
    platform::sim::ManualScheduler scheduler;
    testing::StallingFileIcons icons{scheduler};
};

// The icon is a yellow square over pixels 4 to 11 of 16, with a transparent border. The centre is
// therefore opaque and the corner empty, which the tint test relies on to tell a silhouette from a
// filled rectangle.
DockItem projects() {
    DockItem item("Projects", "/home/me/Projects", DockItemType::folder);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int x = 4; x < 12; ++x)
        for (int y = 4; y < 12; ++y) icon.setPixelColor(x, y, Qt::yellow);
    item.icon = icon;
    return item;
}

// Opens the settings window for an item and records what it reports. Saves and previews go to
// separate lists, so a test can check that one came without the other. The callbacks capture this,
// so the object must not be moved.
struct FolderWindow {
    explicit FolderWindow(DockItem item) {
        FolderConfigCallbacks callbacks{[this](const FolderConfigValues& v) { saves.push_back(v); },
                                        [this](const FolderConfigValues& v) { previews.push_back(v); }};
        controller = std::make_unique<FolderConfigWindowController>(
            std::move(item), std::move(callbacks),
            FolderConfigWindowController::Services{scheduler, defaults, apps.services()});
        controller->onClose = [this] { ++closes; };
        controller->showWindow();
    }
    FolderConfigSheet& sheet() const { return *controller->sheet(); }
    FolderConfigViewModel& model() const { return sheet().viewModel(); }
    // Asks about visibility relative to the window, so the answer depends on the rows the sheet
    // hides and not on the state of the window itself.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(controller->window()); }
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand.
    static void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        emit field->textEdited(text);
    }

    QTemporaryDir root;
    // Kept in a temporary file, so the user's own settings are neither read nor changed.
    platform::UserDefaults defaults{fs::path(root.path().toStdString()) / "defaults.json"};
    platform::sim::ManualScheduler scheduler;
    Applications apps;
    std::vector<FolderConfigValues> saves, previews;
    int closes = 0;
    // Declared last and so destroyed first, while the scheduler, the defaults and the lists it
    // reports to still exist.
    std::unique_ptr<FolderConfigWindowController> controller;
};

TEST(FolderConfigValuesRule, WhatTheWindowPassesOnFollowsTheModel) {
    platform::sim::ManualScheduler scheduler;
    struct Case {
        const char* what;
        std::function<void(FolderConfigViewModel&)> edit;
        std::function<void(const FolderConfigValues&)> check;
    };
    // The visible name is trimmed, and a blank one counts as none: " Work " becomes "Work" and "
    // \n" no value. Hover text is passed on only in the custom mode, where an empty text stays an
    // empty text and does not become "none".
    const std::vector<Case> cases{
        {"blank visible name", [](auto& m) { m.setCustomVisibleName("  \n"); },
         [](const auto& v) { EXPECT_EQ(v.customVisibleName, std::nullopt); }},
        {"spaced visible name", [](auto& m) { m.setCustomVisibleName(" Work "); },
         [](const auto& v) { EXPECT_EQ(v.customVisibleName, "Work"); }},
        {"hover text outside the custom mode",
         [](auto& m) {
             m.setCustomName("Hover");
             m.setDisplayMode(FolderDisplayNameMode::fullPath);
         },
         [](const auto& v) { EXPECT_EQ(v.customDisplayName, std::nullopt); }},
        {"empty hover text in the custom mode",
         [](auto& m) { m.setDisplayMode(FolderDisplayNameMode::custom); },
         [](const auto& v) { EXPECT_EQ(v.customDisplayName, std::optional<std::string>("")); }},
        {"tint off keeps the colour for later",
         [](auto& m) {
             m.setTintEnabled(true);
             m.setTintColor({1, 0, 0, 1});
             m.setTintEnabled(false);
         },
         [](const auto& v) { EXPECT_EQ(v.tintColor, std::nullopt); }},
    };
    for (const auto& c : cases) {
        // A new model for each case, so no edit leaks into the next one.
        FolderConfigViewModel model(projects(), scheduler);
        c.edit(model);
        SCOPED_TRACE(c.what);
        c.check(model.values());
    }
    // The other half of the last case: the red set before the tint was switched off returns when
    // it is switched on again, though values() reported none in between.
    FolderConfigViewModel model(projects(), scheduler);
    model.setTintEnabled(true);
    model.setTintColor({1, 0, 0, 1});
    model.setTintEnabled(false);
    model.setTintEnabled(true);
    EXPECT_EQ(model.values().tintColor, (Color{1, 0, 0, 1}));
}

// Ten characters fit. From eleven on, the first nine are kept and "…" follows: "Documents2" has
// ten and stays, while "Photographs" has eleven and becomes "Photograp…". Characters are counted
// as a reader sees them, so a note symbol counts once whatever its length in bytes, and so does a
// letter with its combining accent.
TEST(FolderConfigValuesRule, PreviewLabelsOfElevenCharactersOrMoreAreCut) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Documents", "Documents"},
        {"Documents2", "Documents2"},
        {"Photographs", "Photograp…"},
        {"Work Project", "Work Proj…"},
        {"🎵🎵🎵🎵🎵🎵🎵🎵🎵🎵🎵🎵", "🎵🎵🎵🎵🎵🎵🎵🎵🎵…"},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"},
    };
    for (const auto& [label, shown] : cases) EXPECT_EQ(visibleNamePreviewLabel(label), shown) << label;
}

TEST(FolderConfigWindow, EditsPreviewOnceAfterTheBurstAndClosingReplaysTheStoredSettings) {
    // Display mode, tint, opening application and columns are stored here and edited below, so the
    // replay on closing has something to restore in each.
    DockItem item = projects();
    item.iconTintColor = "#FF0000FF";
    item.folderOpenWithAppBundleID = "org.example.Files";
    item.folderBrowser.columns = 6;
    item.displayNameMode = FolderDisplayNameMode::custom;
    item.customDisplayName = "  Code  ";
    FolderWindow w(item);
    EXPECT_EQ(w.controller->window()->windowTitle(), "Configure Projects");
    // Filling the controls at opening must not count as an edit, so even a full second brings no
    // preview.
    w.scheduler.advance(1);
    EXPECT_TRUE(w.previews.empty());

    // Five edits follow, 0.01 s apart. No preview has come by the last one at 0.04 s, and one
    // carrying all five is there 0.03 s later.
    w.sheet().modeButton(FolderDisplayNameMode::name)->click();
    w.scheduler.advance(0.01);
    w.model().setTintColor({0, 1, 0, 1});
    w.scheduler.advance(0.01);
    w.sheet().openWithPicker()->choose(std::nullopt);
    w.scheduler.advance(0.01);
    w.sheet().browserOptions()->columnsStepper()->setValue(3);
    w.scheduler.advance(0.01);
    w.sheet().alwaysShowNameSwitch()->click();
    EXPECT_TRUE(w.previews.empty());
    w.scheduler.advance(0.03);
    ASSERT_EQ(w.previews.size(), 1u);
    // Refers into previews, which grows when the window is cancelled below and may then move its
    // elements. It must not be used after that.
    const FolderConfigValues& edited = w.previews[0];
    EXPECT_EQ(edited.displayNameMode, FolderDisplayNameMode::name);
    EXPECT_EQ(edited.tintColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(edited.openWithAppBundleID, std::nullopt);
    EXPECT_EQ(edited.folderBrowser.columns, 3);
    EXPECT_TRUE(edited.alwaysDisplayName);

    // Cancelling undoes the live previews by sending one more, holding the values stored at
    // opening. It counts as a close and not as a save.
    w.sheet().cancelButton()->click();
    ASSERT_EQ(w.previews.size(), 2u);
    const FolderConfigValues& replayed = w.previews[1];
    EXPECT_EQ(replayed.displayNameMode, FolderDisplayNameMode::custom);
    EXPECT_EQ(replayed.customDisplayName, "  Code  ") << "replayed as stored, not trimmed";
    ASSERT_TRUE(replayed.tintColor);
    EXPECT_EQ(replayed.tintColor->hexString(), "#FF0000FF");
    EXPECT_EQ(replayed.openWithAppBundleID, "org.example.Files");
    EXPECT_EQ(replayed.folderBrowser.columns, 6);
    EXPECT_FALSE(replayed.alwaysDisplayName);
    EXPECT_TRUE(w.saves.empty());
    EXPECT_EQ(w.closes, 1);
}

TEST(FolderConfigWindow, APendingPreviewNeverFollowsTheReplayOrTheSave) {
    {
        FolderWindow w(projects());
        // Starts the preview delay. After 0.005 s it is still running when the window closes, and
        // the long advance afterwards would let a timer that was left behind show itself.
        w.sheet().tintSwitch()->click();
        w.scheduler.advance(0.005);
        w.controller->close();
        w.scheduler.advance(1);
        ASSERT_EQ(w.previews.size(), 1u);
        EXPECT_EQ(w.previews[0].tintColor, std::nullopt) << "the dock ends as at opening";
    }
    {
        FolderWindow w(projects());
        w.sheet().tintSwitch()->click();
        w.scheduler.advance(0.005);
        // Saving needs no replay, since the saved values are the ones the dock is to keep. The
        // pending preview is dropped too, so the save is the only report.
        w.sheet().saveButton()->click();
        w.scheduler.advance(1);
        EXPECT_TRUE(w.previews.empty());
        ASSERT_EQ(w.saves.size(), 1u);
        // The item had no stored tint, so switching it on starts from the system blue.
        EXPECT_EQ(w.saves[0].tintColor, Color::systemColor("blue"));
    }
}

// A stored text switches the tint on even if it cannot be read as a colour, and the controls then
// show blue. That blue is only a starting point: closing without an edit reports no tint.
TEST(FolderConfigWindow, AStoredTintThatIsNoColourOpensBlueAndReplaysAsNone) {
    DockItem item = projects();
    item.iconTintColor = "not a colour";
    FolderWindow w(item);
    EXPECT_TRUE(w.sheet().tintSwitch()->isChecked());
    EXPECT_EQ(w.model().tintColor(), *Color::systemColor("blue"));
    EXPECT_EQ(w.sheet().colorWell()->color(), *Color::systemColor("blue"));
    w.controller->close();
    ASSERT_EQ(w.previews.size(), 1u);
    EXPECT_EQ(w.previews[0].tintColor, std::nullopt);
}

TEST(FolderConfigWindow, TheTintAndNamePreviewsShowWhatTheDockWillShow) {
    FolderWindow w(projects());
    EXPECT_FALSE(w.shown(w.sheet().colorRow()));
    EXPECT_FALSE(w.shown(w.sheet().tintPreviewRow()));
    w.sheet().tintSwitch()->click();
    EXPECT_TRUE(w.shown(w.sheet().colorRow()));
    ASSERT_TRUE(w.shown(w.sheet().tintPreviewRow()));
    // The icon's silhouette in the colour.
    const QImage tinted = w.sheet().tintPreviewImage()->pixmap().toImage();
    const Color blue = *Color::systemColor("blue");
    const QColor centre = tinted.pixelColor(tinted.width() / 2, tinted.height() / 2);
    // The colour passes through 8-bit pixels, where one step is about 0.004, so it is compared
    // with a small tolerance.
    EXPECT_NEAR(centre.redF(), blue.red, 0.01);
    EXPECT_NEAR(centre.greenF(), blue.green, 0.01);
    EXPECT_NEAR(centre.blueF(), blue.blue, 0.01);
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0) << "transparent where the icon is";

    w.sheet().alwaysShowNameSwitch()->click();
    EXPECT_FALSE(w.shown(w.sheet().tintPreviewRow())) << "the name preview takes its place";
    ASSERT_TRUE(w.shown(w.sheet().visibleNamePreviewRow()));
    EXPECT_EQ(w.sheet().visibleNamePreviewLabel()->text(), "Projects");
    // Trimmed first and cut afterwards: "All Client Work" has 15 characters, of which the nine in
    // "All Clien" stay. Without the trim, the two leading spaces would use up part of that room.
    FolderWindow::type(w.sheet().visibleNameField(), "  All Client Work ");
    EXPECT_EQ(w.sheet().visibleNamePreviewLabel()->text(), "All Clien…");

    // Without an icon there is nothing to tint, so the tint preview stays hidden, while the name
    // preview still shows its label.
    DockItem bare = projects();
    bare.icon.reset();
    FolderWindow without(bare);
    without.sheet().tintSwitch()->click();
    without.sheet().alwaysShowNameSwitch()->click();
    EXPECT_FALSE(without.shown(without.sheet().tintPreviewRow()));
    EXPECT_FALSE(without.shown(without.sheet().visibleNamePreviewIcon()));
    EXPECT_TRUE(without.shown(without.sheet().visibleNamePreviewLabel()));
}

TEST(OpenWithAppPicker, OffersTheDesktopsFileManagerThenInstalledCandidatesInTableOrder) {
    Applications apps;
    // Thunar is installed first but listed second, so the order does not come from the folder. The
    // editor is not offered at all, and the titles "Files" and "Thunar" differ from the names in
    // the entries.
    apps.install("thunar", "Thunar File Manager");
    apps.install("org.example.Editor", "Editor");
    apps.install("org.gnome.Nautilus", "Nautilus");
    std::optional<std::string> chosen = "com.example.Gone";
    OpenWithAppPicker picker(
        {[&] { return chosen; }, [&](const std::optional<std::string>& id) { chosen = id; }},
        apps.services());
    EXPECT_TRUE(picker.availableApps().empty()) << "read when it comes on screen";
    picker.show();
    EXPECT_EQ(picker.optionTitles(), (std::vector<std::string>{"Files (Default)"}))
        << "the entries are read on a file reader";
    ASSERT_TRUE(testing::spinUntil([&] { return !picker.isReading(); }));
    EXPECT_EQ(picker.optionTitles(), (std::vector<std::string>{"Files (Default)", "—", "Files", "Thunar"}));
    // The selection is an optional within an optional. An empty outer one, as here, means that no
    // option is selected; an outer one holding an empty inner one means that the default is.
    EXPECT_EQ(picker.selection(), std::nullopt) << "an identifier that is not offered selects nothing";

    picker.choose("thunar");
    EXPECT_EQ(chosen, "thunar");
    picker.choose(std::nullopt);
    EXPECT_EQ(chosen, std::nullopt) << "Finder writes none";
    // in_place fills the outer optional with an empty inner one. A plain nullopt would mean
    // "nothing selected" instead.
    EXPECT_EQ(picker.selection(), std::optional<std::optional<std::string>>(std::in_place))
        << "Finder is selected";

    // With no candidates installed, the separator is left out as well.
    Applications none;
    OpenWithAppPicker alone({[] { return std::optional<std::string>(); }, [](const auto&) {}},
                            none.services());
    alone.show();
    ASSERT_TRUE(testing::spinUntil([&] { return !alone.isReading(); }));
    EXPECT_EQ(alone.optionTitles(), (std::vector<std::string>{"Files (Default)"}));
}

// The desktop's entries on a disk that hangs: both pickers come at once, with what they know without
// the entries, and fill in once the entries are read.
TEST(OpenWithAppPicker, BothPickersComeAtOnceWhileTheEntriesHangAndFillInOnceRead) {
    Applications apps;
    apps.install("thunar", "Thunar File Manager");
    const fs::path files = apps.install("org.example.Files", "Example Files");
    // Holds the readers back until the test sets free. The flag is what they wait for, so a reader
    // that starts after the release does not block and a spurious wake-up does not let one
    // through.
    struct Hang {
        std::mutex mutex;
        std::condition_variable released;
        bool free = false;
    };
    auto hang = std::make_shared<Hang>();
    FolderPickerServices services = apps.services();
    // The function owns a share of the hang state and a copy of the folder, so a reader still
    // running when the test returns early does not use destroyed locals.
    services.applications = [hang, folder = apps.folder] {
        std::unique_lock lock(hang->mutex);
        hang->released.wait(lock, [&] { return hang->free; });
        return platform::DesktopEntries({folder}, {});
    };
    // Built while the entry still exists, because the name is taken from it. The file is removed
    // afterwards, so the preference names an application that the later reading will not find.
    FolderOpenerPreference preference = *FolderOpenerPreference::fromApplication(files);
    fs::remove(files);

    QElapsedTimer clock;
    clock.start();
    OpenWithAppPicker openWith({[] { return std::optional<std::string>("thunar"); }, [](const auto&) {}},
                               services);
    openWith.show();
    FolderOpenerAppPicker opener(
        {[&] { return preference; }, [](const FolderOpenerPreference&) {}},
        [](QWidget*) { return std::optional<fs::path>(); }, services);
    opener.show();
    // The entries are released further down on this same thread. A picker that waited for them in
    // show() would block the test for good, and this limit catches shorter waits.
    EXPECT_LT(clock.elapsed(), 1000) << "nothing waited on the entries";
    EXPECT_EQ(openWith.optionTitles(), (std::vector<std::string>{"Files (Default)"}));
    EXPECT_EQ(opener.nameLabel()->text(), "Example Files") << "the stored name meanwhile";
    EXPECT_EQ(opener.statusLabel()->text(), "Folder opener");

    {
        // Set under the lock, so the change cannot fall between a reader's check of the flag and
        // its going to sleep, where the wake-up would be lost.
        std::lock_guard lock(hang->mutex);
        hang->free = true;
    }
    // Each picker does its own reading, so more than one thread may be waiting.
    hang->released.notify_all();
    ASSERT_TRUE(testing::spinUntil([&] { return !openWith.isReading() && !opener.isReading(); }));
    EXPECT_EQ(openWith.optionTitles(), (std::vector<std::string>{"Files (Default)", "—", "Thunar"}));
    // The stored identifier could not be selected while its option was missing. It becomes the
    // selection once the entries bring that option.
    EXPECT_EQ(openWith.selection(), std::optional<std::optional<std::string>>(std::string("thunar")));
    EXPECT_EQ(opener.statusLabel()->text(), "App missing") << "known once the entries are read";
    EXPECT_EQ(apps.icons.callingThreadReads(), 0) << "no picture was read on the main thread";
}

TEST(FolderOpenerAppPicker, ShowsTheOpenerAndItsStateAndTakesOnlyApplications) {
    Applications apps;
    const fs::path files = apps.install("org.example.Files", "Example Files");
    const fs::path note = apps.folder / "note.txt";
    std::ofstream(note) << "not an application";
    FolderOpenerPreference preference = FolderOpenerPreference::finder();
    // What the chooser returns, changed between the steps: first a text file, then nothing as when
    // the user cancels, then a real application.
    std::optional<fs::path> answer = note;
    FolderOpenerAppPicker picker(
        {[&] { return preference; }, [&](const FolderOpenerPreference& p) { preference = p; }},
        [&](QWidget*) { return answer; }, apps.services());
    EXPECT_EQ(picker.chooseButton()->text(), "Choose...");
    EXPECT_EQ(picker.statusLabel()->text(), "Default");
    EXPECT_FALSE(picker.isOpenerMissing());

    picker.chooseApplication();
    EXPECT_EQ(preference, FolderOpenerPreference::finder())
        << "a file that is no application changes nothing";
    answer.reset();
    picker.chooseApplication();
    EXPECT_EQ(preference, FolderOpenerPreference::finder());

    answer = files;
    picker.chooseApplication();
    EXPECT_EQ(preference.bundleIdentifier, "org.example.Files");
    EXPECT_EQ(picker.chooseButton()->text(), "Change...");
    EXPECT_EQ(picker.statusLabel()->text(), "Folder opener");
    EXPECT_EQ(picker.nameLabel()->text(), "Example Files");

    // The picker does not watch the folder. The loss shows after refresh(), whose reading runs in
    // the background and has to be waited for.
    fs::remove(files);
    picker.refresh();
    ASSERT_TRUE(testing::spinUntil([&] { return !picker.isReading(); }));
    EXPECT_TRUE(picker.isOpenerMissing());
    EXPECT_EQ(picker.statusLabel()->text(), "App missing");
    EXPECT_EQ(picker.nameLabel()->text(), "Example Files") << "the stored name stays";
}

TEST(FolderOpenerAppPicker, ALongNameIsCutInTheMiddleToTheRoomBesideTheButton) {
    Applications apps;
    const std::string name = "Example File Manager With A Rather Long Name";
    apps.install("org.example.Long", name);
    FolderOpenerPreference preference =
        *FolderOpenerPreference::fromApplication(apps.folder / "org.example.Long.desktop");
    FolderOpenerAppPicker picker(
        {[&] { return preference; }, [](const FolderOpenerPreference&) {}},
        [](QWidget*) { return std::optional<fs::path>(); }, apps.services());
    picker.show();
    const ElidedLabel* label = picker.nameLabel();
    EXPECT_EQ(label->text().toStdString(), name) << "the text itself stays whole";
    const QString shown = label->shownText();
    // Makes sure that the name really is too long for the label. If it fitted, the checks below
    // would say nothing about cutting.
    EXPECT_NE(shown, label->text());
    // Cut in the middle: both ends of the name stay.
    EXPECT_TRUE(shown.startsWith("Ex") && shown.endsWith("me") && shown.contains(QChar(0x2026)))
        << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width())
        << "what is drawn fits the label beside the button";
    EXPECT_LE(label->geometry().right(), picker.chooseButton()->geometry().left());
}

TEST(FolderOpenerAppPicker, TheDefaultChooserOffersOneApplicationAndNoFiles) {
    ItemChooserDialog dialog("Choose Folder Opening App",
                             {{"Editor", "/apps/editor.desktop"}, {"Files", "/apps/files.desktop"}}, nullptr,
                             {ItemChooserOptions::Kind::oneApplication, "Pick one.", "Choose"});
    dialog.show();
    EXPECT_FALSE(dialog.fileBrowser()->isVisible());
    EXPECT_EQ(dialog.applicationList()->selectionMode(), QAbstractItemView::SingleSelection);
    const auto buttons = dialog.findChildren<QPushButton*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](auto* b) { return b->text() == "Choose"; }));
    // Two rows are picked one after the other. With single selection the second replaces the
    // first, so one path comes back.
    dialog.applicationList()->setCurrentRow(0);
    dialog.applicationList()->setCurrentRow(1);
    EXPECT_EQ(dialog.chosenPaths(), (std::vector<std::string>{"/apps/files.desktop"}));
}

TEST(FolderBrowserOptions, ControlsWriteTheBindingAndShowOnlyWhatTheModeAndLayoutUse) {
    FolderBrowserSettings settings;
    // Outside the range the stepper allows, to show that opening the controls neither fails on
    // such a value nor writes the corrected one back.
    settings.columns = 12;
    int writes = 0;
    FolderBrowserOptions options({[&] { return settings; },
                                  [&](const FolderBrowserSettings& s) {
                                      settings = s;
                                      ++writes;
                                  }});
    options.show();
    EXPECT_EQ(options.columnsStepper()->value(), 8) << "shown held to 3...8";
    EXPECT_EQ(settings.columns, 12) << "stored as it was until used";
    EXPECT_EQ(writes, 0);

    // The slider counts in steps and not in the stored unit: position 9 is written as 72.
    options.iconSizeSlider()->setValue(9);
    EXPECT_EQ(settings.iconSize, 72);
    options.layoutButton(FolderBrowserSettings::Layout::list)->click();
    EXPECT_EQ(settings.layout, FolderBrowserSettings::Layout::list);
    // A list has no columns to set and shows its names anyway, so both controls disappear with
    // that layout.
    EXPECT_FALSE(options.columnsStepper()->isVisibleTo(&options));
    EXPECT_FALSE(options.showNamesSwitch()->isVisibleTo(&options));
    options.hiddenFilesSwitch()->click();
    EXPECT_TRUE(settings.showHiddenFiles);
    options.openModePicker()->setCurrentIndex(1);
    // Setting the index in code does not emit activated, which Qt sends for a choice by the user,
    // so it is emitted by hand.
    emit options.openModePicker()->activated(1);
    EXPECT_EQ(settings.openMode, FolderBrowserSettings::OpenMode::finder);
    EXPECT_FALSE(options.browserSection()->isVisibleTo(&options));
    // One write each for the slider, the layout, the hidden files and the open mode. Hiding
    // controls and moving the picker's index wrote nothing on their own.
    EXPECT_EQ(writes, 4);
}

}  // namespace
}  // namespace wharfside
