/*
 * Builds the permission prompt, the status pill, the settings row and the settings section
 * directly, without a settings window, and checks what each shows for given constructor arguments.
 * The prompt and the pill run through tables of cases. The row and two of the sections are shown
 * and given a round of event processing first, because their checks read geometry that the layout
 * has to settle. Parts without an accessor are looked up by widget type or object name, so
 * renaming such an object breaks these tests.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "SettingsWindowTestSupport.h"
#include "controls/SettingsRow.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsStatusPill.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {
namespace {

using testing::click;

// Reads the buttons in a fixed order and leaves out those that are null, so one comparison catches
// a missing button, an extra one and a wrong title.
std::vector<QString> buttonTitles(const PermissionPromptView& prompt) {
    std::vector<QString> titles;
    for (auto* button : {prompt.primaryButton(), prompt.secondaryButton(), prompt.checkAgainButton()})
        if (button) titles.push_back(button->text());
    return titles;
}

// The first three cases give neither part, titles alone and actions alone, which must each leave
// just "Grant". The last three complete the second button, the third, and then both.
TEST(PermissionPromptView, ShowsASecondOrThirdButtonOnlyWithBothItsTitleAndItsAction) {
    struct Case {
        std::optional<QString> secondaryTitle;
        bool secondaryAction;
        std::optional<QString> checkAgainTitle;
        bool checkAgainAction;
        std::vector<QString> buttons;
    };
    const Case cases[] = {
        {std::nullopt, false, std::nullopt, false, {"Grant"}},
        {"Open Settings", false, "Check Again", false, {"Grant"}},
        {std::nullopt, true, std::nullopt, true, {"Grant"}},
        {"Open Settings", true, std::nullopt, false, {"Grant", "Open Settings"}},
        {std::nullopt, false, "Check Again", true, {"Grant", "Check Again"}},
        {"Open Settings", true, "Check Again", true, {"Grant", "Open Settings", "Check Again"}},
    };
    for (const auto& c : cases) {
        // Declared before the prompt because the callbacks capture it by reference; it has to live
        // as long as they can be called.
        std::vector<std::string> ran;
        // A lambda and nullptr have no common type, so the lambda is wrapped in std::function
        // before the conditional can choose between them. A null function stands for a missing
        // action.
        PermissionPromptView prompt(
            {.icon = "lock.shield",
             .title = "Permission Needed",
             .message = "Why",
             .primaryTitle = "Grant",
             .secondaryTitle = c.secondaryTitle,
             .checkAgainTitle = c.checkAgainTitle,
             .onPrimary = [&] { ran.push_back("primary"); },
             .onSecondary =
                 c.secondaryAction ? std::function<void()>([&] { ran.push_back("secondary"); }) : nullptr,
             .onCheckAgain =
                 c.checkAgainAction ? std::function<void()>([&] { ran.push_back("checkAgain"); }) : nullptr});
        EXPECT_EQ(buttonTitles(prompt), c.buttons);
        // Each button runs its own action.
        std::vector<std::string> expected = {"primary"};
        click(*prompt.primaryButton());
        if (prompt.secondaryButton()) {
            click(*prompt.secondaryButton());
            expected.push_back("secondary");
        }
        if (prompt.checkAgainButton()) {
            click(*prompt.checkAgainButton());
            expected.push_back("checkAgain");
        }
        // The clicks go from left to right, so with "Check Again" alone as the extra button this
        // expects primary, then checkAgain. A swapped action or one run twice makes the lists
        // differ.
        EXPECT_EQ(ran, expected);
        // The card above the buttons is always a warning.
        const auto* card = prompt.findChild<InfoCard*>();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->style(), InfoCard::Style::warning);
        EXPECT_EQ(card->title(), "Permission Needed");
    }
}

TEST(SettingsStatusPill, EachStatusHasItsWordAndDotColour) {
    using Status = SettingsStatusPill::Status;
    // The colour for "off" is asked of a widget, while orange and green take none. This bare
    // widget stands in for the pill when the expected colour is worked out.
    QWidget palette;
    const struct {
        Status status;
        QString word;
        QColor dot;
    } cases[] = {
        {Status::off, "Off", SettingsStyle::secondary(palette)},
        {Status::needsPermission, "Needs Setup", SettingsStyle::orange()},
        {Status::active, "Active", SettingsStyle::green()},
        {Status::warning, "Warning", SettingsStyle::orange()},
    };
    for (const auto& c : cases) {
        SettingsStatusPill pill(c.status);
        const auto labels = pill.findChildren<QLabel*>();
        // The word is the one label in a pill. The assert also keeps labels[0] from reading an
        // empty list.
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->text(), c.word);
        // needsPermission and warning share the orange dot, so the word is what tells these two
        // apart.
        EXPECT_EQ(SettingsStatusPill::dotColor(c.status, pill), c.dot) << c.word.toStdString();
    }
}

TEST(SettingsRow, ANarrowControlStillSitsAtTheRightEdgeOfTheFullColumn) {
    QWidget host;
    auto* control = new QPushButton("Go");
    // Narrower than the control column, so that right alignment inside the column can be told from
    // filling it.
    control->setFixedWidth(60);
    auto* row =
        new SettingsRow("Title", std::nullopt,
                        "A long subtitle that explains the setting in enough words to need more than one "
                        "line when the row is narrow, and it must never be cut off",
                        control, &host);
    host.resize(600, 400);
    // The row gets the height it asks for at 600 pixels. heightForWidth() gives -1 when a widget
    // has no such height, and then 200 is used.
    row->setGeometry(0, 0, 600, row->heightForWidth(600) > 0 ? row->heightForWidth(600) : 200);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(row->controlColumn()->width(), SettingsRow::kControlColumnWidth);
    // QRect::right() is left + width - 1, so a row 600 wide has its right edge at 599.
    EXPECT_EQ(row->controlColumn()->geometry().right(), row->width() - 1);
    // A widget's geometry is relative to its parent, so this compares the control with the column
    // and not with the row.
    EXPECT_EQ(control->geometry().right(), row->controlColumn()->width() - 1);
    EXPECT_EQ(control->accessibleName(), "Title") << "the control is named after its row";
    EXPECT_FALSE(row->findChild<QLabel*>("settings.row.badge")) << "no chip without a title badge";

    // The subtitle wraps into the room the row leaves it, all of it shown.
    auto* subtitle = row->findChild<QLabel*>("settings.row.subtitle");
    ASSERT_TRUE(subtitle);
    // True from two text lines up: with a line height of 16 the label must be taller than 31, so
    // at least 32.
    EXPECT_GT(subtitle->height(), 2 * subtitle->fontMetrics().height() - 1);

    // Never shown: the chip is created with the row, so no layout is needed to find it.
    SettingsRow badged("Title", QString("New"), "Sub", new QPushButton("Go"));
    const auto* chip = badged.findChild<QLabel*>("settings.row.badge");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "New");
}

TEST(SettingsSection, AnEmptyDescriptionKeepsItsLineAndABadgeShowsItsText) {
    SettingsSection plain("Title", "");
    SettingsSection badged(
        "Title", "", SettingsSection::LabelBadge{"Fixed docks only", Color{0, 1, 0, 1}, Color::white()});
    plain.resize(500, 300);
    badged.resize(500, 300);
    plain.show();
    badged.show();
    QCoreApplication::processEvents();
    const auto* title = plain.findChild<QLabel*>("settings.section.title");
    ASSERT_TRUE(title);
    // The plate starts below the title and the empty description line.
    const QWidget* plate = plain.content()->parentWidget();
    // A lower bound: the title, 4 pixels of spacing and half a title line. With a title and line
    // height of 20 the plate may start no higher than 34.
    EXPECT_GE(plate->y(), title->height() + 4 + title->fontMetrics().height() / 2);
    EXPECT_FALSE(plain.findChild<BadgeChip*>());
    const auto* chip = badged.findChild<BadgeChip*>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "Fixed docks only");
    // A chip can be built from the badge value alone, without a section around it.
    EXPECT_EQ(BadgeChip(SettingsSection::BetaBadge{}).text(), "BETA");
}

}  // namespace
}  // namespace wharfside
