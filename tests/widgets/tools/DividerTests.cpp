/*
 * Checks the divider from stored record to drawn line: decoding and its defaults, the registry's
 * handling of damaged records, the view's geometry and hover, and the settings page. A spacing is
 * limited separately at each stage, so the tests feed the same sort of extreme values to the
 * decoder, to renderSize and to the page. The view tests need a dock or an explicit orientation
 * and icon size, while the page tests edit a held configuration through a binding and collect the
 * reports.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLabel>
#include <QSlider>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../dock/DockWorld.h"
#include "../../support/Spin.h"
#include "controls/ColorWell.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/tools/DividerConfigView.h"
#include "widgets/tools/DividerWidget.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

// Sets the field directly, so values that decoding would limit reach the widget or the page as
// they are.
DividerConfiguration dividerSpaced(double spacing) {
    DividerConfiguration c;
    c.sideSpacing = spacing;
    return c;
}

TEST(DividerConfiguration, NeedsItsColourAndTakesAnySpacingButDrawsItWithinLimits) {
    const std::string id = Uuid::generate().toString();
    const std::string color = R"("lineColor":{"red":0.2,"green":0.4,"blue":0.6,"alpha":0.5})";
    // Builds an object with a valid id and appends the rest, which must start with its own comma
    // or be empty. Each failure below is thus due to the colour or the spacing, not the id.
    const auto decoded = [&](const std::string& rest) {
        return decodeJsonText<DividerConfiguration>(R"({"id":")" + id + "\"" + rest + "}");
    };
    const DividerConfiguration plain = decoded("," + color);
    EXPECT_EQ(plain.lineColor, (Color{0.2, 0.4, 0.6, 0.5}));
    EXPECT_DOUBLE_EQ(plain.sideSpacing, 5);
    // An explicit null counts as absent and gives the default 5, whereas a value of the wrong
    // type, as in the "wide" case, is an error.
    EXPECT_DOUBLE_EQ(decoded("," + color + R"(,"sideSpacing":null)").sideSpacing, 5);
    EXPECT_THROW(decoded(""), DecodeError);
    // Alpha is required: a colour with only its three channels is refused and not taken as opaque.
    EXPECT_THROW(decoded(R"(,"lineColor":{"red":1,"green":1,"blue":1})"), DecodeError);
    EXPECT_THROW(decoded("," + color + R"(,"sideSpacing":"wide")"), DecodeError);

    const DividerConfiguration huge = decoded("," + color + R"(,"sideSpacing":1e308)");
    EXPECT_DOUBLE_EQ(huge.sideSpacing, DividerConfiguration::kLargestSpacing) << "held to its slider's range";
    const struct {
        double spacing, extent;
    } table[] = {{5, 10},
                 {0.4, 2},
                 {0, 2},
                 {12.5, 25},
                 {-7, 2},
                 {1e308, 64},
                 {std::numeric_limits<double>::infinity(), 64},
                 {std::nan(""), 10}};
    // The extent is twice the spacing, held between 2 and 64: 12.5 gives 25, 0.4 would give 0.8
    // and gets 2, and infinity gets 64. Not-a-number cannot be limited by comparison and falls
    // back to the default 5, hence 10. Icon size and orientation have no effect.
    for (const auto& row : table) {
        SCOPED_TRACE(row.spacing);
        const DividerWidget widget{Uuid::generate(), dividerSpaced(row.spacing)};
        EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), row.extent);
        EXPECT_DOUBLE_EQ(widget.renderSize(64, DockOrientation::vertical), row.extent);
    }
    // Equality includes the id, so the round trip has to preserve it along with the colour and
    // spacing.
    EXPECT_EQ(decodeJsonText<DividerConfiguration>(writeJson(encodeJson(huge))), huge);
    DividerConfiguration other = huge;
    other.id = Uuid::generate();
    EXPECT_NE(other, huge);
    EXPECT_NE(std::hash<DividerConfiguration>{}(other), std::hash<DividerConfiguration>{}(huge));
    // A colour that is no colour is stored as opaque white.
    DividerConfiguration broken;
    // A single channel that is not a number spoils the whole colour: the rest, zeros included, is
    // replaced by white too.
    broken.lineColor = {std::nan(""), 0, 0, 1};
    EXPECT_EQ(decodeJsonText<DividerConfiguration>(writeJson(encodeJson(broken))).lineColor, Color::white());
}

TEST(DividerConfiguration, TheRegistryGivesADamagedRecordTheDefaultDivider) {
    WidgetRegistry registry;
    registerToolWidgets(registry);
    const std::string identifier = "com.wharfside.widget.divider";
    const Uuid widget = Uuid::generate();
    const std::string id = Uuid::generate().toString();
    // The record has a valid id and spacing but no colour. Nothing of it is salvaged: the
    // configuration gets a new id and spacing 5 instead of 9, and only the widget's own id, passed
    // separately, is kept.
    const AnyDockWidget colorless =
        (*registry.factory(identifier))(widget, bytesFromString(R"({"id":")" + id + R"(","sideSpacing":9})"));
    EXPECT_EQ(colorless.id(), widget);
    const auto configuration = std::any_cast<DividerConfiguration>(colorless.configuration());
    EXPECT_NE(configuration.id.toString(), id);
    EXPECT_EQ(configuration.lineColor, (Color{1, 1, 1, 0.6}));
    EXPECT_DOUBLE_EQ(configuration.sideSpacing, 5);
    const Json entry = registry.automationTemplate(identifier);
    EXPECT_EQ(entry["sideSpacing"], 5);
    EXPECT_EQ(entry["lineColor"]["alpha"], 0.6);
    // The automation factory is strict where the ordinary one is lenient: the same missing colour
    // throws here instead of giving the default divider.
    EXPECT_THROW((*registry.automationFactory(identifier))(
                     widget, bytesFromString(R"({"id":")" + id + R"("})"), platform::KnownPaths::look),
                 DecodeError);
}

TEST(DividerWidgetView, DrawsAThinLineInTheMiddleOfItsSlotThatBrightensUnderThePointer) {
    testing::DockWorld world;
    testing::TestDock& dock = world.addDock({}, [](DockState& state) { state.setIconSize(48); });
    std::unique_ptr<DividerWidgetView> view(
        static_cast<DividerWidgetView*>(DividerWidget{Uuid::generate(), {}}.makeView(*dock.state, nullptr)));
    // The default spacing of 5 on each side makes the slot 10 wide, and the icon size gives the
    // other dimension.
    EXPECT_EQ(view->sizeHint(), QSize(10, 48));
    view->resize(view->sizeHint());
    const QRectF line = view->lineRect();
    EXPECT_DOUBLE_EQ(line.width(), 1.5);
    // The line covers 0.85 of the icon size: 48 × 0.85 = 40.8.
    EXPECT_DOUBLE_EQ(line.height(), 40.8);
    EXPECT_EQ(line.center(), QPointF(5, 24));
    // The stops are fractions of the default colour's alpha of 0.6: 0.6 and 0.8 of it at rest,
    // giving 0.36 and 0.48, then 0.8 and 1.0 of it under the pointer.
    EXPECT_DOUBLE_EQ(view->stopAlpha(false), 0.36);
    EXPECT_DOUBLE_EQ(view->stopAlpha(true), 0.48);
    view->handleHover(true);
    // Hovering fades in over time, so the alphas are read only once the amount has reached its end
    // value.
    EXPECT_TRUE(testing::spinUntil([&] { return view->hoverAmount() == 1; }));
    EXPECT_DOUBLE_EQ(view->stopAlpha(true), 0.6);
    EXPECT_NEAR(view->stopAlpha(false), 0.48, 1e-12);
    view->handleHover(false);
    EXPECT_TRUE(testing::spinUntil([&] { return view->hoverAmount() == 0; }));

    // In a vertical dock the two dimensions swap: the slot is 64 by 10 and the line lies flat, 64
    // × 0.85 = 54.4 long.
    DividerWidgetView across(dividerSpaced(5), DockOrientation::vertical, 64);
    EXPECT_EQ(across.sizeHint(), QSize(64, 10));
    across.resize(across.sizeHint());
    EXPECT_DOUBLE_EQ(across.lineRect().width(), 54.4);
    EXPECT_DOUBLE_EQ(across.lineRect().height(), 1.5);
}

// The settings page over a configuration held here, as the sheet holds its working copy.
struct DividerPage {
    // The callbacks capture this, so the object must not move after construction. An edit replaces
    // the held copy through the binding and is also appended to the reports.
    explicit DividerPage(DividerConfiguration initial) : held(std::move(initial)) {
        page = std::make_unique<DividerConfigView>(
            ConfigurationBinding<DividerConfiguration>{[this] { return held; },
                                                       [this](const DividerConfiguration& c) { held = c; }},
            [this](const DividerConfiguration& c) { reported.push_back(c); });
    }
    DividerConfiguration held;
    std::vector<DividerConfiguration> reported;
    // Last member, hence first destroyed, while the data its callbacks use is still alive.
    std::unique_ptr<DividerConfigView> page;
};

TEST(DividerConfigView, ShowsTheStoredSpacingAndReportsEveryStepOfTheSlider) {
    const struct {
        double stored;
        const char* label;
        int slider;
    } table[] = {{5, "5 px each side", 5},       {2.5, "3 px each side", 3},
                 {-2.5, "-3 px each side", 1},   {60, "60 px each side", 32},
                 {1e308, "32 px each side", 32}, {std::nan(""), "5 px each side", 5}};
    // The label and the slider can disagree. The slider stops at 1 and 32, but a stored 60 still
    // reads 60 and -2.5 reads -3, with halves rounded away from zero. Building the page must not
    // write the slider's limited value back, or opening the settings would alter the record.
    for (const auto& row : table) {
        SCOPED_TRACE(row.stored);
        DividerPage divider(dividerSpaced(row.stored));
        EXPECT_EQ(divider.page->valueLabel()->text(), row.label);
        EXPECT_EQ(divider.page->slider()->value(), row.slider);
        EXPECT_TRUE(divider.reported.empty()) << "showing the page writes nothing";
    }
    DividerPage divider(dividerSpaced(5));
    EXPECT_EQ(divider.page->sectionTitles(), (std::vector<QString>{"Appearance", "Spacing"}));
    // Starts at 6 because the slider already stands at 5, and QSlider signals only a change of
    // value; four new values give four reports.
    for (int value = 6; value <= 9; ++value) divider.page->slider()->setValue(value);
    ASSERT_EQ(divider.reported.size(), 4u);
    EXPECT_DOUBLE_EQ(divider.reported.back().sideSpacing, 9);
    EXPECT_EQ(divider.page->valueLabel()->text(), "9 px each side");
    // Editing keeps the configuration's id, which is part of its equality.
    EXPECT_EQ(divider.reported.front().id, divider.held.id);

    // A colour chosen with 40 % opacity, reported once.
    DividerPage colored(dividerSpaced(5));
    colored.page->colorWell()->openDialog();
    ASSERT_NE(colored.page->colorWell()->dialog(), nullptr);
    // Counted after the dialog is open, so that only a report caused by the colour change can
    // satisfy the check below.
    const std::size_t before = colored.reported.size();
    colored.page->colorWell()->dialog()->setCurrentColor(QColor::fromRgbF(1, 0, 0, 0.4f));
    ASSERT_GT(colored.reported.size(), before);
    // The tolerance allows for the colour passing through QColor, which stores its channels as
    // integers.
    EXPECT_NEAR(colored.reported.back().lineColor.alpha, 0.4, 1e-3);
    EXPECT_NEAR(colored.held.lineColor.alpha, 0.4, 1e-3);
    // Closes the dialog before the page holding the colour well is destroyed.
    colored.page->colorWell()->dialog()->reject();
}

TEST(DividerConfigView, TheSheetShowsThePageForADivider) {
    registerToolWidgetViews();
    // Found by the widget's identifier, and only after the registration above; the row has to be
    // checked before it is dereferenced.
    const auto row = WidgetConfigFamilies::shared().find("com.wharfside.widget.divider");
    ASSERT_TRUE(row);
    EXPECT_EQ(WidgetConfigFamilies::shared().rows()[*row].saveLine, "Saving divider configuration: ");
}

}  // namespace
}  // namespace wharfside
