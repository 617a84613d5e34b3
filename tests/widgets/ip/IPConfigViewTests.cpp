/*
 * Exercises the IP widget's settings page by clicking its real controls and reading back what it
 * stored. The page reads and writes its configuration through a binding and reports changes
 * through a separate callback, so tests can tell a stored value from a notification. Adapters come
 * from a fixed list instead of the machine's network. The last test takes the page from the widget
 * family registry instead, where edits stay in shared state until they are saved.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "IPTestSupport.h"
#include "controls/ColorWell.h"
#include "widgets/core/TextIconSettingsSections.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/ip/IPConfigView.h"
#include "widgets/ip/IPWidget.h"
#include "widgets/ip/IPWidgetFamily.h"

namespace wharfside {
namespace {

// An IP page over a configuration the test holds, with the adapters the test sets.
struct IPPage {
    // The view's callbacks capture this struct's address, so a page must not be copied or moved
    // once built. The view is declared last and is therefore destroyed before the data those
    // callbacks use.
    IPConfiguration stored;
    std::vector<IPConfiguration> changes;
    std::shared_ptr<testing::FixedInterfaces> adapters = std::make_shared<testing::FixedInterfaces>();
    std::unique_ptr<IPConfigView> view;

    // The configuration and adapters are filled in before the view is made, because the view reads
    // both to build its controls.
    explicit IPPage(IPConfiguration configuration = {}, std::vector<LocalIPInterface> present = {}) {
        stored = std::move(configuration);
        adapters->interfaces = std::move(present);
        view = std::make_unique<IPConfigView>(
            ConfigurationBinding<IPConfiguration>{[this] { return stored; },
                                                  [this](const IPConfiguration& c) { stored = c; }},
            [this](const IPConfiguration& c) { changes.push_back(c); }, adapters);
        view->show();
    }
    // The label must match exactly, including the address or Disconnected ending. Without a match
    // the result is null, so a caller has to pass a label that is present or test the result.
    QCheckBox* check(const QString& label) const {
        for (QCheckBox* box : view->adapterChecks())
            if (box->text() == label) return box;
        return nullptr;
    }
    std::vector<QString> checkLabels() const {
        std::vector<QString> labels;
        for (QCheckBox* box : view->adapterChecks()) labels.push_back(box->text());
        return labels;
    }
};

const LocalIPInterface kPageWifi{"en0", "Wi-Fi", {"192.168.1.5"}};
// With no address, this adapter is listed as Disconnected and can't supply one to the preview.
const LocalIPInterface kPageWired{"en1", "Ethernet", {}};

// Turning the background off removes the colour from the configuration, so turning it on again
// can't restore the red and gives the default.
TEST(TextIconSettingsSectionsTest, BackgroundOffForgetsTheColourAndOnGivesDarkGrey) {
    IPConfiguration c;
    c.backgroundColor = Color{1, 0, 0, 1};
    IPPage page(c);
    auto* sections = page.view->sections();
    ASSERT_TRUE(sections->backgroundToggle()->isChecked());

    sections->backgroundToggle()->click();
    EXPECT_FALSE(page.stored.backgroundColor);
    EXPECT_FALSE(sections->backgroundColorWell()->isEnabled());
    EXPECT_EQ(sections->backgroundColorWell()->color(), Color::clear());

    sections->backgroundToggle()->click();
    ASSERT_EQ(page.stored.backgroundColor, kDefaultSectionBackground);
    EXPECT_TRUE(sections->backgroundColorWell()->isEnabled());
    // Two clicks, two notifications: a toggle that reported both its state and its colour would
    // give more.
    ASSERT_EQ(page.changes.size(), 2u);
    EXPECT_EQ(page.changes.back(), page.stored);
}

TEST(TextIconSettingsSectionsTest, HidingTextOrIconKeepsItsColourAndDisablesItsWell) {
    IPConfiguration c;
    c.textColor = Color{0, 1, 0, 0.5};
    IPPage page(c);
    auto* sections = page.view->sections();
    struct Case {
        QCheckBox* toggle;
        ColorWell* well;
        // A pointer to member lets the same steps check showText and showIcon.
        bool IPConfiguration::*field;
    };
    for (const Case& k :
         {Case{sections->showTextToggle(), sections->textColorWell(), &IPConfiguration::showText},
          Case{sections->showIconToggle(), sections->iconColorWell(), &IPConfiguration::showIcon}}) {
        const IPConfiguration before = page.stored;
        const std::size_t calls = page.changes.size();
        k.toggle->click();
        EXPECT_FALSE(page.stored.*k.field);
        EXPECT_FALSE(k.well->isEnabled());
        k.toggle->click();
        // Comparing the whole configuration shows that hiding and showing again leaves the colour,
        // and every other field it compares, as it was.
        EXPECT_EQ(page.stored, before);
        EXPECT_TRUE(k.well->isEnabled());
        EXPECT_EQ(page.changes.size(), calls + 2);
    }
    EXPECT_EQ(sections->textColorWell()->color(), (Color{0, 1, 0, 0.5}));
}

TEST(TextIconSettingsSectionsTest, TheSelectedSizeCardNotifiesOnceAndAnotherIsStored) {
    IPPage page;
    auto* sections = page.view->sections();
    ASSERT_TRUE(sections->sizeCard(FontSizePreset::medium)->isSelected());
    // Clicking the card that is already selected still notifies, unlike the mode and refresh
    // pickers, which stay silent when their current choice is picked again.
    sections->sizeCard(FontSizePreset::medium)->click();
    EXPECT_EQ(page.changes.size(), 1u);
    sections->sizeCard(FontSizePreset::large)->click();
    EXPECT_EQ(page.stored.fontSizePreset, FontSizePreset::large);
    EXPECT_TRUE(sections->sizeCard(FontSizePreset::large)->isSelected());
    EXPECT_FALSE(sections->sizeCard(FontSizePreset::medium)->isSelected());
    EXPECT_EQ(page.changes.size(), 2u);
}

TEST(TextIconSettingsSectionsTest, TheIPPageOffersOneToTenMinutesAndNotifiesOnlyOnAChange) {
    IPPage page;
    QComboBox* picker = page.view->sections()->refreshPicker();
    std::vector<double> offered;
    for (int i = 0; i < picker->count(); ++i) offered.push_back(picker->itemData(i).toDouble());
    EXPECT_EQ(offered, (std::vector<double>{60, 120, 180, 300, 600}));
    EXPECT_EQ(picker->currentText(), "5 minutes");
    // Emitting activated doesn't move the picker's own index, which stays at 3, the 300 seconds
    // shown as 5 minutes. Index 3 is thus no change, and the 60 stored next has to come from the
    // signal's argument, 0.
    emit picker->activated(3);
    EXPECT_TRUE(page.changes.empty());
    emit picker->activated(0);
    EXPECT_EQ(page.stored.refreshInterval, 60);
    EXPECT_EQ(page.changes.size(), 1u);

    QComboBox* family = page.view->sections()->familyPicker();
    emit family->activated(2);
    EXPECT_EQ(page.stored.fontFamily, ClockFontFamily::rounded);
    EXPECT_EQ(page.changes.size(), 2u);
}

// A selected adapter that is missing from the machine, such as an unplugged one, stays listed
// after the present ones, so the user can still untick it. It shows its bare identifier because
// there is no adapter to give a name.
TEST(IPConfigViewTest, AnAbsentSelectedAdapterFollowsAsTickedAndDisconnected) {
    IPConfiguration c;
    c.mode = IPAddressMode::local;
    c.selectedInterfaceIDs = {"en7"};
    IPPage page(c, {kPageWifi, kPageWired});
    EXPECT_EQ(page.checkLabels(), (std::vector<QString>{QString::fromUtf8("Wi-Fi (en0) — 192.168.1.5"),
                                                        QString::fromUtf8("Ethernet (en1) — Disconnected"),
                                                        QString::fromUtf8("en7 — Disconnected")}));
    QCheckBox* absent = page.check(QString::fromUtf8("en7 — Disconnected"));
    ASSERT_TRUE(absent);
    EXPECT_TRUE(absent->isChecked());
    EXPECT_EQ(page.view->previewText(), "Local en7: Disconnected");

    absent->click();
    EXPECT_TRUE(page.stored.selectedInterfaceIDs.empty());
    // Once unticked, the missing adapter has no reason to be listed, so three rows become two. The
    // pointer to its box is not used after the click.
    EXPECT_EQ(page.checkLabels().size(), 2u);
    EXPECT_EQ(page.changes.size(), 1u);
}

// The stored selection may hold duplicates: en0 is there twice, and one untick removes both.
TEST(IPConfigViewTest, TickingStoresASortedSetAndNotifiesOncePerClick) {
    IPConfiguration c;
    c.mode = IPAddressMode::both;
    c.selectedInterfaceIDs = {"en0", "en0"};
    IPPage page(c, {kPageWifi, kPageWired});
    page.check(QString::fromUtf8("Wi-Fi (en0) — 192.168.1.5"))->click();
    EXPECT_TRUE(page.stored.selectedInterfaceIDs.empty());
    page.check(QString::fromUtf8("Ethernet (en1) — Disconnected"))->click();
    page.check(QString::fromUtf8("Wi-Fi (en0) — 192.168.1.5"))->click();
    // Ethernet was ticked before Wi-Fi, yet en0 comes first: the order stored doesn't depend on
    // the order of clicks.
    EXPECT_EQ(page.stored.selectedInterfaceIDs, (std::vector<std::string>{"en0", "en1"}));
    EXPECT_EQ(page.changes.size(), 3u);
    EXPECT_EQ(page.changes.back(), page.stored);
    // The public part is an example address from the block reserved for documentation, so the
    // preview needs no network request. The local parts come from the adapters given.
    EXPECT_EQ(
        page.view->previewText(),
        QString::fromUtf8("Public: 203.0.113.42 • Local Wi-Fi (en0): 192.168.1.5 • Local Ethernet (en1): "
                          "Disconnected"));
}

// With nothing ticked, local mode previews Wi-Fi because it has an address. Ethernet alone has
// none and gives No network, but still counts as an adapter, so the label saying none were found
// appears just for the empty list.
TEST(IPConfigViewTest, ThePreviewAndTheAdapterListFollowTheMode) {
    struct Case {
        IPAddressMode mode;
        std::vector<LocalIPInterface> present;
        QString preview;
        bool adaptersShown;
        bool noneFound;
    };
    const Case cases[] = {
        {IPAddressMode::publicAddress, {kPageWifi}, "Public: 203.0.113.42", false, false},
        {IPAddressMode::local, {kPageWifi}, QString::fromUtf8("Local Wi-Fi (en0): 192.168.1.5"), true, false},
        {IPAddressMode::local, {kPageWired}, "Local: No network", true, false},
        {IPAddressMode::local, {}, "Local: No network", true, true},
    };
    for (const Case& k : cases) {
        IPConfiguration c;
        c.mode = k.mode;
        IPPage page(c, k.present);
        SCOPED_TRACE(page.view->previewText().toStdString());
        EXPECT_EQ(page.view->previewText(), k.preview);
        // isVisibleTo asks whether the widget would show if the page did, so the result doesn't
        // depend on the window really being on screen.
        EXPECT_EQ(page.view->adapterBox()->isVisibleTo(page.view.get()), k.adaptersShown);
        EXPECT_EQ(page.view->noAdaptersLabel()->isVisibleTo(page.view.get()), k.noneFound);
        // The preview's fallback to a connected adapter must not tick it, or an automatic choice
        // would look like the user's own.
        for (QCheckBox* box : page.view->adapterChecks()) EXPECT_FALSE(box->isChecked());
    }
}

TEST(IPConfigViewTest, ChoosingAModeWritesItAndAdaptersAreReadOnlyOnRefresh) {
    IPPage page({}, {kPageWifi});
    emit page.view->modePicker()->activated(2);
    EXPECT_EQ(page.stored.mode, IPAddressMode::both);
    EXPECT_EQ(page.changes.size(), 1u);
    // Picking the current mode again neither stores nor notifies.
    emit page.view->modePicker()->activated(2);
    EXPECT_EQ(page.changes.size(), 1u);

    page.adapters->interfaces.push_back(kPageWired);
    // The page keeps the adapters it has read, so a new one is missing until the refresh button is
    // clicked. Refreshing changes the list and not the configuration, so no change is reported.
    EXPECT_EQ(page.view->adapterChecks().size(), 1u);
    page.view->refreshAdaptersButton()->click();
    EXPECT_EQ(page.view->adapterChecks().size(), 2u);
    EXPECT_EQ(page.changes.size(), 1u);
}

// Sizes are 14 scaled by 0.6, 1 and 1.4: 8.4, 14 and 19.6.
TEST(IPConfigViewTest, ThePreviewTextFollowsThePresetAndTheIconStays24) {
    EXPECT_DOUBLE_EQ(TextIconPreview::textPointSize(FontSizePreset::small), 8.4);
    EXPECT_DOUBLE_EQ(TextIconPreview::textPointSize(FontSizePreset::medium), 14);
    EXPECT_DOUBLE_EQ(TextIconPreview::textPointSize(FontSizePreset::large), 19.6);
    IPConfiguration c;
    c.showText = false;
    IPPage page(c);
    // The hint is padding plus content: 16 across and 8 down around an icon of 24 gives 40 x 32.
    // With the icon hidden as well, the padding alone remains.
    EXPECT_EQ(page.view->livePreview()->sizeHint(), QSize(16 + 24, 8 + 24));
    page.view->sections()->showIconToggle()->click();
    EXPECT_EQ(page.view->livePreview()->sizeHint(), QSize(16, 8));
}

TEST(IPConfigViewTest, TheSheetKeepsTheIPPageEditsUntilSave) {
    // The lookup by identifier succeeds only after the family is registered.
    registerIPWidgetViews();
    const auto index = WidgetConfigFamilies::shared().find(IPWidget::metadata().identifier);
    ASSERT_TRUE(index);
    const WidgetConfigFamily& family = WidgetConfigFamilies::shared().rows()[*index];
    EXPECT_EQ(family.liveChange, LiveChangeKind::storing);
    EXPECT_EQ(family.saveLine, "Saving IP configuration: ");
    auto state = std::make_shared<std::any>(IPConfiguration{});
    int forwarded = 0;
    // The page is made without an owner here, so the unique_ptr deletes it, before the state and
    // counter it refers to go away.
    std::unique_ptr<QWidget> made(
        family.makePage({state, [&](const std::any&) { ++forwarded; }, Uuid::generate(), Uuid::generate(),
                         IPWidget::metadata().identifier}));
    auto* view = dynamic_cast<IPConfigView*>(made.get());
    ASSERT_TRUE(view);
    view->setMode(IPAddressMode::local);
    EXPECT_EQ(std::any_cast<IPConfiguration>(*state).mode, IPAddressMode::local);
    // For a storing family the edit goes into the shared state, and the live change callback must
    // stay unused; otherwise edits would take effect before Save.
    EXPECT_EQ(forwarded, 0);
}

}  // namespace
}  // namespace wharfside
