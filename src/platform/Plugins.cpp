#include "platform/Plugins.h"

#include <QPluginLoader>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

const Log pluginLog{"Plugins"};

struct LoadedPlugin {
    QObject* object = nullptr;
    std::string error;
};

std::mutex pluginsMutex;
// The objects loaded, in their order; and whether the run's end has released them. Under the lock.
std::vector<QObject*> loadOrder;
bool pluginsReleased = false;

// Every module looked at, loaded or failed, by file. Under the lock.
std::map<std::string, LoadedPlugin>& lookedAt() {
    static auto* const plugins = new std::map<std::string, LoadedPlugin>;
    return *plugins;
}

// Records a missing module as failed (logging it) and says whether it was. Under the lock.
bool recordIfMissing(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return false;
    LoadedPlugin& plugin = lookedAt()[file.string()];
    // What a user reads (a tooltip, a note) names the module; the log says where and why.
    plugin.error = "the plugin " + file.filename().string() + " is missing";
    pluginLog.error(plugin.error + " from " + file.parent_path().string());
    return true;
}

std::filesystem::path moduleFile(const std::string& name) {
    return Plugins::folder() / ("lib" + name + ".so");
}

}  // namespace

std::filesystem::path Plugins::folder() {
    if (const char* set = std::getenv("WHARFSIDE_PLUGIN_DIR"); set && *set) return set;
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "plugins";
}

bool Plugins::find(const std::string& name, std::string& error) {
    const std::filesystem::path file = moduleFile(name);
    const std::lock_guard lock(pluginsMutex);
    const auto found = lookedAt().find(file.string());
    if (found != lookedAt().end())
        error = found->second.error;
    else
        error = recordIfMissing(file) ? lookedAt()[file.string()].error : std::string();
    return error.empty();
}

QObject* Plugins::load(const std::string& name, std::string& error) {
    const std::filesystem::path file = moduleFile(name);
    const std::lock_guard lock(pluginsMutex);
    if (const auto found = lookedAt().find(file.string()); found != lookedAt().end()) {
        error = found->second.error;
        return found->second.object;
    }
    if (recordIfMissing(file)) {
        error = lookedAt()[file.string()].error;
        return nullptr;
    }
    LoadedPlugin& plugin = lookedAt()[file.string()];
    if (pluginsReleased) {
        plugin.error = "the plugin " + file.filename().string() + " is not loaded as the program ends";
        error = plugin.error;
        return nullptr;
    }
    // Kept loaded for the run: the objects it makes live until the end.
    QPluginLoader loader(QString::fromStdString(file.string()));
    plugin.object = loader.instance();
    if (plugin.object) {
        loadOrder.push_back(plugin.object);
        pluginLog.info("Loaded " + file.string());
    } else {
        plugin.error = "the plugin " + file.filename().string() + " did not load";
        pluginLog.error(plugin.error + ": " + loader.errorString().toStdString());
    }
    error = plugin.error;
    return plugin.object;
}

void Plugins::releaseAll() {
    std::vector<QObject*> objects;
    {
        const std::lock_guard lock(pluginsMutex);
        if (pluginsReleased) return;
        pluginsReleased = true;
        objects.swap(loadOrder);
        for (auto& [file, plugin] : lookedAt())
            if (plugin.object) {
                plugin.object = nullptr;
                plugin.error = "the plugin " + std::filesystem::path(file).filename().string() +
                               " is not loaded as the program ends";
            }
    }
    // Outside the lock: an object may wait for threads of its own as it goes.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) delete *object;
}

}  // namespace wharfside::platform
