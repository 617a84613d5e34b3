#include "platform/Plugins.h"

#include <QPluginLoader>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

const Log pluginLog{"Plugins"};

struct LoadedPlugin {
    QObject* object = nullptr;
    std::string error;
};

}  // namespace

std::filesystem::path Plugins::folder() {
    if (const char* set = std::getenv("WHARFSIDE_PLUGIN_DIR"); set && *set) return set;
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "plugins";
}

QObject* Plugins::load(const std::string& name, std::string& error) {
    static std::mutex mutex;
    static auto* const loaded = new std::map<std::string, LoadedPlugin>;
    const std::filesystem::path file = folder() / ("lib" + name + ".so");
    const std::lock_guard lock(mutex);
    if (const auto found = loaded->find(file.string()); found != loaded->end()) {
        error = found->second.error;
        return found->second.object;
    }
    LoadedPlugin& plugin = (*loaded)[file.string()];
    // What a user reads (a tooltip, a note) names the module; the log says where and why.
    const std::string module = file.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        plugin.error = "the plugin " + module + " is missing";
        pluginLog.error(plugin.error + " from " + file.parent_path().string());
    } else {
        // Kept loaded for the run: the objects it makes live until the end.
        QPluginLoader loader(QString::fromStdString(file.string()));
        plugin.object = loader.instance();
        if (plugin.object) {
            pluginLog.info("Loaded " + file.string());
        } else {
            plugin.error = "the plugin " + module + " did not load";
            pluginLog.error(plugin.error + ": " + loader.errorString().toStdString());
        }
    }
    error = plugin.error;
    return plugin.object;
}

}  // namespace wharfside::platform
