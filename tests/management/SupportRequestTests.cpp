// The support request: the sheet's choice of docks, the mail's body and address, and what happens
// when no mail application takes it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include "../support/FixturePaths.h"
#include "ManagementTestSupport.h"
#include "platform/DesktopEntries.h"
#include "ui/management/DockListView.h"
#include "ui/management/ManagementWindowController.h"
#include "ui/management/SupportDiagnosticsSheet.h"
#include "ui/management/SupportMail.h"
#include "ui/settings/SettingsWindowController.h"

namespace wharfside::testing {
namespace {

// Exact strings are compared because the result leaves the program as one address that a foreign
// mail application takes apart. With an empty list the body ends after the greeting: no rule, no
// "Included diagnostics" heading.
TEST(SupportMail, BodyAndAddressAreWrittenAsTheMailSchemeWantsThem) {
    EXPECT_EQ(SupportMail::body({}), "Hi Team,\n\nI need help with:\n\n");
    EXPECT_EQ(SupportMail::url("help@example.org", SupportMail::kSubject, SupportMail::body({})),
              "mailto:help@example.org?subject=Wharfside%20Support%20Request&body=Hi%20Team,%0A%0AI%20need%"
              "20help%20"
              "with:%0A%0A");
    // A summary goes in as it is, its own line breaks included; the rule and the heading come
    // once, ahead of the first summary.
    EXPECT_EQ(SupportMail::body({"one\nline two"}),
              "Hi Team,\n\nI need help with:\n\n\n---\nIncluded diagnostics\n\none\nline two");
    // The separator stands between summaries and not after the last, so three summaries give two
    // separators besides the rule above the heading.
    EXPECT_EQ(SupportMail::body({"A", "B", "C"}),
              "Hi Team,\n\nI need help with:\n\n\n---\nIncluded diagnostics\n\nA\n\n---\n\nB\n\n---\n\nC");
    // Kept: letters, digits and -._~!$'()*+,;:@; everything else by its UTF-8 bytes.
    EXPECT_EQ(SupportMail::percentEncoded("aZ9-._~!$'()*+,;:@"), "aZ9-._~!$'()*+,;:@");
    // Left as they are, & and = would split the query into other fields, # would end it and %
    // would start an escape, so each becomes its byte in hexadecimal.
    EXPECT_EQ(SupportMail::percentEncoded(" &=?/#%\"<>\n"), "%20%26%3D%3F%2F%23%25%22%3C%3E%0A");
    // The letter ä is one character but two bytes in UTF-8, C3 and A4, and so gives two escapes.
    EXPECT_EQ(SupportMail::percentEncoded("Dock ä"), "Dock%20%C3%A4");
    // With nullopt for the body the "&body=" field is left out altogether. The plus sign of the
    // recipient stays, being in the kept set.
    EXPECT_EQ(SupportMail::url("a+b@example.org", "S", std::nullopt), "mailto:a+b@example.org?subject=S");
}

TEST(SupportSheet, CountsTheChosenDocksAndOffersTheWayOnThatFits) {
    ManagementHarness h;
    const Uuid a = h.addDock("A").dockState().id();
    const Uuid b = h.addDock("B").dockState().id();
    h.settle(1);
    // The sheet changes this set in place, so the test reads the choice from here without asking
    // the sheet. The set and the counters are declared ahead of the sheet and so outlive it.
    std::set<Uuid> selected;
    int without = 0, with = 0;
    SupportDiagnosticsSheet sheet(
        h.manager.docks(), selected, [&] { ++without; }, [&] { ++with; });
    // Joins the badge, the button's text and its enabled state, so that each comparison checks all
    // three in step.
    const auto state = [&] {
        return sheet.summaryBadge()->text().toStdString() + " | " +
               sheet.continueButton()->text().toStdString() +
               (sheet.continueButton()->isEnabled() ? "" : " (disabled)");
    };
    EXPECT_EQ(sheet.width(), 540);
    ASSERT_EQ(sheet.rows().size(), 2u);
    EXPECT_EQ(state(), "No docks selected | Continue (disabled)");
    // Qt's click() does nothing on a disabled button, so the callback's counter has to stay at 0.
    sheet.continueButton()->click();
    EXPECT_EQ(with, 0);

    sheet.rows()[0]->click();
    EXPECT_EQ(selected, std::set<Uuid>{a});
    EXPECT_EQ(state(), "1 dock selected | Continue With Diagnostics");
    sheet.rows()[1]->click();
    EXPECT_EQ(state(), "2 docks selected | Continue With Diagnostics");
    // A second click on the same row takes its dock out again, which leaves B as the one chosen.
    sheet.rows()[0]->click();
    EXPECT_EQ(selected, std::set<Uuid>{b});
    EXPECT_EQ(state(), "1 dock selected | Continue With Diagnostics");

    // A dock that leaves the list while the sheet is open still counts.
    sheet.setDocks({h.manager.docks()[0]});
    EXPECT_EQ(sheet.rows().size(), 1u);
    // The row left is A's, unticked two clicks ago. The 1 in the badge is B, which has no row any
    // more but is still in the set.
    EXPECT_FALSE(sheet.rows()[0]->isChecked());
    EXPECT_EQ(state(), "1 dock selected | Continue With Diagnostics");

    sheet.continueButton()->click();
    sheet.withoutDiagnosticsButton()->click();
    EXPECT_EQ(with, 1);
    EXPECT_EQ(without, 1);
    // The wording has three forms, for none, one and several; 12 takes the plural just as 2 did
    // above.
    EXPECT_EQ(SupportDiagnosticsSheet::selectionSummary(12), "12 docks selected");
}

// Two docks and a context whose summary and mail callbacks are answered by the fixture itself.
// Both lambdas capture this, so a copied or moved fixture would leave them pointing at the old
// object; the tests build it in place and keep it there.
struct SupportFixture {
    SupportFixture() {
        first = h.addDock("First").dockState().id();
        // The ä in the name lets the mail tests see that a summary is escaped by its UTF-8 bytes.
        second = h.addDock("Zweite ä").dockState().id();
        h.settle(1);
        h.context.supportAddress = "help@example.org";
        // The dock is looked up at the time of the call, so one removed after the fixture was
        // built gives nullopt and a logged error.
        h.context.troubleshootingSummary = [this](const Uuid& dock) -> std::optional<std::string> {
            for (const auto& window : h.delegate->docks())
                if (window->dockState().id() == dock) return "Summary of " + window->dockState().customName();
            platform::Log("DockSettingsService")
                .error("Troubleshooting summary lookup failed: dock not found");
            return std::nullopt;
        };
        // Keeps each address in order and reports whether the mail was taken; false makes the view
        // show its alert.
        h.context.openMailURL = [this](const std::string& url) {
            opened.push_back(url);
            return mailTakes;
        };
    }
    ManagementHarness h;
    Uuid first, second;
    std::vector<std::string> opened;
    // Read at each call, so a test can change the answer between two mails.
    bool mailTakes = true;
};

// Follows a request from the sidebar's button through the sheet to the address handed to
// openMailURL, first with no dock selected and then with one.
TEST(SupportRequest, TheSelectedDockStartsTickedAndTheMailCarriesTheChosenSummaries) {
    SupportFixture f;
    DockListView view(f.h.context);
    auto* button = view.findChild<QPushButton*>("management.supportButton");
    ASSERT_TRUE(button);

    // Nothing selected: nothing ticked; going on without diagnostics writes the bare greeting.
    button->click();
    ASSERT_TRUE(view.supportSheet());
    EXPECT_TRUE(view.selectedSupportDockIDs().empty());
    view.supportSheet()->withoutDiagnosticsButton()->click();
    // Fatal when it fails, because the next line reads the first element.
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0],
              SupportMail::url("help@example.org", SupportMail::kSubject, SupportMail::body({})));
    // The sheet may be gone or merely hidden after a choice, and both pass; the pointer is tested
    // first as it may be null.
    EXPECT_FALSE(view.supportSheet() && view.supportSheet()->isVisible());

