#pragma once

#include <QDBusConnection>
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wharfside {

// The desktop's file manager over its D-Bus interface (org.freedesktop.FileManager1): the
// properties windows of files. Asked without waiting, so a file manager that does not answer never
// holds up the docks. Main thread.
class DockFolderFileManager {
  public:
    static constexpr int kDefaultTimeoutMilliseconds = 5000;

    explicit DockFolderFileManager(QDBusConnection bus, int timeoutMilliseconds = kDefaultTimeoutMilliseconds)
        : bus_(std::move(bus)), timeout_(timeoutMilliseconds) {}

    // Asks for a properties window of each item; `done` runs on the main thread with none, or the
    // reason when the call failed or had no answer in time. Nothing runs once `context` is gone.
    void showItemProperties(const std::vector<std::filesystem::path>& items, QObject* context,
                            std::function<void(std::optional<std::string>)> done) const;

  private:
    QDBusConnection bus_;
    int timeout_;
};

}  // namespace wharfside
