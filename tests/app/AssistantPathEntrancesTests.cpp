// Every tool and widget action of the assistant that takes a path is listed from the assistant's own
// catalogue over a dock of every registered widget type; each is driven with names that hold what an
// address or a list treats specially, and acts on exactly the file it was given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <functional>
#include <map>
#include <set>

#include "../support/FileNameBytes.h"
#include "AppDelegateTestSupport.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "bridge/MCPHostError.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/WidgetView.h"
#include "model/CustomIconManager.h"
#include "model/WidgetRegistry.h"
#include "widgets/LauncherControls.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// The properties of a schema, nested objects and arrays of objects included, that name a file or a
// folder, by their dotted place.
void schemaPathProperties(const JSONValue& schema, const std::string& at, std::set<std::string>& found) {
    // A level without "properties" adds nothing of its own, but its "items" are still looked at
    // below. For example, an "item" object holding a string "path" is reported as "item.path".
    const JSONValue* properties = schema["properties"];
    if (properties && properties->objectValue())
        for (const auto& [name, property] : *properties->objectValue()) {
            const std::string place = at.empty() ? name : at + "." + name;
            // The test goes by name and by a plain "string" type: "destination_directory" counts,
            // while a "path" declared as an object, or with a list of types, does not.
            const JSONValue* type = property["type"];
            if (type && type->stringValue() && *type->stringValue() == "string" &&
                (name == "path" || name.ends_with("_path") || name.ends_with("_directory")))
                found.insert(place);
            // The walk goes on below every property, matched or not, because a path may sit inside
            // an object whose own name says nothing about paths.
            schemaPathProperties(property, place, found);
        }
    // Array elements extend the place with "[]", so a "path" in the objects of an array called
    // "entries" becomes "entries[].path". An array of bare strings adds nothing, since its
    // elements have no property names to test.
    if (const JSONValue* items = schema["items"]) schemaPathProperties(*items, at + "[]", found);
}