    // The sidebar's dock starts ticked; the mail holds its summary, encoded.
    view.select(f.second);
    button->click();
    EXPECT_EQ(view.selectedSupportDockIDs(), std::set<Uuid>{f.second});
    EXPECT_EQ(view.supportSheet()->summaryBadge()->text(), "1 dock selected");
    view.supportSheet()->continueButton()->click();
    ASSERT_EQ(f.opened.size(), 2u);
    EXPECT_NE(f.opened[1].find("Summary%20of%20Zweite%20%C3%A4"), std::string::npos) << f.opened[1];
    // This is the line break, rule and heading of the diagnostics part in escaped form; hyphens
    // belong to the kept characters and stay readable.
    EXPECT_NE(f.opened[1].find("%0A---%0AIncluded%20diagnostics%0A%0A"), std::string::npos);
    EXPECT_EQ(f.opened[1].find("Summary%20of%20First"), std::string::npos);
}

TEST(SupportRequest, ADeletedDockIsSkippedAndAMissingMailApplicationIsToldWithTheAddress) {
    SupportFixture f;
    DockListView view(f.h.context);
    platform::LogCapture log;
    // The first dock added is the one removed, so f.first is now an id without a dock.
    f.h.delegate->removeDock(*f.h.delegate->docks()[0]);
    view.composeSupportEmail({f.first, f.second});
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_TRUE(log.contains("Troubleshooting summary lookup failed: dock not found", "DockSettingsService"));
    EXPECT_NE(f.opened[0].find("Summary%20of%20Zweite"), std::string::npos);
    // Two summaries would be parted by a rule with two line breaks on either side. The rule above
    // the heading has one break after it, so this search does not hit it.
    EXPECT_EQ(f.opened[0].find("%0A%0A---%0A%0A"), std::string::npos) << "one summary, no separator";
    EXPECT_TRUE(f.h.app.alerts.shown.empty());

    // From here the callback refuses the mail. No alert had been shown before, so the single one
    // counted below belongs to this refusal.
    f.mailTakes = false;
    view.composeSupportEmail({});
    ASSERT_EQ(f.h.app.alerts.shown.size(), 1u);
    EXPECT_EQ(f.h.app.alerts.shown[0].message, "No Mail Application");
    EXPECT_NE(f.h.app.alerts.shown[0].informativeText.find("help@example.org"), std::string::npos);
}

