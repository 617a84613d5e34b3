/*
 * Drives the settings view through sidebar clicks, posted notifications and direct selection, and
 * checks which page ends up shown. The fixture supplies a private SettingsWorld, so settings,
 * defaults and notifications are not shared between tests. The view reacts to a posted request
 * before post() returns, which lets tests read the selection on the next line, whereas clicks by
 * position need the view shown and laid out first. The window controller adds what outlives a
 * view: the saved frame. The last test makes its own world because it passes in export actions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <nlohmann/json.hpp>

#include "../support/MeasuredContrast.h"
#include "SettingsWindowTestSupport.h"
#include "platform/FileIcons.h"
#include "platform/Notification.h"
#include "ui/settings/BehaviorSettingsView.h"
#include "ui/settings/DiagnosticsSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/settings/SidebarButton.h"

namespace wharfside {
namespace {

using testing::clickAt;

// Name of the notification that asks for a page; its JSON payload carries the page's title under
// "category".
constexpr const char* kRequest = "wharfSide.settingsCategoryRequested";

// Views and windows are locals of the test bodies, so they are destroyed before the world and the
// icons they were given.
class SettingsViewTest : public ::testing::Test {
  protected:
    // world.make() creates the settings on its first call and returns the same object afterwards,
    // so several views in one test work on the same settings.
    std::unique_ptr<SettingsView> makeView() {
        SettingsView::Collaborators collaborators{world.make(), world.notifications, world.accessibility,
                                                  world.scheduler};
        collaborators.customIcons = &icons;
        return std::make_unique<SettingsView>(std::move(collaborators));
    }
    // A second controller made from the same world finds the same defaults, which is how a
    // relaunch is played.
    std::unique_ptr<SettingsWindowController> makeWindow() {
        return std::make_unique<SettingsWindowController>(SettingsWindowController::Collaborators{
            world.make(), world.notifications, world.defaults, world.scheduler, world.accessibility});
    }
    // Gives an empty string when the page has no title label, so a comparison fails with a
    // readable message instead of dereferencing null.
    QString pageTitle(const SettingsView& view) {
        const auto* title = view.page()->findChild<QLabel*>("settings.page.title");
        return title ? title->text() : QString();
    }

    testing::SettingsWorld world;
    // Must stay below world: members are initialised in order of declaration, and this one reads
    // world.temp.
    CustomIconManager icons{world.temp / "icons"};
};

// Every page has its symbol in the sidebar: the icon theme's, or the program's own where the theme
// has none.
TEST_F(SettingsViewTest, EverySidebarEntryShowsASymbol) {
    // Set before the view is built, so the theme is in place when the sidebar gets its symbols.
    platform::preferFullIconTheme();
    auto view = makeView();
    for (const auto* button : view->sidebarButtons()) {
        SCOPED_TRACE(button->text().toStdString());
        const QImage symbol = button->symbol().toImage();
        ASSERT_FALSE(symbol.isNull());
        // Counts pixels whose alpha is above 64 of 255. A fully transparent image is not null, yet
        // it scores 0 here and fails, and faint edge pixels add nothing.
        int ink = 0;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) ink += qAlpha(symbol.pixel(x, y)) > 64;
        EXPECT_GT(ink, 10);
    }
}

TEST_F(SettingsViewTest, TheSidebarListsTheTenPagesInOrderAndOnlyAppPreviewsIsBeta) {
    auto view = makeView();
    std::vector<QString> titles, beta;
    for (const auto* button : view->sidebarButtons()) {
        titles.push_back(button->text());
        if (button->hasBetaBadge()) beta.push_back(button->text());
    }
    // Comparing the whole list fixes both order and number. Other tests rely on the positions: 1
    // is Behavior, 4 is Icon Library and 6 is Diagnostics.
    EXPECT_EQ(titles, (std::vector<QString>{"General", "Behavior", "App Previews", "Notifications",
                                            "Icon Library", "Import / Export", "Diagnostics", "Integrations",
                                            "Brindle Services", "Updates"}));
    EXPECT_EQ(beta, std::vector<QString>{"App Previews"});
    EXPECT_EQ(view->selectedCategory(), SettingsCategory::general);
    EXPECT_TRUE(qobject_cast<GeneralSettingsView*>(view->page()));
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
    // The buttons' parent is the sidebar itself; its width is settled once the view is shown and
    // the events have run.
    EXPECT_EQ(view->sidebarButtons()[0]->parentWidget()->width(), SettingsView::kSidebarWidth);
}

// Every text of every page, the sidebar's selected row and its Beta chip among them, reads at 4.5:1 on
// what the window draws under it, in the light palette and in a dark one.
TEST_F(SettingsViewTest, EveryTextOfEveryPageReadsOnWhatIsDrawnUnderIt) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(235, 235, 235));
    dark.setColor(QPalette::Highlight, QColor(10, 132, 255));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    const QPalette light = QApplication::palette();
    for (const QPalette& palette : {light, dark}) {
        SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString());
        const QPalette saved = QApplication::palette();
        if (&palette != &light) QApplication::setPalette(palette);
        {
            // Built with the palette already in force and destroyed at the end of this block,
            // before the saved palette returns, so one view does not live through both.
            auto view = makeView();
            view->resize(1000, 700);
            view->show();
            for (const auto* button : view->sidebarButtons()) {
                SCOPED_TRACE(button->text().toStdString());
                // Pages are measured one at a time while shown, and the sidebar is measured again
                // with each, every time with another row selected.
                view->select(button->category());
                QCoreApplication::processEvents();
                // EXPECT rather than ASSERT, so one run reports each illegible text together with
                // its two colours.
                for (const auto& shown : testing::measureShownTexts(*view))
                    EXPECT_GE(shown.contrast.ratio, kLegibleContrast)
                        << shown.text << ": " << shown.contrast.ink.name().toStdString() << " on "
                        << shown.contrast.ground.name().toStdString();
            }
        }
        // The application palette belongs to the whole process; left in place it would colour the
        // tests that run after this one.
        QApplication::setPalette(saved);
    }
}

TEST_F(SettingsViewTest, APageRequestShowsOnlyAPageNamedExactlyByItsTitle) {
    auto view = makeView();
    world.notifications.post(kRequest, nullptr, {{"category", "Icon Library"}});
    EXPECT_EQ(view->selectedCategory(), SettingsCategory::iconLibrary);
    EXPECT_EQ(pageTitle(*view), "Icon Library");

    // In turn: wrong letter case, a number for the title, a null payload, another key, and a
    // trailing space. The last two name General, which is not the page shown, so acting on either
    // would move the selection.
    const nlohmann::json ignored[] = {
        {{"category", "icon library"}}, {{"category", 5}},          nullptr,
        {{"page", "General"}},          {{"category", "General "}},
    };
    for (const auto& userInfo : ignored) {
        world.notifications.post(kRequest, nullptr, userInfo);
        EXPECT_EQ(view->selectedCategory(), SettingsCategory::iconLibrary) << userInfo;
    }
    // Here no payload is passed at all.
    world.notifications.post(kRequest);
    EXPECT_EQ(view->selectedCategory(), SettingsCategory::iconLibrary);

    // Asking for the page shown keeps the very same page.
    const QWidget* page = view->page();
    world.notifications.post(kRequest, nullptr, {{"category", "Icon Library"}});
    EXPECT_EQ(view->page(), page);

    world.notifications.post(kRequest, nullptr, {{"category", "Behavior"}});
    EXPECT_TRUE(qobject_cast<BehaviorSettingsView*>(view->page()));
    // The sidebar has to follow a request that did not come from it: the new entry is marked and
    // the old one cleared.
    EXPECT_TRUE(view->sidebarButtons()[1]->isSelected());
    EXPECT_FALSE(view->sidebarButtons()[4]->isSelected());
}

TEST_F(SettingsViewTest, AClickAnywhereInAnEntrySelectsItsPage) {
    auto view = makeView();
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
    const SidebarButton* behavior = view->sidebarButtons()[1];
    // Right of the title, where the row holds nothing but room.
    const QPoint emptyPart =
        behavior->mapTo(view.get(), QPoint(behavior->width() - 20, behavior->height() / 2));
    // clickAt() delivers to the deepest child under the point, so whatever child covers this spot
    // must let the click through to the entry.
    clickAt(*view, emptyPart);
    EXPECT_EQ(view->selectedCategory(), SettingsCategory::behavior);
    const SidebarButton* general = view->sidebarButtons()[0];
    // mapTo() turns the entry's own coordinates into the view's, which clickAt() expects. This
    // point lies 40 pixels in from the left edge.
    clickAt(*view, general->mapTo(view.get(), QPoint(40, general->height() / 2)));
    EXPECT_EQ(view->selectedCategory(), SettingsCategory::general);
}

TEST_F(SettingsViewTest, ReopeningKeepsThePageAndARelaunchOpensGeneralAtTheSavedFrame) {
    // Kept outside the block, because the first controller is gone by the time the frame is
    // compared.
    QRect frame;
    {
        auto controller = makeWindow();
        EXPECT_EQ(controller->window()->windowTitle(), "Wharfside Settings");
        EXPECT_EQ(controller->window()->minimumSize(), QSize(800, 500));
        controller->showWindow();
        world.notifications.post(kRequest, nullptr, {{"category", "Behavior"}});
        controller->window()->setGeometry(30, 40, 880, 560);
        QCoreApplication::processEvents();
        // Read back after the events have run instead of reusing 30, 40, 880, 560, since a window
        // system may adjust the requested geometry.
        frame = controller->window()->geometry();
        // Closing hides the window while the controller and its view live on, so the page selected
        // before is still there when it is shown again.
        controller->window()->close();
        controller->showWindow();
        EXPECT_EQ(controller->view()->selectedCategory(), SettingsCategory::behavior);
        EXPECT_TRUE(world.defaults.data(SettingsWindowController::kFrameAutosaveName));
    }
    // The first controller has been destroyed; what carries over is in the world. The frame comes
    // back from the defaults, while the page starts at General again.
    auto relaunched = makeWindow();
    relaunched->showWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(relaunched->view()->selectedCategory(), SettingsCategory::general);
    EXPECT_EQ(relaunched->window()->geometry(), frame);
}

}  // namespace
}  // namespace wharfside

namespace wharfside {
namespace {

TEST(SettingsViewDiagnostics, TheDiagnosticsEntryShowsTheExportsOfTheWindow) {
    testing::SettingsWorld world;
    int exports = 0;
    // The first action counts its calls and returns no path, as an export that yields no file. The
    // other two are empty functions, so the screen row checked below has nothing to run and must
    // be disabled.
    DiagnosticsExportActions actions{[&exports] {
                                         ++exports;
                                         return std::optional<std::filesystem::path>();
                                     },
                                     {},
                                     {}};
    SettingsView view({world.make(), world.notifications, world.accessibility, world.scheduler, actions});
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    const SidebarButton* entry = view.sidebarButtons()[6];
    EXPECT_EQ(entry->category(), SettingsCategory::diagnostics);
    clickAt(view, entry->mapTo(&view, QPoint(40, entry->height() / 2)));
    auto* page = qobject_cast<DiagnosticsSettingsView*>(view.page());
    ASSERT_TRUE(page);
    // Lets the page that the click has just put in place be laid out before its button is clicked
    // by position.
    QCoreApplication::processEvents();
    auto* button = page->exportRow("Dock diagnostics").button;
    EXPECT_FALSE(page->exportRow("Screen diagnostics").button->isEnabled());
    testing::click(*button);
    EXPECT_EQ(exports, 1);
}

}  // namespace
}  // namespace wharfside
