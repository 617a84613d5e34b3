/*
 * Checks the small controls of a dock and the plate shown when it is empty, along with the
 * notification that asks for a dock to be selected. Most checks call stateless rule functions with
 * a dock state and compare the symbol, text or number they return. The handle and plate tests
 * build real widgets, which Qt allows only once a QApplication exists. The selection test sends a
 * request through its notification form and back, then feeds in malformed payloads that must give
 * no request.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "DockViewTestSupport.h"
#include "dock/context/DockManagementSelectionRequest.h"
#include "dock/views/CollapseControls.h"
#include "dock/views/EmptyDockPlate.h"
#include "platform/Notification.h"

namespace wharfside {
namespace {

using testing::makeViewDockState;

// An empty optional means that no chevron is drawn. In the other modes folding the dock flips the
// arrow: leftToRight shows left while expanded and right once collapsed.
TEST(CollapseControls, ChevronsPointTheWayTheDockMoves) {
    struct Case {
        CollapseMode mode;
        std::optional<Symbol> expanded;
        std::optional<Symbol> collapsed;
    };
    const Case cases[] = {{CollapseMode::none, std::nullopt, std::nullopt},
                          {CollapseMode::leftToRight, Symbol::chevronLeft, Symbol::chevronRight},
                          {CollapseMode::rightToLeft, Symbol::chevronRight, Symbol::chevronLeft},
                          {CollapseMode::topToBottom, Symbol::chevronUp, Symbol::chevronDown},
                          {CollapseMode::bottomToTop, Symbol::chevronDown, Symbol::chevronUp}};
    for (const auto& c : cases) {
        EXPECT_EQ(CollapseControls::chevronSymbol(c.mode, false), c.expanded);
        EXPECT_EQ(CollapseControls::chevronSymbol(c.mode, true), c.collapsed);
    }
}

TEST(Symbols, EachDrawnSymbolHasTheNameTheSettingsWriteAndOtherNamesHaveNone) {
    // This list is kept by hand, so a new symbol is covered only after it is added here.
    // Symbol::dot is left out and checked on its own below.
    for (const auto symbol :
         {Symbol::chevronLeft, Symbol::chevronRight, Symbol::chevronUp, Symbol::chevronDown,
          Symbol::threeLines, Symbol::questionMarkCircle, Symbol::trash, Symbol::starFill, Symbol::checkmark,
          Symbol::xmark, Symbol::minus, Symbol::arrowsOutward, Symbol::arrowClockwise, Symbol::rectangleStack,
          Symbol::window, Symbol::eyeSlash}) {
        const auto name = symbolName(symbol);
        EXPECT_FALSE(name.empty());
        // The lookup returns an optional, so an unknown name fails this comparison as well as a
        // wrong symbol does.
        EXPECT_EQ(symbolNamed(name), symbol) << name;
    }
    EXPECT_EQ(symbolNamed("star.fill"), Symbol::starFill);
    EXPECT_EQ(symbolName(Symbol::threeLines), "line.3.horizontal");
    // Lookup needs the exact name: a capital letter or a mere prefix such as chevron finds
    // nothing.
    for (const char* other : {"bolt", "", "Star.fill", "chevron", "dot"})
        EXPECT_EQ(symbolNamed(other), std::nullopt) << other;
    EXPECT_EQ(symbolName(Symbol::dot), "");
}

// The scale depends on the number of characters a reader sees: one gives 0.4, three 0.25 and five
// 0.19, and the big size lifts the single character to 0.6.
TEST(CollapseControls, TextScaleIdentityAndNeonColours) {
    using CollapseControls::textScale;
    EXPECT_DOUBLE_EQ(textScale("A", CollapseIconTextSize::normal), 0.4);
    EXPECT_DOUBLE_EQ(textScale("A", CollapseIconTextSize::big), 0.6);
    EXPECT_DOUBLE_EQ(textScale("abc", CollapseIconTextSize::normal), 0.25);
    EXPECT_DOUBLE_EQ(textScale("abcde", CollapseIconTextSize::normal), 0.19);
    EXPECT_DOUBLE_EQ(textScale("\u2022", CollapseIconTextSize::normal), 0.4) << "one character, three bytes";
    EXPECT_DOUBLE_EQ(textScale("\U0001F44D\U0001F3FD", CollapseIconTextSize::normal), 0.4)
        << "an emoji with its skin tone is one character";
    // Two visible characters made of four code points and six bytes. They get the same 0.25 as
    // three plain letters.
    EXPECT_DOUBLE_EQ(textScale("e\u0301e\u0301", CollapseIconTextSize::normal), 0.25);

    auto state = makeViewDockState();
    state->setCollapseMode(CollapseMode::leftToRight);
    state->setCollapseIconType(CollapseIconType::arrow);
    // The arrow's key carries the chevron for the current fold, here the expanded one, so folding
    // the dock changes the key too.
    EXPECT_EQ(CollapseControls::iconIdentity(*state), "arrow-chevron.left");
    state->setCollapseIconType(CollapseIconType::text);
    state->setCollapseIconText("Go");
    state->setCollapseIconTextSize(CollapseIconTextSize::big);
    EXPECT_EQ(CollapseControls::iconIdentity(*state), "text-Go-big");
    // The text and size set above are still in the state but no longer count, because the key uses
    // only what belongs to the chosen icon type.
    state->setCollapseIconType(CollapseIconType::symbol);
    EXPECT_EQ(CollapseControls::iconIdentity(*state), "symbol-star.fill");
    state->setCollapseIconType(CollapseIconType::none);
    EXPECT_EQ(CollapseControls::iconIdentity(*state), "none");

    // The match is close but not exact: a red of 0.995 passes while 0.98 fails. The alpha of 0.3
    // does not prevent a match.
    EXPECT_TRUE(CollapseControls::isNeonColor({0.995, 0.105, 0.8, 0.3}));
    EXPECT_FALSE(CollapseControls::isNeonColor({0.98, 0.1, 0.8, 1}));
    EXPECT_TRUE(CollapseControls::isNeonColor({0.0, 1.0, 0.8, 1}));
    EXPECT_EQ(CollapseControls::accessibilityLabel(true), "Expand dock");
    EXPECT_EQ(CollapseControls::helpTag(true), "Expand dock (drag anywhere to move)");
    EXPECT_EQ(CollapseControls::helpTag(false), "Collapse dock");
}

TEST(CollapseControls, HiddenHandleTakesNoClicks) {
    auto state = makeViewDockState();
    DragHandle handle(*state);
    // The handle starts hidden. With this attribute Qt passes mouse events to whatever lies
    // beneath, so an unseen handle cannot swallow clicks. Showing it must clear the attribute, or
    // it could not be dragged.
    EXPECT_TRUE(handle.testAttribute(Qt::WA_TransparentForMouseEvents));
    handle.setShown(true);
    EXPECT_FALSE(handle.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(handle.toolTip(), "Drag to move dock");
}

TEST(EmptyPlate, ShadowsSheenAndBorderFollowTheBackground) {
    auto state = makeViewDockState();
    state->setBackgroundOpacity(0.9);
    state->setBorderEnabled(true);
    auto shadows = EmptyPlateRules::shadows(*state);
    EXPECT_EQ(shadows[0].opacity, 0.05);
    EXPECT_EQ(shadows[1].opacity, 0.15);
    EXPECT_EQ(shadows[2].opacity, 0.08);
    EXPECT_EQ(shadows[2].radius, 16);
    EXPECT_TRUE(EmptyPlateRules::drawsSheenAndBorder(*state));

    // Without the border only the middle shadow is checked again, and it weakens from 0.15 to
    // 0.05.
    state->setBorderEnabled(false);
    shadows = EmptyPlateRules::shadows(*state);
    EXPECT_EQ(shadows[1].opacity, 0.05);
    EXPECT_TRUE(EmptyPlateRules::drawsSheenAndBorder(*state)) << "a hairline outlines it without a border";

    // An almost invisible background must cast no shadow at all, otherwise shadows would hang
    // around a plate nobody can see.
    state->setBackgroundOpacity(0.01);
    EXPECT_FALSE(EmptyPlateRules::drawsSheenAndBorder(*state));
    for (const auto& shadow : EmptyPlateRules::shadows(*state)) EXPECT_EQ(shadow.opacity, 0);

    // The opacity has to go back up first, or the faint background would already explain the
    // missing shadow and sheen. The border is still off at this point.
    state->setBackgroundOpacity(0.9);
    state->setLiquidGlassEnabled(true);
    EXPECT_EQ(EmptyPlateRules::surface(*state), EmptyPlateRules::Surface::liquidGlass);
    shadows = EmptyPlateRules::shadows(*state);
    EXPECT_EQ(shadows[0].opacity, 0);
    EXPECT_EQ(shadows[1].opacity, 0.045);
    EXPECT_FALSE(EmptyPlateRules::drawsSheenAndBorder(*state));
    EXPECT_DOUBLE_EQ(EmptyPlateRules::cornerRadius(50), 16);
}

TEST(EmptyPlate, ShowsTheMessageAndAddsItemsFromItsButton) {
    auto state = makeViewDockState();
    // Declared before the plate because the callback holds a reference to it and must not outlive
    // it.
    int requests = 0;
    EmptyDockPlate plate(*state, [&] { ++requests; });
    EXPECT_EQ(plate.message()->text(), "No Items");
    // Qt reads a single ampersand in a button's text as a shortcut marker, so a visible one is
    // stored doubled. The replacement changes only the returned copy, not the button.
    EXPECT_EQ(plate.addButton()->text().replace("&&", "&"), "Add Apps & Folders");
    // click() emits its signal before it returns, so the count can be read at once without an
    // event loop.
    plate.addButton()->click();
    EXPECT_EQ(requests, 1);
    // Sizes come from the widgets' own hints because they vary with font and style. For a 60 by 16
    // message and a 140 by 30 button the plate is 140 + 40 = 180 wide and 16 + 8 + 30 + 40 = 94
    // high.
    const QSize size = plate.plateSize();
    EXPECT_EQ(size.width(),
              std::max(plate.message()->sizeHint().width(), plate.addButton()->sizeHint().width()) + 40);
    EXPECT_EQ(size.height(),
              plate.message()->sizeHint().height() + 8 + plate.addButton()->sizeHint().height() + 40);
}

TEST(DockManagementSelectionRequest, ReadsOnlyWellFormedRequests) {
    const Uuid dock = Uuid::generate();
    const DockManagementSelectionRequest request{dock, DockManagementDestination::properties};
    platform::Notification posted{"wharfSide.managementDockSelectionRequested", nullptr, request.userInfo()};
    EXPECT_EQ(posted.userInfo()["dockId"], dock.toString());
    EXPECT_EQ(DockManagementSelectionRequest::fromNotification(posted), request);

    // nlohmann::json turns a braced list of pairs that start with a string into an object, while
    // nullptr becomes JSON null. The rows cover a payload that is no object, a missing key, an id
    // of the wrong type or form, and a destination that is unknown or differs in case.
    const nlohmann::json bad[] = {
        nullptr,
        {{"destination", "items"}},
        {{"dockId", 42}, {"destination", "items"}},
        {{"dockId", nlohmann::json::object()}, {"destination", "items"}},
        {{"dockId", "not-a-uuid"}, {"destination", "items"}},
        {{"dockId", dock.toString()}},
        {{"dockId", dock.toString()}, {"destination", "Items"}},
        {{"dockId", dock.toString()}, {"destination", "settings"}},
    };
    // A wrong type has to end in an empty result, since a JSON exception escaping from the reader
    // would fail the test.
    for (const auto& info : bad)
        EXPECT_FALSE(DockManagementSelectionRequest::fromNotification({"x", nullptr, info})) << info.dump();
}

}  // namespace
}  // namespace wharfside
