#pragma once

#include <QObject>
#include <filesystem>
#include <string>

namespace wharfside::platform {

// The program's plugins: modules holding the code of features whose libraries are large (sound, PDF
// pages), so that a user who never uses the feature never loads them. Each is loaded on its first
// use; its object lives until the end of the run, which releases it while the application object
// still exists. Any thread.
class Plugins {
  public:
    // Where they lie: $WHARFSIDE_PLUGIN_DIR when set, else "plugins" beside the program.
    static std::filesystem::path folder();
    // The plugin object of "lib<name>.so" in that folder; none when the module is missing or
    // unusable, with the reason in `error` (naming the module, for a user to read) and, the first
    // time, in the log (with where and why). A module's failure stays a failure for the run.
    static QObject* load(const std::string& name, std::string& error);
    // Whether "lib<name>.so" is there to load (or loaded), without loading it; false with the reason
    // `load` gives (and logs) when it is missing or failed to load.
    static bool find(const std::string& name, std::string& error);

    // The end of the run's plugins, on the main thread while the application object still exists
    // (what their objects own needs it: Qt's sound outputs above all): each plugin object is deleted,
    // the last loaded first, and a load after it finds none. The modules stay mapped. What the
    // objects hand the event loop to delete as they go is the caller's to let it delete.
    static void releaseAll();
};

// The plugin `name` as the interface it must offer; none with the reason when it does not.
template <class Interface>
Interface* loadPlugin(const std::string& name, std::string& error) {
    QObject* const object = Plugins::load(name, error);
    auto* const typed = qobject_cast<Interface*>(object);
    if (object && !typed) error = "the plugin " + name + " is of another version of the program";
    return typed;
}

}  // namespace wharfside::platform
