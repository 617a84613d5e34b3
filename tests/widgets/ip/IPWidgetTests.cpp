/*
 * Tests the IP widget from its registration to its views, clicks, tile sizes and assistant
 * commands. The fixture swaps the process-wide IPWidgetEnvironment, so that sources made for a
 * widget use the test's clock, server and interfaces, and copies land in an in-memory clipboard.
 * Widget, view and command handler meet through the widget's id, which leads to one shared data
 * source. Tests therefore take a fresh id per widget, then either call onAppear or configure the
 * source themselves before they wait for a lookup.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>

#include "../../support/MeasuredContrast.h"
#include "IPTestSupport.h"
#include "bridge/MCPHostError.h"
#include "dock/layout/DockStackLayout.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/sim/SimClipboard.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/ip/IPWidgetFamily.h"
#include "widgets/ip/IPWidgetView.h"

namespace wharfside {
namespace {

// The program's widget environment with data sources on a manual clock, looking up at the local
// server, and copies going to a clipboard in memory.
struct IPWidgetFixture : testing::IPSourceFixture {
    platform::SimClipboard clipboard;
    // Copied before the constructor's body replaces the shared environment, so that the destructor
    // can put it back for the tests that follow.
    IPWidgetEnvironment saved = IPWidgetEnvironment::shared();

    IPWidgetFixture() {
        // The callback and the clipboard pointer refer to this fixture, so the environment must
        // not keep them past its life. Sources made here are separate from the inherited source
        // member but share its server, scheduler and interfaces.
        IPWidgetEnvironment::shared() = {[this] { return make(); }, &clipboard};
        answer(200, R"({"ip":"203.0.113.42"})");
    }
    ~IPWidgetFixture() { IPWidgetEnvironment::shared() = saved; }

    std::optional<std::string> copied() const { return clipboard.text(); }
};

// The views take the state by reference, so a test has to hold the returned pointer for as long as
// it uses them.
std::unique_ptr<DockState> dock(double iconSize, DockOrientation orientation = DockOrientation::horizontal) {
    auto state = std::make_unique<DockState>(Uuid::generate(), orientation, Color{0.2, 0.2, 0.2, 1}, "Dock");
    state->setIconSize(iconSize);
    return state;
}

TEST(IPWidget, IsRegisteredWithItsMetadataAndAStoredConfiguration) {
    WidgetRegistry registry;
    registerWidgetTypes(registry);
    const auto metadata = registry.metadata("com.wharfside.widget.ip");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, "IP Address");
    EXPECT_EQ(metadata->category, "Network");
    EXPECT_EQ(registry.automationTemplate("com.wharfside.widget.ip").at("mode"), "public");

    IPConfiguration configuration;
    configuration.mode = IPAddressMode::local;
    configuration.selectedInterfaceIDs = {"wlan0"};
    const Uuid id = Uuid::generate();
    // The configuration goes in encoded, so the comparison below covers a round trip through the
    // stored form as well as the factory.
    const AnyDockWidget widget =
        (*registry.factory(metadata->identifier))(id, encodeWidgetConfiguration(configuration));
    EXPECT_EQ(widget.id(), id);
    EXPECT_EQ(std::any_cast<IPConfiguration>(widget.configuration()), configuration);
}

TEST(IPWidget, AskingForRowsOrAnExistingSourceMakesNone) {
    IPWidgetFixture f;
    const Uuid id = Uuid::generate();
    // Asking about a widget that was never shown must stay free of side effects. That is why the
    // lookup for an existing source is repeated after both ways of reading rows.
    EXPECT_TRUE(IPWidget::currentRows(id).empty());
    EXPECT_EQ(IPWidget::existingDataSource(id), nullptr);
    EXPECT_TRUE(ipWidgetAddressRows().currentRows(AnyDockWidget(IPWidget{id, {}})).empty());
    EXPECT_EQ(IPWidget::existingDataSource(id), nullptr);
    // This call is the one that creates the source; asking again with the same id must return the
    // same object.
    IPDataSource& source = IPWidget::sharedDataSource(id);
    EXPECT_EQ(&IPWidget::sharedDataSource(id), &source);
    EXPECT_EQ(IPWidget::existingDataSource(id), &source);
}

TEST(IPWidget, TheLengthFollowsTheTextInAHorizontalDockAndTheRowsInAVerticalOne) {
    IPWidgetFixture f;
    f.interfaces->interfaces = {{"wlan0", "Wi-Fi", {"192.168.1.5"}}};
    IPConfiguration configuration;
    configuration.mode = IPAddressMode::both;
    const IPWidget widget{Uuid::generate(), configuration};
    // Appearing configures the source and starts its lookup. The sizes are taken after the reply,
    // because both depend on the rows then shown.
    widget.onAppear();
    ASSERT_TRUE(
        testing::spinUntil([&] { return !IPWidget::sharedDataSource(widget.id).isLoading(); }, 20000));
    const std::string text = IPWidget::sharedDataSource(widget.id).currentText();
    ASSERT_EQ(text, "Public: 203.0.113.42 \u2022 Local Wi-Fi (wlan0): 192.168.1.5");

    // The text at 22.4 points in whole pixels (22), the 32-point symbol, 8 between and 16 each side.
    QFont font = makeTextIconFont(22, ClockFontFamily::monospace);
    const double textWidth = QFontMetricsF(font).size(0, QString::fromStdString(text)).width();
    // The fixed part is 32 + 8 + 2 * 16 = 72.
    EXPECT_NEAR(widget.renderSize(64, DockOrientation::horizontal), textWidth + 72, 1e-9);
    // Two rows at 0.78 of the icon, 2 between, the symbol and 2 below it, 8 above and below.
    EXPECT_NEAR(widget.renderSize(64, DockOrientation::vertical), 151.84, 1e-9);

    struct Case {
        bool showText, showIcon;
        FontSizePreset preset;
        std::size_t rows;
        double iconSize, height;
    };
    // The preset sets the row height as a share of the icon: 0.58 small, 0.78 medium, 0.98 large.
    // Three large rows at 48 give 141.12 + 4 between + 24 symbol + 2 + 16 = 187.12, and one small
    // row at 100 gives 58 + 50 + 2 + 16 = 126. With the text hidden or no rows, the height here is
    // the icon size itself.
    const Case cases[] = {{false, true, FontSizePreset::medium, 2, 64, 64},
                          {true, true, FontSizePreset::large, 3, 48, 187.12},
                          {true, false, FontSizePreset::small, 0, 48, 48},
                          {true, true, FontSizePreset::small, 1, 100, 126}};
    for (const auto& c : cases) {
        IPConfiguration shown;
        shown.showText = c.showText;
        shown.showIcon = c.showIcon;
        shown.fontSizePreset = c.preset;
        EXPECT_NEAR(ipVerticalTileHeight(shown, c.rows, c.iconSize), c.height, 1e-9) << c.rows << " rows";
    }
    widget.onDisappear();
    // A source still started after its widget has gone would keep looking up addresses for nobody.
    EXPECT_FALSE(IPWidget::sharedDataSource(widget.id).isStarted());
}

TEST(IPVerticalWidgetView, AddressesBreakAfterTheirSecondNumberAndRowsAreCaptioned) {
    struct Case {
        std::string text, shown;
    };
    // A text is broken when it has exactly four numbers. Empty parts are skipped, so "1..2.3.4"
    // counts as four and loses its double dot, while three or five numbers, words and colons leave
    // the text as it was.
    const Case cases[] = {{"192.168.1.20", "192.168.\n1.20"}, {"10.0.0.1", "10.0.\n0.1"},
                          {"1..2.3.4", "1.2.\n3.4"},          {"Loading...", "Loading..."},
                          {"No network", "No network"},       {"1.2.3", "1.2.3"},
                          {"1.2.3.4.5", "1.2.3.4.5"},         {"2001:db8::1", "2001:db8::1"}};
    for (const auto& c : cases) EXPECT_EQ(brokenAddressLines(c.text), c.shown) << c.text;
    EXPECT_EQ(IPVerticalWidgetView::caption({"public", "Public", std::nullopt, ""}), "Public");
    // A local caption is built from the row's id and not from its longer label, which leaves out
    // the adapter's name. The placeholder row, whose id is "local", thus reads "Local local".
    EXPECT_EQ(IPVerticalWidgetView::caption({"eth1", "Local Ethernet (eth1)", std::nullopt, ""}),
              "Local eth1");
    EXPECT_EQ(IPVerticalWidgetView::caption({"local", "Local", std::nullopt, ""}), "Local local");
}

// In a vertical dock a status of words too wide for the tile takes two lines, each whole in the
// tile's width; an address keeps its own two lines; a word longer than any line is cut, never clipped.
TEST(IPVerticalWidgetView, AStatusFitsTheTileBrokenBetweenItsWords) {
    const QFont font = makeTextIconFont(64 * 0.22 * 1.0, ClockFontFamily::monospace);
    // The tile's 64 less 4 on each side.
    const double width = 64 - 8;
    const struct {
        std::string text;
        QStringList lines;
    } cases[] = {{"Network Error", {"Network", "Error"}},
                 {"192.168.1.20", {"192.168.", "1.20"}},
                 {"Timeout", {"Timeout"}},
                 {"No network", {"No", "network"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IPFittedValue shown = fittedIPValue(c.text, font, width);
        EXPECT_EQ(shown.lines, c.lines);
        // The font may shrink to make a line fit, but not below half the size asked for.
        EXPECT_GE(shown.font.pixelSize(), font.pixelSize() / 2);
        // Measured in the font handed back, since that one may be smaller than the font passed in.
        for (const QString& line : shown.lines)
            EXPECT_LE(QFontMetricsF(shown.font).horizontalAdvance(line), width);
    }
    // A single word offers no place to break, and this one is too wide even in the smallest font
    // allowed, so it is shortened and ends in an ellipsis.
    const IPFittedValue cut = fittedIPValue("Unreachableinterface", font, width);
    ASSERT_EQ(cut.lines.size(), 1);
    EXPECT_TRUE(cut.lines.front().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(cut.font).horizontalAdvance(cut.lines.front()), width);
}

// On a light and a dark plate the tile's caption and status read at 4.5:1 on what the dock draws
// under them, its stored white text taken toward the plate's ink where it would not.
TEST(IPVerticalWidgetView, ItsCaptionAndStatusReadOnALightAndADarkPlate) {
    for (const char* plate : {"#E0E0E0C0", "#1E1E1ECC"}) {
        SCOPED_TRACE(plate);
        auto state = dock(64, DockOrientation::vertical);
        state->setBackgroundColor(*Color::fromHexString(plate));
        state->setBackgroundOpacity(1);
        state->setBlurEnabled(false);
        IPConfiguration configuration;
        // Without the symbol the caption and status are all there is in the tile, which lets the
        // areas measured below be worked out from the row height alone.
        configuration.showIcon = false;
        IPVerticalWidgetView tile({{"public", "Public", std::nullopt, "Network Error"}}, configuration,
                                  *state);
        tile.resize(64, int(tile.tileHeight()));
        // Both extremes are tried behind the plate, since a plate that lets the desktop through
        // changes colour with it, and the text has to stay readable either way.
        for (const QColor desktop : {QColor(Qt::black), QColor(Qt::white)}) {
            SCOPED_TRACE(desktop.name().toStdString());
            QImage picture(tile.size(), QImage::Format_RGB32);
            picture.fill(desktop);
            QPainter painter(&picture);
            // The bar reaches 20 pixels past the tile on every side, 64 + 40 = 104 wide, so its
            // edges and corners fall outside the picture and the text stands on plain plate.
            DockBarChrome::from(*state).paint(painter, QRectF(-20, -20, 104, tile.height() + 40));
            // Drawing just the children leaves out the tile's own window background, which would
            // otherwise cover the plate painted before it.
            tile.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            // The caption's line, then the status's two below it.
            const int top = (tile.height() - int(64 * 0.78)) / 2;
            for (const QRect area : {QRect(4, top, 56, 12), QRect(4, top + 14, 56, 32)}) {
                const auto shown = testing::measureContrast(picture, area);
                EXPECT_GE(shown.ratio, kLegibleContrast) << area.y() << ": " << shown.ink.name().toStdString()
                                                         << " on " << shown.ground.name().toStdString();
            }
        }
    }
}

TEST(IPWidgetView, AClickCopiesAtOnceInLocalModeAndAfterTheLookupOtherwise) {
    IPWidgetFixture f;
    f.interfaces->interfaces = {{"wlan0", "Wi-Fi", {"192.168.1.5"}}};
    auto state = dock(64);
    struct Case {
        IPAddressMode mode;
        std::string copied;
    };
    for (const Case& c :
         {Case{IPAddressMode::local, "192.168.1.5"}, Case{IPAddressMode::publicAddress, "203.0.113.42"},
          Case{IPAddressMode::both, "Public: 203.0.113.42\nLocal Wi-Fi (wlan0): 192.168.1.5"}}) {
        IPConfiguration configuration;
        configuration.mode = c.mode;
        // A new id brings a new source, so an address fetched for the case before cannot be copied
        // here.
        const IPWidget widget{Uuid::generate(), configuration};
        IPDataSource& source = IPWidget::sharedDataSource(widget.id);
        // The widget never appears in this test, so its source has to be given the configuration
        // by hand.
        source.update(configuration);
        // Emptied because the check that nothing is copied before the lookup ends would otherwise
        // find the previous case's text.
        f.clipboard.contents.clear();
        // The view has to exist before the tap: the action is sent to the widget, yet it is the
        // view that waits for the lookup and then copies.
        IPWidgetView view(widget, *state, source);
        widget.handleAction(WidgetAction::tap());
        if (c.mode == IPAddressMode::local) {
            EXPECT_EQ(f.copied(), c.copied);
            EXPECT_FALSE(view.isWaitingForRefresh());
            continue;
        }
        // Outside local mode the click starts a lookup, and the copy is held back until it has
        // finished, so what is copied is the fresh address.
        EXPECT_TRUE(view.isWaitingForRefresh());
        EXPECT_EQ(f.copied(), std::nullopt);
        ASSERT_TRUE(testing::spinUntil([&] { return !view.isWaitingForRefresh(); }, 20000));
        EXPECT_EQ(f.copied(), c.copied) << toRaw(c.mode);
    }
    // With no address at all a click leaves the clipboard alone.
    f.answer(500, "");
    f.interfaces->interfaces = {};
    const IPWidget widget{Uuid::generate(), {}};
    IPWidgetView view(widget, *state, IPWidget::sharedDataSource(widget.id));
    f.clipboard.contents = {{platform::Clipboard::kTextType, bytesFromString("kept")}};
    view.handleTap();
    ASSERT_TRUE(testing::spinUntil([&] { return !view.isWaitingForRefresh(); }, 20000));
    EXPECT_EQ(f.copied(), "kept");
}

TEST(IPWidgetView, ANewTextRebuildsTheContentAndAsksTheDockForANewLayout) {
    IPWidgetFixture f;
    auto state = dock(64);
    const IPWidget widget{Uuid::generate(), {}};
    IPDataSource& source = IPWidget::sharedDataSource(widget.id);
    source.update(widget.configuration);
    IPWidgetView view(widget, *state, source);
    // Taken once the view stands, so that requests made while building it do not count.
    const int token = state->layoutRefreshToken();
    EXPECT_EQ(view.displayConfiguration().text, "Public: Loading...");
    source.fetchPublicAddress();
    ASSERT_TRUE(testing::spinUntil([&] { return !source.isLoading(); }, 20000));
    EXPECT_EQ(view.displayConfiguration().text, "Public: 203.0.113.42");
    // Exactly one more: the start of the lookup left the text at "Loading..." and so asked for no
    // layout, while the new address did.
    EXPECT_EQ(state->layoutRefreshToken(), token + 1);
    // Fetched after the change, as the content is rebuilt and a pointer taken earlier could be
    // stale.
    const auto* content = dynamic_cast<BaseTextIconWidgetView*>(view.content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->style().text, "Public: 203.0.113.42");
    // The same state again changes nothing.
    source.applyState();
    EXPECT_EQ(state->layoutRefreshToken(), token + 1);

    auto vertical = dock(64, DockOrientation::vertical);
    // A second view on the same widget and source; the dock's orientation alone decides that its
    // content is the vertical tile.
    IPWidgetView tile(widget, *vertical, source);
    const auto* shown = dynamic_cast<IPVerticalWidgetView*>(tile.content());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rows(), source.rows());
}

TEST(IPWidget, TheMenuRowsAndTheAssistantSeeTheShownWidgetsAddresses) {
    IPWidgetFixture f;
    // The handler looked up below comes from this registration, so it has to run first.
    registerIPWidgetViews();
    IPConfiguration configuration;
    configuration.mode = IPAddressMode::both;
    // No interface has this id, which gives the widget a second row without an address for the
    // failing copy further down.
    configuration.selectedInterfaceIDs = {"eth7"};
    const IPWidget widget{Uuid::generate(), configuration};
    auto& runtime = WidgetRuntimeRegistry::shared();
    const auto* handler = runtime.handler("com.wharfside.widget.ip");
    ASSERT_NE(handler, nullptr);
    const AnyDockWidget any(widget);
    const auto call = [&](const std::string& action, bridge::JSONValue::Object parameters = {}) {
        return (*handler)({action, std::move(parameters), Uuid::generate(), any});
    };
    // The widget has not appeared yet, so there is no running source for the command to read, and
    // it must fail instead of making one.
    EXPECT_THROW(call("list_addresses"), MCPHostError);

    widget.onAppear();
    ASSERT_TRUE(
        testing::spinUntil([&] { return !IPWidget::sharedDataSource(widget.id).isLoading(); }, 20000));
    // Appearing also enters the source in the runtime registry under the widget's id.
    EXPECT_NE(runtime.object(widget.id, WidgetRuntimeRole::addressDataSource), nullptr);
    const auto rows = ipWidgetAddressRows().currentRows(any);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (IPAddressRow{"eth7", "Local eth7", std::nullopt, "Disconnected"}));

    const auto listed = call("list_addresses");
    ASSERT_EQ(listed.arrayValue()->size(), 2u);
    EXPECT_EQ(*(*listed.arrayValue())[0]["address"]->stringValue(), "203.0.113.42");
    // A missing address is listed as null and the row stays in the list, so a caller can still see
    // that interface.
    EXPECT_TRUE((*listed.arrayValue())[1]["address"]->isNull());
    call("copy_address", {{"row_id", bridge::JSONValue::string("public")}});
    EXPECT_EQ(f.copied(), "203.0.113.42");
    // A row that exists but has no address is an error, not an empty copy.
    EXPECT_THROW(call("copy_address", {{"row_id", bridge::JSONValue::string("eth7")}}), MCPHostError);
    // When the clipboard turns the text down, the command has to fail too, so that the assistant
    // does not report a copy that never happened.
    f.clipboard.refusesWrites = true;
    EXPECT_THROW(call("copy_address", {{"row_id", bridge::JSONValue::string("public")}}), MCPHostError);

    // Disappearing takes the source out of the registry, after which commands fail as they did
    // before the widget was shown.
    widget.onDisappear();
    EXPECT_EQ(runtime.object(widget.id, WidgetRuntimeRole::addressDataSource), nullptr);
    EXPECT_THROW(call("refresh"), MCPHostError);
}

}  // namespace
}  // namespace wharfside
