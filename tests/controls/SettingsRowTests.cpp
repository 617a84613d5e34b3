#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "ControlsTestSupport.h"
#include "controls/SettingsRow.h"

namespace wharfside {
namespace {

// The properties editor's look: the names keep their leading column whatever the row's width, the
// control starts after it, and a long help line is shown whole.
TEST(SettingsRow, TheLabelColumnLookKeepsItsNamesInTheLeadingColumnAndShowsAllOfTheHelp) {
    QWidget host;
    auto* control = new QPushButton("Choose");
    auto* row = new SettingsRow("Icon size",
                                QString("How large the icons are drawn when the pointer is away from the "
                                        "dock, in points of the screen"),
                                control, &host);
    auto* bare = new SettingsRow("Spacing", std::nullopt, new QPushButton("Set"), &host);
    for (auto* each : {row, bare}) {
        each->resize(520, each->sizeHint().height());
    }
    host.resize(520, 300);
    host.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(row->look(), SettingsRow::Look::labelColumn);
    EXPECT_EQ(row->controlColumn(), nullptr);
    EXPECT_EQ(row->fixedColumn()->x(), 0);
    EXPECT_EQ(row->fixedColumn()->width(), SettingsRow::kLabelColumnWidth);
    EXPECT_GE(control->x(), SettingsRow::kLabelColumnWidth) << "the control follows the names";
    EXPECT_EQ(row->label(), "Icon size");
    EXPECT_TRUE(row->helpText().startsWith("How large"));
    auto* help = row->findChild<QLabel*>("settings.row.subtitle");
    ASSERT_TRUE(help);
    EXPECT_GE(help->height(), 2 * help->fontMetrics().height()) << "the wrapped help is not cut to a line";
    // Both looks name their title alike, so a window finds a row by its title either way.
    const auto* title = row->findChild<QLabel*>("settings.row.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Icon size");

    EXPECT_EQ(bare->helpText(), "");
    EXPECT_FALSE(bare->findChild<QLabel*>("settings.row.subtitle")) << "no help line without help";
}

}  // namespace
}  // namespace wharfside