// Goes the whole way from an association in a mimeapps list through a desktop entry to a started
// program, then compares the argument that program received with the address sent.
TEST(SupportRequest, TheDesktopsMailApplicationGetsTheAddressWhole) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 is missing";
    TempFolder folder;
    const auto applications = folder.path() / "applications";
    std::filesystem::create_directories(applications);
    const auto received = folder.path() / "received.txt";
    const auto handler = folder.path() / "mailer.sh";
    // The script writes under another name and renames the file when it is done, so received.txt
    // never exists half written and the wait below may read it as soon as it appears. The '%s'
    // keeps printf from interpreting the percent signs of the address and adds no line break.
    writeText(handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + received.string() + ".part' && mv '" +
                           received.string() + ".part' '" + received.string() + "'\n");
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    writeText(applications / "test-mailer.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Mailer\nExec=" + execArgument(handler.string()) +
                  " %u\nMimeType=x-scheme-handler/mailto;\n");
    const auto mimeapps = folder.path() / "mimeapps.list";
    writeText(mimeapps, "[Default Applications]\nx-scheme-handler/mailto=test-mailer.desktop\n");
    // No entries and no association list: there is no handler to find. The returned value is then
    // set, so an empty result is what success looks like below.
    const platform::DesktopEntries none({folder.path() / "empty"}, {});
    EXPECT_TRUE(platform::openWithSchemeHandler(none, "mailto:a@example.org").has_value());

    const platform::DesktopEntries desktop({applications}, {mimeapps});
    // Quotes, &, a line break, %, = and ? each mean something to a shell, an Exec line or a query,
    // so a missed escape would alter the argument or cut the body short.
    const std::string body = SupportMail::body({"Dock \"Ä\" & more\n50% = ?"});
    const std::string url = SupportMail::url("help@example.org", SupportMail::kSubject, body);
    ASSERT_FALSE(platform::openWithSchemeHandler(desktop, url));
    // The mailer is a process of its own and may finish after the call has returned, hence the
    // wait for its file.
    ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(received); }, 20000));
    EXPECT_EQ(readText(received), url);

    QProcess parse;
    // Python's parser reads the address independently of the code that wrote it. It splits the
    // query at & before it decodes the fields, so an unescaped & in the body would show up as a
    // shortened text.
    parse.start(python, {"-c",
                         "import sys, urllib.parse as u\n"
                         "q = u.urlsplit(sys.argv[1]).query\n"
                         "d = dict(u.parse_qsl(q, keep_blank_values=True))\n"
                         "sys.stdout.write(d['subject'] + '\\x00' + d['body'])",
                         QString::fromStdString(url)});
    ASSERT_TRUE(parse.waitForFinished(20000));
    // The script puts a zero byte between subject and body. It is added here as a character, since
    // a string literal "\0" would count as empty and add nothing.
    EXPECT_EQ(parse.readAllStandardOutput().toStdString(), std::string(SupportMail::kSubject) + '\0' + body);
}

