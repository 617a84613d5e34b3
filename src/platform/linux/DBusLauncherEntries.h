#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <mutex>
#include <optional>
#include <set>

#include "platform/ApplicationBadges.h"

class QDBusMessage;
class QDBusServiceWatcher;

namespace wharfside::platform {

// The launcher entries applications announce, each kept under its desktop file ID with the bus
// name that sent it last. An update changes only the properties it carries: "count" (a whole
// number) and "count-visible" (true or false); other properties, other value types and URIs that
// are not "application://<id>.desktop" are ignored. A count is listed while it is visible.
class LauncherEntryTable {
  public:
    // True when the entry's listed count changed.
    bool update(const std::string& sender, const QString& appURI, const QVariantMap& properties);
    // Forgets the entries the sender sent last; true when a listed count went.
    bool senderLeft(const std::string& sender);
    std::map<std::string, std::int64_t> counts() const;
    // "org.example.App" of "application://org.example.App.desktop"; none for any other URI.
    static std::optional<std::string> desktopId(const QString& appURI);

  private:
    struct Entry {
        std::string sender;
        std::optional<std::int64_t> count;
        bool visible = false;
    };
    std::map<std::string, Entry> entries_;
};

// Listens on a session bus for the launcher entry updates of every application
// ("com.canonical.Unity.LauncherEntry", signal "Update") and drops a sender's entries when it leaves
// the bus. Without a connected bus there are no counts. Lives on the main thread; `counts` may be
// read from any thread.
class DBusLauncherEntries final : public QObject, public ApplicationBadges {
    Q_OBJECT

  public:
    static constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

    explicit DBusLauncherEntries(QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);
    ~DBusLauncherEntries() override;

    bool isListening() const { return listening_; }
    std::map<std::string, std::int64_t> counts() const override;

  private slots:
    void entryUpdated(const QDBusMessage& message);

  private:
    void senderLeft(const QString& sender);

    QDBusConnection connection_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool listening_ = false;
    mutable std::mutex lock_;
    LauncherEntryTable table_;
    std::set<std::string> watched_;
};

}  // namespace wharfside::platform