// One running program with a single dock, the assistant's adapter over it, and a work folder for
// the files handed in. Construction must finish before any call, because the listing and the
// drivers use the dock id and the adapter set there. The harness, the icon store and the adapter
// belong to this object, while the launcher services are process-wide and only borrow from it.
struct AssistantWorld {
    AssistantWorld() {
        registerWidgetViews();
        giveWidgetsAKeyring();
        // The dock's services are filled in before the delegate is made, with the simulated
        // applications, so that opening or revealing a folder can be read back from the simulation
        // afterwards.
        app.dock.services = DockServices::standard(app.sim.applications);
        app.dock.services.alerts = &app.alerts;
        AppDelegate& made = app.make();
        made.makeNewDock(false);
        dock = made.docks()[0]->dockState().id();
        // One element per registered type, each with a fresh id. That is why widgetOf can look a
        // widget up by its type alone.
        std::vector<DockElement> elements;
        for (const auto& metadata : WidgetRegistry::shared().allMetadata())
            elements.emplace_back(
                (*WidgetRegistry::shared().factory(metadata.identifier))(Uuid::generate(), std::nullopt));
        made.itemsModel(dock)->setElements(elements);
        app.scheduler.advance(1);
        // On the screen, as the program shows its docks: a shown widget offers its actions.
        std::vector<QPointer<QWidget>> windows;
        // Windows are gathered first and shown afterwards, through QPointer, because showing one
        // may delete another; a deleted one reads as null and is skipped. Several views may share
        // a window, which then appears more than once, and showing it again changes nothing.
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<WidgetView*>(widget)) windows.emplace_back(widget->window());
        for (const auto& window : windows)
            if (window) window->show();
        QApplication::processEvents();
        WharfsideMCPAdapter::Collaborators c = assistantCollaborators(app, made);
        // The adapter imports into this world's own icon store, the same one the import driver
        // loads from when it checks the result.
        c.customIcons = &icons;
        assistant = std::make_unique<WharfsideMCPAdapter>(c);
        // As the program's start hands the widgets the desktop's applications.
        LauncherControlServices::shared().applications = app.sim.applications;
    }
    ~AssistantWorld() {
        // The shared launcher services outlive this world, so their pointer to the simulated
        // applications is cleared before the harness goes. The adapter is dropped next, while the
        // dock and the icon store it was given still exist.
        LauncherControlServices::shared().applications = nullptr;
        assistant.reset();
    }
    // Sends one tool call as JSON text, under the same request context each time, so a request
    // repeated after consent comes from the same caller. Errors from the adapter pass through as
    // exceptions.
    JSONValue call(const std::string& tool, const std::string& arguments) {
        return assistant->dispatch(tool, JSONValue::parse(arguments), context);
    }
    // Every entrance that takes a path: "tool <name>" or "<widget type> <action>", with its places.
    std::map<std::string, std::set<std::string>> entrances() {
        // Entrances without a path are left out, so a key being present means that at least one
        // place was found. The keys are spelled exactly as those of pathDrivers, for example
        // "com.wharfside.widget.trash trash_file", because the test matches the two by text.
        std::map<std::string, std::set<std::string>> found;
        for (const auto& tool : assistant->tools()) {
            std::set<std::string> places;
            schemaPathProperties(tool.inputSchema, "", places);
            if (!places.empty()) found["tool " + tool.name] = places;
        }
        // The native actions, whose parameters the schema tool gives.
        const JSONValue schema = call("wharfside_get_schema", "{}");
        for (const auto& [action, parameters] : *schema["actions"]->objectValue()) {
            std::set<std::string> places;
            schemaPathProperties(parameters, "", places);
            if (!places.empty()) found["action " + action] = places;
        }
        for (const auto& element : app.delegate->itemsModel(dock)->elements()) {
            const AnyDockWidget* widget = element.widget();
            // Elements that hold no widget have no widget actions to list.
            if (!widget) continue;
            const JSONValue listed =
                call("wharfside_list_widget_actions", R"({"dockID":")" + dock.toString() + R"(","itemID":")" +
                                                          element.id().toString() + R"("})");
            for (const JSONValue& descriptor : *listed.arrayValue()) {
                std::set<std::string> places;
                if (const JSONValue* schema = descriptor["parameters"])
                    schemaPathProperties(*schema, "", places);
                if (!places.empty())
                    found[widget->metadata().identifier + " " + *descriptor["id"]->stringValue()] = places;
            }
        }
        return found;
    }

    // The dock's widget of the type.
    Uuid widgetOf(const std::string& identifier) {
        // Gives the first element of the type. A missing type throws, which the test reports as a
        // failure of the entrance being driven before it goes on to the next name.
        for (const auto& element : app.delegate->itemsModel(dock)->elements())
            if (const AnyDockWidget* widget = element.widget();
                widget && widget->metadata().identifier == identifier)
                return element.id();
        throw std::runtime_error("no widget " + identifier);
    }
    // A widget's action, allowed when it asks the user.
    JSONValue perform(const std::string& identifier, const std::string& action, const JSONValue& parameters) {
        // The ids and the action are pasted in as they are, but the parameters are written by
        // JSONValue, which escapes them: a name such as a"b goes in as a\"b and comes out of the
        // parser unchanged.
        const std::string arguments = R"({"dockID":")" + dock.toString() + R"(","itemID":")" +
                                      widgetOf(identifier).toString() + R"(","actionID":")" + action +
                                      R"(","parameters":)" + parameters.text() + "}";
        return allowed([&] { return call("wharfside_perform_widget_action", arguments); });
    }
    // Runs the request and, if it is held for the user's consent, allows it once and runs it
    // again. The request must therefore be repeatable with the same arguments. Any other error is
    // rethrown at once, and an error from the second run also reaches the caller.
    JSONValue allowed(const std::function<JSONValue()>& request) {
        try {
            return request();
        } catch (const MCPHostError& error) {
            if (error.code() != "pending_user_confirmation") throw;
        }
        // The scheduler moves only when told to, so work due now is run by hand, and then Qt's
        // events, before the prompt is looked for.
        app.scheduler.advance(0);
        QApplication::processEvents();
        const auto prompts = assistant->consentWindows();
        // Exactly one prompt must be waiting: with none there is nothing to answer, and with
        // several the first might belong to another request.
        if (prompts.size() != 1) throw std::runtime_error("no prompt");
        prompts.begin()->second->done(WharfsideMCPConsentPrompt::kAllowOnce);
        QApplication::processEvents();
        return request();
    }

    // Members are built in this order and destroyed in reverse. The icon store needs both its
    // folder and the harness's clock, so it comes after them, and the work folder outlasts the
    // program that uses its files.
    TempFolder work;
    AppHarness app;
    TempFolder iconsFolder;
    CustomIconManager icons{iconsFolder / "icons", app.store.clock};
    Uuid dock;
    std::unique_ptr<WharfsideMCPAdapter> assistant;
    bridge::MCPRequestContext context{Uuid::generate()};
};

