#pragma once

#include <QDBusConnection>
#include <QObject>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/DesktopDock.h"

class QDBusMessage;

namespace wharfside::platform {

// GNOME's favourite applications, the apps pinned in its dash: the desktop file IDs of the
// "favorite-apps" key of the GSettings schema "org.gnome.shell", in order, each an application
// tile of its installed entry (IDs of no installed application are left out, as the dash leaves
// them out). Changes are heard from dconf's writer on the session bus (its "Notify" signal), which
// costs no thread of ours; settings kept elsewhere than in dconf are read again by the Live Dock's
// own periodic refresh.
class GnomeFavoriteApps final : public DesktopDock {
  public:
    static constexpr const char* kSchema = "org.gnome.shell";
    static constexpr const char* kKey = "favorite-apps";

    // None when the schema with its key is not installed.
    static std::shared_ptr<GnomeFavoriteApps> find(
        std::vector<std::filesystem::path> applicationFolders = DesktopEntries::applicationFolders(),
        QDBusConnection bus = QDBusConnection::sessionBus());

    bool synchronize() override;
    std::optional<Json> value(const std::string& key) const override;
    std::string description() const override { return "GNOME's favorite apps"; }
    std::shared_ptr<void> watch(std::function<void()> changed) override;

    // Whether a dconf change of these paths (a key or a folder of keys, as "Notify" names them:
    // a prefix and the paths below it) reaches the key at `keyPath`.
    static bool reaches(const std::string& prefix, const std::vector<std::string>& changes,
                        const std::string& keyPath);

  private:
    GnomeFavoriteApps(std::string schemaPath, std::vector<std::filesystem::path> folders,
                      QDBusConnection bus);

    std::string schemaPath_;
    std::vector<std::filesystem::path> folders_;
    QDBusConnection bus_;
    mutable std::mutex mutex_;
    Json apps_ = Json::array();
};

// Hears dconf's "Notify" signals on a bus and calls back for those that reach one key.
class DconfKeyWatch final : public QObject {
    Q_OBJECT

  public:
    DconfKeyWatch(QDBusConnection bus, std::string keyPath, std::function<void()> changed);
    ~DconfKeyWatch() override;
    bool isListening() const { return listening_; }

  private slots:
    void notified(const QDBusMessage& message);

  private:
    QDBusConnection bus_;
    std::string keyPath_;
    std::function<void()> changed_;
    bool listening_ = false;
};

}  // namespace wharfside::platform
