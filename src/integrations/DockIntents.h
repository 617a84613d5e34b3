#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wharfside {

struct DockContext;

// A dock as scripts and focus modes name it: the canonical text of its id and its name as shown.
struct DockEntity {
    std::string id;
    std::string name;

    bool operator==(const DockEntity&) const = default;
};

// The name a dock is offered under: its own, else "Unnamed Dock". Spaces are a name.
std::string dockEntityName(const std::string& customName);

// Every dock of the running program, in the delegate's order; none without a delegate.
std::vector<DockEntity> allDockEntities(const DockContext& context);

// Finds docks for a caller: all of them as suggestions, or those of the given ids.
struct DockQuery {
    static std::vector<DockEntity> suggestedEntities(const DockContext& context);
    // The docks whose id is one of `identifiers`, in dock order; unknown ids are dropped.
    static std::vector<DockEntity> entities(const DockContext& context,
                                            const std::vector<std::string>& identifiers);
};

// "Dock not found", followed by the names asked for that found none ("Dock not found: 'Work'").
std::string dockNotFoundText(const std::vector<std::string>& names = {});

class IntentError : public std::runtime_error {
  public:
    enum class Kind { dockNotFound, appDelegateNotAvailable };
    // `dock`: the name a missing dock was asked for under, said in the text.
    explicit IntentError(Kind kind, const std::optional<std::string>& dock = std::nullopt);
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// Each intent asks the settings service for the change and answers at once; the change itself
// runs on a later turn of the main loop. The single-dock ones throw `IntentError`.
struct ShowDockIntent {
    DockEntity dock;
    std::string perform(DockContext& context) const;
};

struct HideDockIntent {
    DockEntity dock;
    std::string perform(DockContext& context) const;
};

struct ToggleDockIntent {
    DockEntity dock;
    std::string perform(DockContext& context) const;
};

struct ListDocksIntent {
    std::vector<std::string> perform(const DockContext& context) const;
};

// What a focus mode does to the docks when it turns on: shows some, then hides others.
struct WharfsideFocusFilter {
    std::optional<std::vector<DockEntity>> docksToShow;
    std::optional<std::vector<DockEntity>> docksToHide;

    struct DisplayRepresentation {
        std::string title;
        std::string subtitle;
    };
    DisplayRepresentation displayRepresentation() const;
    // Gives the docks it found no more, which it skipped (all of them without a delegate).
    std::vector<DockEntity> perform(DockContext& context) const;
};

// The ready-made shortcuts of the four intents, in the order they are offered.
struct WharfsideShortcut {
    std::string verb;        // the command-line option that runs it, without its dashes
    std::string shortTitle;  // what the desktop shows
};
const std::vector<WharfsideShortcut>& wharfsideShortcuts();

}  // namespace wharfside