// What the program took for the given file or folder: the path it keeps, opened, or now holds the
// file's bytes under (whose contents are the given file's).
using PathDriver = std::function<fs::path(AssistantWorld& world, const fs::path& given)>;

// Adds the file to a shelf as a copy and gives the path of the stored copy, or an empty path if no
// item came from that file. The copying must be waited for before the items are read. The shelf is
// shared and keeps items from earlier names, so the match is on the full original path.
fs::path assistantShelfCopy(AssistantWorld& world, const std::string& identifier, ShelfKind kind,
                            const fs::path& given) {
    world.perform(identifier, "add_file",
                  JSONValue::object(
                      {{"path", JSONValue::string(given.string())}, {"mode", JSONValue::string("copy")}}));
    ShelfDataSource& shelf = ShelfDataSourceStore::shared().dataSource(kind);
    shelf.waitForTransfers();
    for (const auto& item : shelf.items())
        if (item.originalPath == given.string())
            if (const auto stored = shelf.storage().fileURL(item)) return *stored;
    return {};
}

fs::path assistantShelfExport(AssistantWorld& world, const std::string& identifier, ShelfKind kind,
                              const fs::path& given) {
    // The folder it is given is where the export goes: a file of its own, put on the shelf first.
    const fs::path source = given.parent_path() / "source" / given.filename() / "exported.txt";
    // With the folder W/N given, the source is W/source/N/exported.txt. Each name thus gets its
    // own source path, which the search by original path below depends on.
    writeText(source, readText(given / "inside.txt"));
    assistantShelfCopy(world, identifier, kind, source);
    ShelfDataSource& shelf = ShelfDataSourceStore::shared().dataSource(kind);
    for (const auto& item : shelf.items())
        if (item.originalPath == source.string()) {
            const JSONValue answer = world.perform(
                identifier, "export_item",
                JSONValue::object({{"content_id", JSONValue::string(item.id.toString())},
                                   {"destination_directory", JSONValue::string(given.string())}}));
            const JSONValue* exported = answer["exported_path"];
            // The answer names the exported file, so its parent is the folder the program really
            // wrote to, and the test compares that with the folder given.
            return exported && exported->stringValue() ? fs::path(*exported->stringValue()).parent_path()
                                                       : fs::path();
        }
    return {};
}

