/*
 * Drives the trash settings page by clicking its real controls and checks what reaches the stored
 * configuration. TrashPageHost stands in for the surrounding sheet: its binding hands out and
 * overwrites one held configuration, while a second callback logs each report, so a test can
 * compare control state, held value and report count after a click. The last test takes the other
 * route, building the page through the registered widget family, where edits land in a slot's
 * shared state. Tests using the host start from a fresh one, but the family registry is shared by
 * the process.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QToolButton>
#include <memory>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/trash/TrashConfigView.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/trash/TrashWidgetFamily.h"

namespace wharfside::testing {
namespace {

// The sheet's side of the page: what the binding holds and every report.
struct TrashPageHost {
    // Read by the binding's getter and overwritten by its setter, so after a click it shows what
    // the page wrote.
    TrashConfiguration held;
    int writes = 0;
    std::vector<TrashConfiguration> reports;
    // Declared last so that it is destroyed first: the page's callbacks reach into the members
    // above, which must outlive it.
    std::unique_ptr<TrashConfigView> page;

    // The lambdas capture this, so a host has to stay where it was constructed; moving one would
    // leave the page writing to the old address. The page is made in the body, after held has its
    // start value, so the getter has something to return from the beginning.
    explicit TrashPageHost(TrashConfiguration start = {}) : held(start) {
        page = std::make_unique<TrashConfigView>(
            ConfigurationBinding<TrashConfiguration>{[this] { return held; },
                                                     [this](const TrashConfiguration& c) {
                                                         held = c;
                                                         ++writes;
                                                     }},
            [this](const TrashConfiguration& c) { reports.push_back(c); });
    }
};

TEST(TrashConfigView, TheModeSwitchWritesEachModeWithOneReportAndSaysWhatTheTrashIs) {
    TrashPageHost host;
    // Kept to show at the end that two mode switches change the mode within the held configuration
    // and leave its identity alone.
    const Uuid id = host.held.id;
    EXPECT_FALSE(host.page->modeSwitch()->isChecked());
    EXPECT_EQ(host.page->modeStatus()->text(), "Wharfside Trash active — no extra permissions needed");

    // One click must give one report and one write. The count is asserted fatally because the next
    // line indexes reports[0].
    host.page->modeSwitch()->click();
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].trashMode, TrashMode::native);
    EXPECT_EQ(host.held.trashMode, TrashMode::native);
    EXPECT_TRUE(host.page->modeStatus()->text().startsWith("Native Trash active"));
    EXPECT_FALSE(host.page->modeStatus()->text().contains("prompt"));

    host.page->modeSwitch()->click();
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[1].trashMode, TrashMode::virtual_);
    EXPECT_EQ(host.writes, 2);
    EXPECT_EQ(host.held.id, id);

    // What the Trash is here is told, collapsed at first, the same in both modes; nothing asks.
    EXPECT_FALSE(host.page->aboutTrashRows()->isVisibleTo(host.page.get()));
    // The page is never shown, so isVisible() would be false for its children whatever their
    // state. isVisibleTo(page) asks whether the rows would appear if the page did, which is what
    // the disclosure controls.
    host.page->aboutDisclosure()->click();
    EXPECT_TRUE(host.page->aboutTrashRows()->isVisibleTo(host.page.get()));
    // findChildren searches recursively, so a button nested at any depth in these rows would fail
    // the test.
    EXPECT_TRUE(host.page->aboutTrashRows()->findChildren<QAbstractButton*>().empty());
}

TEST(TrashConfigView, HidingTheBadgeHidesItsColourAndKeepsIt) {
    TrashConfiguration start;
    // A colour unlike the default opaque red, so a reset to the default while the badge is hidden
    // would be noticed.
    start.badgeColor = {0.2, 0.4, 0.6, 1};
    TrashPageHost host(start);
    EXPECT_TRUE(host.page->badgeColorRow()->isVisibleTo(host.page.get()));
    host.page->badgeToggle()->click();
    EXPECT_FALSE(host.held.showBadge);
    EXPECT_FALSE(host.page->badgeColorRow()->isVisibleTo(host.page.get()));
    EXPECT_EQ(host.held.badgeColor, start.badgeColor);
    host.page->badgeToggle()->click();
    EXPECT_TRUE(host.page->badgeColorRow()->isVisibleTo(host.page.get()));
    EXPECT_EQ(host.page->badgeColorRow()->well()->color(), start.badgeColor.color());
    // Two badge clicks, two reports: bringing the colour row back must not report a colour edit of
    // its own.
    EXPECT_EQ(host.reports.size(), 2u);

    // A colour of partial opacity is stored with it.
    host.page->badgeColorRow()->well()->openDialog();
    ASSERT_TRUE(host.page->badgeColorRow()->well()->dialog());
    // The checks below run before accept(), so a colour picked in the open dialog has to be
    // written and reported at once, without waiting for the dialog to close.
    host.page->badgeColorRow()->well()->dialog()->setCurrentColor(QColor::fromRgbF(0, 1, 0, 0.5));
    // QColor keeps its channels as integers, so 0.5 need not come back exactly; in eight bits it
    // would be 128/255, about 0.502, which the tolerance of 0.01 admits.
    EXPECT_NEAR(host.held.badgeColor.alpha, 0.5, 0.01);
    EXPECT_NEAR(host.held.badgeColor.green, 1, 0.01);
    EXPECT_EQ(host.reports.back().badgeColor, host.held.badgeColor);
    host.page->badgeColorRow()->well()->dialog()->accept();
}

TEST(TrashConfigView, IconStylesAndConfirmationsWriteWhatWasChosenOncePerClick) {
    TrashPageHost host;
    const auto& rows = host.page->iconStyleRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->text(), "Auto (based on count)");
    EXPECT_TRUE(rows[0]->isSelected());
    // Choosing the current style again still reports, and the value stays automatic. This click is
    // the first of the four counted at the end, followed by one for rows[1] and one for each
    // confirmation switch.
    rows[0]->click();  // the selected one again
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].iconStyle, TrashIconStyle::automatic);
    rows[1]->click();
    EXPECT_EQ(host.held.iconStyle, TrashIconStyle::full);
    EXPECT_TRUE(rows[1]->isSelected());
    EXPECT_FALSE(rows[0]->isSelected());

    host.page->confirmEmptyToggle()->click();
    host.page->confirmProtectedToggle()->click();
    EXPECT_FALSE(host.held.confirmEmpty);
    EXPECT_FALSE(host.held.confirmProtected);
    EXPECT_EQ(host.reports.size(), 4u);
}

TEST(TrashConfigView, TheTrashFamilyKeepsEditsInTheSheetUntilSave) {
    // The registry outlives a single test, so the family is registered just when the lookup finds
    // none; this lets the test run alone or after another that registered it.
    if (!WidgetConfigFamilies::shared().find(TrashWidget::metadata().identifier)) registerTrashWidgetViews();
    const auto row = WidgetConfigFamilies::shared().find(TrashWidget::metadata().identifier);
    ASSERT_TRUE(row);
    const WidgetConfigFamily& family = WidgetConfigFamilies::shared().rows()[*row];
    EXPECT_EQ(family.saveLine, "Saving trash configuration: ");
    // Counts calls of the slot's callback, the way an edit would leave the sheet.
    int forwarded = 0;
    WidgetConfigSlot slot{std::make_shared<std::any>(TrashConfiguration{}),
                          [&](const std::any&) { ++forwarded; }, Uuid::generate(), Uuid::generate(),
                          TrashWidget::metadata().identifier};
    // The unique_ptr takes ownership of the parentless page. It is declared after slot and so is
    // destroyed before it.
    std::unique_ptr<QWidget> page(family.makePage(slot));
    auto* trashPage = dynamic_cast<TrashConfigView*>(page.get());
    ASSERT_TRUE(trashPage);
    trashPage->modeSwitch()->click();
    // The edit shows up in the slot's shared state, while the callback count stays at zero:
    // changing a control updates the sheet's working copy and forwards nothing.
    EXPECT_EQ(std::any_cast<TrashConfiguration>(*slot.state).trashMode, TrashMode::native);
    EXPECT_EQ(forwarded, 0);
}

}  // namespace
}  // namespace wharfside::testing
