#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/Uuid.h"

class QWidget;

namespace wharfside {

// A new dock's plate as it shows over a dark desktop: grey, nearly opaque.
inline constexpr Color kStandardDockPlate{0.29, 0.29, 0.29, 1.0};

// A value edited by a settings page and owned by the sheet, read and written through the sheet.
template <class C>
struct ConfigurationBinding {
    std::function<C()> get;
    std::function<void(const C&)> set;
};

// What a family's page reports reaches the sheet in one of these ways:
// - forwarding: the page's `onChange` stores the value and hands it on to the sheet's creator at once;
// - storing: the page's `onChange` stores the value; it goes on only with Save;
// - ignoring: the page's `onChange` does nothing; what the page writes through its binding is stored;
// - forwardingWrites: every write through the binding is stored and handed on; `onChange` does nothing;
// - liveCallback: `onChange` does nothing; the page's second callback, `onConfigChange`, hands each
//   value on (with a console line) without storing it.
enum class LiveChangeKind { forwarding, storing, ignoring, forwardingWrites, liveCallback };

// The sheet's state of one family: empty until the sheet loads the widget's configuration.
using FamilyState = std::shared_ptr<std::any>;

// What the sheet hands a family's page.
template <class C>
struct WidgetConfigPage {
    ConfigurationBinding<C> configuration;
    std::function<void(const C&)> onChange;
    // The live callback of a `liveCallback` family; does nothing for the others.
    std::function<void(const C&)> onConfigChange;
    Uuid widgetId;
    Uuid dockId;
    // The widget type's identifier, which tells the types of a family apart.
    std::string identifier;
    // The colour of the dock's plate, where the widget is drawn: previews are drawn on it.
    Color dockPlate = kStandardDockPlate;
};

// Where a page's bindings and callbacks lead: the family state and the sheet's live change callback.
struct WidgetConfigSlot {
    FamilyState state;
    std::function<void(const std::any&)> forward;
    Uuid widgetId;
    Uuid dockId;
    std::string identifier;
    Color dockPlate = kStandardDockPlate;
};

// Writes the console line of a live callback before the value is handed on.
void traceLiveConfigChange(const std::string& family);

// The page's bindings and callbacks over the slot, as the family's kind wires them. Reading an empty
// state gives a new default configuration each time, not stored.
template <class C>
WidgetConfigPage<C> makeConfigPage(const WidgetConfigSlot& slot, LiveChangeKind kind,
                                   const std::string& family) {
    const FamilyState state = slot.state;
    const auto forward = slot.forward;
    WidgetConfigPage<C> page;
    page.widgetId = slot.widgetId;
    page.dockId = slot.dockId;
    page.identifier = slot.identifier;
    page.dockPlate = slot.dockPlate;
    page.configuration.get = [state] {
        if (const C* stored = std::any_cast<C>(state.get())) return *stored;
        return C{};
    };
    page.configuration.set = [state, forward, kind](const C& value) {
        *state = value;
        if (kind == LiveChangeKind::forwardingWrites && forward) forward(value);
    };
    page.onChange = [state, forward, kind](const C& value) {
        if (kind == LiveChangeKind::forwarding || kind == LiveChangeKind::storing) *state = value;
        if (kind == LiveChangeKind::forwarding && forward) forward(value);
    };
    page.onConfigChange = [forward, kind, family](const C& value) {
        if (kind != LiveChangeKind::liveCallback) return;
        traceLiveConfigChange(family);
        if (forward) forward(value);
    };
    return page;
}

// One family of widget types: the types that share a configuration type and a settings page.
struct WidgetConfigFamily {
    std::string name;
    // The widget type identifiers of the family, compared exactly.
    std::vector<std::string> identifiers;
    // The save line's start, directly followed by the configuration's text.
    std::string saveLine;
    LiveChangeKind liveChange = LiveChangeKind::ignoring;
    // The family's configuration from a widget's, or nothing when it is of another type.
    std::function<std::any(const std::any& configuration)> load;
    std::function<std::string(const std::any& configuration)> describe;
    // The value Save hands on for this identifier; the state keeps its own.
    std::function<std::any(const std::any& configuration, const std::string& identifier)> prepareSave;
    std::function<QWidget*(const WidgetConfigSlot& slot)> makePage;

    bool serves(const std::string& identifier) const;
};

// A family of the configuration type C, whose `describe(const C&)` gives its text. `adjust` rewrites
// the copy that Save hands on, for the identifier.
template <class C>
WidgetConfigFamily configFamily(std::string name, std::vector<std::string> identifiers, std::string saveLine,
                                LiveChangeKind liveChange,
                                std::function<QWidget*(const WidgetConfigPage<C>&)> page,
                                std::function<void(C&, const std::string& identifier)> adjust = {}) {
    WidgetConfigFamily family;
    family.name = std::move(name);
    family.identifiers = std::move(identifiers);
    family.saveLine = std::move(saveLine);
    family.liveChange = liveChange;
    family.load = [](const std::any& configuration) -> std::any {
        return std::any_cast<C>(&configuration) ? configuration : std::any{};
    };
    family.describe = [](const std::any& configuration) {
        return describe(std::any_cast<const C&>(configuration));
    };
    family.prepareSave = [adjust = std::move(adjust)](const std::any& configuration,
                                                      const std::string& identifier) -> std::any {
        if (!adjust) return configuration;
        C copy = std::any_cast<const C&>(configuration);
        adjust(copy, identifier);
        return copy;
    };
    family.makePage = [liveChange, page = std::move(page),
                       familyName = family.name](const WidgetConfigSlot& slot) {
        return page(makeConfigPage<C>(slot, liveChange, familyName));
    };
    return family;
}

// The families the configuration sheet knows, in the order identifiers are tested. Each widget
// family adds its row once at start; a row of the same name replaces the earlier one.
class WidgetConfigFamilies {
  public:
    static WidgetConfigFamilies& shared();

    void add(WidgetConfigFamily family);
    const std::vector<WidgetConfigFamily>& rows() const { return rows_; }
    // The index of the family serving the identifier, or none.
    std::optional<std::size_t> find(const std::string& identifier) const { return findIn(rows_, identifier); }
    static std::optional<std::size_t> findIn(const std::vector<WidgetConfigFamily>& rows,
                                             const std::string& identifier);

  private:
    std::vector<WidgetConfigFamily> rows_;
};

// A configuration's text in the console: the type's name, then in parentheses each field as
// "name: value", separated by ", ".
class ConfigurationText {
  public:
    explicit ConfigurationText(std::string typeName) : text_(std::move(typeName) + "(") {}
    ConfigurationText& field(std::string_view name, std::string_view value);
    ConfigurationText& field(std::string_view name, const Uuid& value);
    ConfigurationText& field(std::string_view name, double value);
    std::string str() const { return text_ + ")"; }

  private:
    std::string text_;
    bool first_ = true;
};

}  // namespace wharfside