// The folder stack's folder, as it names it.
fs::path assistantStackFolder(AssistantWorld& world, const std::string& action, const fs::path& given) {
    // The stack is first set to show just this folder, so the path handed to the action is one of
    // the stack's own.
    const Uuid stack = world.widgetOf("com.wharfside.widget.folderstack");
    world.call("wharfside_update_item", R"({"dock_id":")" + world.dock.toString() + R"(","item_id":")" +
                                            stack.toString() +
                                            R"(","item":{"configuration":{"sourceFolderPaths":[)" +
                                            JSONValue::string(given.string()).text() + "]}}}");
    world.perform("com.wharfside.widget.folderstack", action,
                  JSONValue::object({{"path", JSONValue::string(given.string())}}));
    // The simulation's records grow over the whole test, so the last entry is the one that counts.
    // If the action did nothing, that entry is left from an earlier run, or absent, and does not
    // match the given folder.
    const auto& sim = *world.app.sim.applications;
    if (action == "reveal_folder") return sim.revealed().empty() ? fs::path() : sim.revealed().back();
    return sim.opened().empty() ? fs::path() : fs::path(sim.opened().back());
}

// What an entrance takes: a file (whose contents are its name), a folder (holding such a file) or an
// image (which the driver draws).
enum class Taken { file, folder, image };

// The table of drivers, built once on first use and keyed by entrance. A driver reports what the
// program ended up with, so that a mangled name shows as a different path or as an empty one.
const std::map<std::string, std::pair<Taken, PathDriver>>& pathDrivers() {
    static const std::map<std::string, std::pair<Taken, PathDriver>> rows = [] {
        std::map<std::string, std::pair<Taken, PathDriver>> table = {
            {"tool wharfside_add_item",
             {Taken::file,
              [](AssistantWorld& world, const fs::path& given) {
                  const JSONValue added =
                      world.call("wharfside_add_item", R"({"dock_id":")" + world.dock.toString() +
                                                           R"(","item":{"kind":"file","path":)" +
                                                           JSONValue::string(given.string()).text() + "}}");
                  const JSONValue* path = (*added["item"])["path"];
                  return path && path->stringValue() ? fs::path(*path->stringValue()) : fs::path();
              }}},
            {"tool wharfside_update_item",
             {Taken::file,
              [](AssistantWorld& world, const fs::path& given) {
                  // The item starts out on another file, so the update has a real change to make
                  // and a path left as it was would be noticed.
                  const fs::path before = given.parent_path() / "before.txt";
                  writeText(before, "before");
                  const JSONValue added =
                      world.call("wharfside_add_item", R"({"dock_id":")" + world.dock.toString() +
                                                           R"(","item":{"kind":"file","path":)" +
                                                           JSONValue::string(before.string()).text() + "}}");
                  const std::string id = *(*added["item"])["id"]->stringValue();
                  world.call("wharfside_update_item", R"({"dock_id":")" + world.dock.toString() +
                                                          R"(","item_id":")" + id + R"(","item":{"path":)" +
                                                          JSONValue::string(given.string()).text() + "}}");
                  // The path is read from the dock's model, not from the tool's answer, so the
                  // check covers what was really kept.
                  for (const auto& element : world.app.delegate->itemsModel(world.dock)->elements())
                      if (element.id().toString() == id) return fs::path(element.item()->path);
                  return fs::path();
              }}},
            {"action import_custom_icon",
             {Taken::image,
              [](AssistantWorld& world, const fs::path& given) {
                  // The file is an image whose pixels say which it is.
                  QImage image(4, 4, QImage::Format_ARGB32);
                  // The low 24 bits of the path's hash become the colour: a hash ending in
                  // 12ab34cd gives red ab, green 34, blue cd. This replaces the text the test
                  // wrote, and the format is named outright because the file name need not end in
                  // an image suffix.
                  image.fill(QColor(std::hash<std::string>{}(given.string()) & 0xffffff));
                  image.save(QString::fromStdString(given.string()), "PNG");
                  const JSONValue answer = world.call(
                      "wharfside_perform_action", R"({"action":"import_custom_icon","parameters":{"path":)" +
                                                      JSONValue::string(given.string()).text() + "}}");
                  const JSONValue* id = answer["customIconId"];
                  const auto icon = id && id->stringValue() ? Uuid::parse(*id->stringValue()) : std::nullopt;
                  const auto kept = icon ? world.icons.loadIcon(*icon) : std::nullopt;
                  // The store keeps the icon under an id, not under the given path, so matching
                  // pixels stand in for the path. The image is one flat colour, and a single pixel
                  // is enough.
                  return kept && kept->pixelColor(1, 1) == image.pixelColor(1, 1) ? given : fs::path();
              }}},
            {"com.wharfside.widget.folderstack open_folder",
             {Taken::folder,
              [](AssistantWorld& world, const fs::path& given) {
                  return assistantStackFolder(world, "open_folder", given);
              }}},
            {"com.wharfside.widget.folderstack reveal_folder",
             {Taken::folder,
              [](AssistantWorld& world, const fs::path& given) {
                  return assistantStackFolder(world, "reveal_folder", given);
              }}},
            {"com.wharfside.widget.trash trash_file",
             {Taken::file,
              [](AssistantWorld& world, const fs::path& given) {
                  world.perform("com.wharfside.widget.trash", "trash_file",
                                JSONValue::object({{"path", JSONValue::string(given.string())}}));
                  const TrashServices trash = TrashWidget::sharedServices();
                  // Trashing gives the file a new place, so the record with the given original
                  // path is looked up, and its stored name leads to the file in the trash folder.
                  if (const auto records = trash.metadataService->loadMetadata())
                      for (const auto& record : records->files)
                          if (record.originalPath == given.string())
                              return trash.fileManager->trashFolderURL() / record.trashedFileName;
                  return fs::path();
              }}},
        };
        // Both shelves, each the same way.
        for (const auto& [identifier, kind] :
             {std::pair(std::string("com.wharfside.widget.shelf"), ShelfKind::personal),
              std::pair(std::string("com.wharfside.widget.shelf.cloud"), ShelfKind::cloud)}) {
            // The identifier and kind are captured by value because these functions live on in the
            // static table after the loop's variables are gone.
            table[identifier + " add_file"] = {
                Taken::file, [identifier, kind](AssistantWorld& world, const fs::path& given) {
                    return assistantShelfCopy(world, identifier, kind, given);
                }};
            table[identifier + " export_item"] = {
                Taken::folder, [identifier, kind](AssistantWorld& world, const fs::path& given) {
                    return assistantShelfExport(world, identifier, kind, given);
                }};
        }
        return table;
    }();
    return rows;
}