TEST(ApplicationMenu, TheManagementAndSettingsWindowsCarryTheWharfsideMenu) {
    ManagementHarness h;
    // One command serves both windows: the menus hold this very action and not a copy, as the
    // pointer comparison below checks, so enabling it once is enough.
    QAction command("Check for Updates…");
    command.setEnabled(false);
    h.delegate->setCheckForUpdatesCommand(&command);
    h.delegate->showManagementWindow();
    h.delegate->openSettingsWindow();
    QWidget* management = h.delegate->managementWindowController()->window();
    for (QWidget* window : {management, h.delegate->settingsWindowController()->window()}) {
        auto* menu = window->findChild<QMenu*>("applicationMenu");
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), "Wharfside");
        // The management window's menu has three entries more than the settings window's; the last
        // of them is Recover All Docks, used in the next test.
        ASSERT_EQ(menu->actions().size(), window == management ? 5 : 2);
        EXPECT_EQ(menu->actions()[0]->text(), "About Wharfside");
        EXPECT_EQ(menu->actions()[1], &command);
    }
    // The command follows the updater's flag wherever it is shown.
    command.setEnabled(true);
    EXPECT_TRUE(management->findChild<QMenu*>("applicationMenu")->actions()[1]->isEnabled());
}

TEST(ApplicationMenu, RecoverAllDocksOfTheManagersMenuBringsAnOffScreenDockBack) {
    ManagementHarness h;
    CustomWindow& lost = h.addDock("Lost");
    // Far outside the screen, so that the position checked at the end can only come from the
    // recovery.
    lost.applyDockOrigin(Point{-5000, -5000}, *h.app.dock.screens().mainScreen());
    h.delegate->showManagementWindow();
    auto* menu = h.delegate->managementWindowController()->window()->findChild<QMenu*>("applicationMenu");
    ASSERT_TRUE(menu);
    // Found by its place at the end of the menu; the text is checked before it is triggered, so a
    // reordered menu stops the test here.
    QAction* recover = menu->actions().back();
    ASSERT_EQ(recover->text(), "Recover All Docks");
    recover->trigger();
    const Rect visible = h.app.dock.screens().mainScreen()->visibleFrame;
    // The dock lands 100 in from minX, with its upper y edge 100 short of maxY. With a maxY of
    // 1000 and a height of 80 its y would be 1000 - 80 - 100 = 820.
    EXPECT_EQ(lost.frame().origin,
              (Point{visible.minX() + 100, visible.maxY() - lost.frame().height() - 100}));
    ASSERT_FALSE(h.app.alerts.shown.empty());
    EXPECT_EQ(h.app.alerts.shown.back().message, "Docks Recovered");
}

TEST(ManagementWindow, AtItsMinimumSizeEveryBottomBarButtonLiesInsideTheWindow) {
    ManagementHarness h;
    h.addDock("Work");
    h.delegate->showManagementWindow();
    QWidget* window = h.delegate->managementWindowController()->window();
    window->resize(window->minimumSize());
    window->show();
    // The layout gives the buttons their places while events are handled; measured earlier, they
    // could still have their sizes from before the resize.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->minimumWidth(), 1000);
    ASSERT_GE(window->minimumHeight(), 700) << "never smaller than the content's own minimum";
    int checked = 0;
    for (auto* button : window->findChildren<QPushButton*>()) {
        const QString text = button->text();
        if (text != "About" && text != "Support" && text != "Settings") continue;
        ++checked;
        // A widget's position is relative to its parent, so the corner is mapped to the window
        // before the two rectangles are compared.
        const QRect shown(button->mapTo(window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(shown)) << text.toStdString();
        // A button squeezed flat would also lie inside the window, so its height is checked as
        // well.
        EXPECT_GE(button->height(), button->minimumSizeHint().height()) << text.toStdString();
    }
    // Without this count the test would pass with no button found, for instance after the labels
    // were renamed.
    EXPECT_GE(checked, 2);
}

}  // namespace
}  // namespace wharfside::testing
