/*
 * Connects the pet widget to the rest of the application: its registration, configuration page,
 * context menu and runtime actions. Menu choices and runtime calls end in the same feed and play
 * actions of the one shared data source, so both change the same pet. The registration functions
 * put the widget and its handlers in place; the menu and action functions then work on the pet's
 * state at the time of the call.
 */
#include "widgets/pet/PetWidgetFamily.h"

#include "bridge/MCPHostError.h"
#include "model/WidgetRegistry.h"
#include "platform/Color.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/pet/PixiePawConfigView.h"
#include "widgets/pet/PixiePawDataSource.h"
#include "widgets/pet/PixiePawWidget.h"

namespace wharfside {

namespace {

class PetMenus final : public PetWidgetMenus {
  public:
    std::vector<WidgetMenuItem> petMenuItems(const AnyDockWidget& widget) override {
        // Widgets of other kinds get no pet entries.
        if (widget.metadata().identifier != PixiePawWidget::metadata().identifier) return {};
        // The qualification is needed: inside this class the unqualified name finds the member
        // function, which hides the free one and takes a different argument.
        return wharfside::petMenuItems(PixiePawDataSource::shared());
    }
};

}  // namespace

bridge::JSONValue petRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    // The one pet exists once a pet widget has been shown.
    PixiePawDataSource* pets = PixiePawDataSource::current();
    // Both the pet and its registered shared object must be present; otherwise the call fails
    // before anything changes.
    if (!pets || !WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::petDataSource))
        throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "pet")
        pets->petAction();
    else if (call.action == "feed")
        pets->feedAction();
    else if (call.action == "play")
        pets->playAction();
    else
        throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    // The needs as the interaction left them.
    const PetAnimal& pet = pets->pet();
    // These are the stored needs, not passed through pixiePawShownNeed as the menu's figures are.
    return JSONValue::object({{"completed", JSONValue::string(call.action)},
                              {"happiness", JSONValue::number(pet.happiness)},
                              {"hunger", JSONValue::number(pet.hunger)},
                              {"energy", JSONValue::number(pet.energy)}});
}

void registerPetWidget(WidgetRegistry& registry) {
    registry.registerWidget<PixiePawWidget>();
}

void registerPetWidgetViews() {
    registerWidgetView<PixiePawWidget>();
    WidgetConfigFamilies::shared().add(configFamily<PixiePawConfiguration>(
        "pixiepaw", {PixiePawWidget::metadata().identifier}, "Saving PixiePaw configuration: ",
        LiveChangeKind::storing, [](const WidgetConfigPage<PixiePawConfiguration>& page) {
            return new PixiePawConfigView(page.configuration, page.onChange);
        }));
    // The static initializer runs once, so repeated calls add the handler only once. The
    // registration object is never deleted, so its destructor never runs to end the registration.
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            PixiePawWidget::metadata().identifier, petRuntimeAction));
    (void)handler;
}

PetWidgetMenus& petWidgetMenus() {
    static PetMenus menus;
    return menus;
}

// The actions capture the data source by reference, so it must outlive the returned items. Names
// and figures are fixed when the list is built and do not follow later changes.
std::vector<WidgetMenuItem> petMenuItems(PixiePawDataSource& dataSource) {
    const PetAnimal& pet = dataSource.pet();
    std::vector<WidgetMenuItem> items;
    items.push_back({"Feed " + pet.name, "fork.knife", true, [&dataSource] { dataSource.feedAction(); }});
    items.push_back(
        {"Play with " + pet.name, "gamecontroller", true, [&dataSource] { dataSource.playAction(); }});
    // Without stats the menu consists of the two actions alone; with them it has eight entries.
    if (!dataSource.statsEnabled()) return items;
    // Plain lines: shown, not chosen.
    const auto line = [](std::string text) { return WidgetMenuItem{std::move(text), {}, false, {}}; };
    items.push_back({});
    items.push_back(line("Happiness: " + std::to_string(pixiePawShownNeed(pet.happiness)) + "%"));
    items.push_back(line("Hunger: " + std::to_string(pixiePawShownNeed(pet.hunger)) + "%"));
    items.push_back(line("Energy: " + std::to_string(pixiePawShownNeed(pet.energy)) + "%"));
    items.push_back({});
    // The mood is worked out from the stored needs, not from the percentages shown above it.
    const PixiePawMoodWord mood = pixiePawMoodWord(pet.happiness, pet.hunger, pet.energy);
    // For this line the symbol field carries a colour, the first seven characters of its hex text,
    // instead of a symbol name. It stays empty when the colour name is not recognised.
    WidgetMenuItem moodLine = line("Mood: " + mood.word);
    if (const auto colour = Color::systemColor(mood.colorName))
        moodLine.symbol = colour->hexString().substr(0, 7);
    items.push_back(std::move(moodLine));
    return items;
}

}  // namespace wharfside