// Checks both ways that the listed entrances and the driven ones agree, then drives each with
// every name that is valid text. One world serves all of them, so later runs meet what earlier
// ones left behind. Failures are recorded without stopping, and one run shows them all.
TEST(AssistantPathEntrances, EveryEntranceThatTakesAPathActsOnTheFileItWasGiven) {
    AssistantWorld world;
    const auto entrances = world.entrances();
    for (const auto& [entrance, places] : entrances)
        if (!pathDrivers().contains(entrance))
            ADD_FAILURE() << entrance << " takes a path, and no row drives it";
    for (const auto& [entrance, row] : pathDrivers()) {
        const auto& [taken, driver] = row;
        if (!entrances.contains(entrance)) {
            ADD_FAILURE() << entrance << " is driven, but the assistant offers no such entrance with a path";
            continue;
        }
        // An assistant's arguments are text: the names that are text, each as it is.
        for (const auto& [what, name] : fileNamesOfAnyBytes()) {
            // Bytes that are not valid UTF-8 turn into replacement characters in a QString and
            // come back different, so such names are skipped: a lone byte FF would return as EF BF
            // BD.
            if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdString() != name)
                continue;
            std::string place = entrance;
            std::replace(place.begin(), place.end(), ' ', '-');
            // Each entrance works in its own folder, "action import_custom_icon" in
            // "action-import_custom_icon", so the same name can be used for all of them without
            // the files meeting. The contents are the name itself, which tells one file from
            // another wherever it ends up.
            const fs::path given = world.work / place / name;
            if (taken == Taken::folder)
                writeText(given / "inside.txt", name);
            else
                writeText(given, name);
            fs::path took;
            try {
                took = driver(world, given);
            } catch (const std::exception& error) {
                ADD_FAILURE() << entrance << ", " << what << ": " << error.what();
                continue;
            }
            const fs::path bytes = taken == Taken::folder ? took / "inside.txt" : took;
            if (taken != Taken::image) {
                // A missing file reads as "(none)", which gives a plain mismatch in place of a
                // read error. Images are left out because their driver has already compared the
                // pixels.
                EXPECT_EQ(fs::exists(bytes) ? readText(bytes) : std::string("(none)"), name)
                    << entrance << ", " << what;
            }
            // Adding to a shelf and trashing put the file somewhere else, so for these the
            // contents alone decide. For the rest the path itself must match, and fs::path
            // compares it part by part as written, without resolving links or dots.
            if (entrance.find("add_file") == std::string::npos &&
                entrance.find("trash_file") == std::string::npos) {
                EXPECT_EQ(took, given) << entrance << ", " << what;
            }
        }
    }
}

}  // namespace
}  // namespace wharfside::testing
