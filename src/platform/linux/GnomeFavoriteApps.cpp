/*
 * Presents GNOME's favourite apps as the persistent applications of a desktop dock. `synchronize`
 * reads the ID list, resolves it to installed entries and stores the finished tiles, which `value`
 * then hands out, so `value` gives an empty list until a first `synchronize` has succeeded.
 * `watch` only reports that the key may have changed; it reads nothing itself, and new tiles
 * appear after the next `synchronize`.
 */
#include "platform/linux/GnomeFavoriteApps.h"

#include <QDBusMessage>

#include "platform/DesktopExec.h"
#include "platform/Log.h"
#include "platform/linux/GSettingsReader.h"

namespace wharfside::platform {

namespace {

constexpr const char* kDconfInterface = "ca.desrt.dconf.Writer";
// More favourites than any dash holds are left out.
constexpr std::size_t kMaxFavorites = 512;

const Log& desktopDockLog() {
    static const Log instance("com.wharfSide", "DesktopDock");
    return instance;
}

}  // namespace

std::shared_ptr<GnomeFavoriteApps> GnomeFavoriteApps::find(
    std::vector<std::filesystem::path> applicationFolders, QDBusConnection bus) {
    const auto path = GSettingsReader::schemaPath(kSchema, kKey);
    if (!path) return nullptr;
    // The constructor is private, which `make_shared` can't reach, hence the plain `new`.
    return std::shared_ptr<GnomeFavoriteApps>(
        new GnomeFavoriteApps(*path, std::move(applicationFolders), bus));
}

GnomeFavoriteApps::GnomeFavoriteApps(std::string schemaPath, std::vector<std::filesystem::path> folders,
                                     QDBusConnection bus)
    : schemaPath_(std::move(schemaPath)), folders_(std::move(folders)), bus_(std::move(bus)) {}

bool GnomeFavoriteApps::synchronize() {
    const auto ids = GSettingsReader::stringList(kSchema, kKey);
    // The tiles of the last successful read stay in place when this one fails.
    if (!ids) return false;
    Json apps = Json::array();
    const std::string locale = messagesLocale();
    // The limit counts IDs looked at and not tiles made, so IDs of applications that aren't
    // installed use it up too.
    for (std::size_t i = 0; i < ids->size() && i < kMaxFavorites; ++i)
        if (const auto entry = installedEntry((*ids)[i], folders_))
            apps.push_back(DesktopDockTiles::application(entry->file, entry->id,
                                                         localizedValue(*entry, "Name", locale)));
    // Held only for the swap: settings and desktop files are read before it, so `value` never
    // waits for them.
    const std::lock_guard lock(mutex_);
    apps_ = std::move(apps);
    return true;
}

std::optional<Json> GnomeFavoriteApps::value(const std::string& key) const {
    if (key == kPersistentApps) {
        const std::lock_guard lock(mutex_);
        return apps_;
    }
    // The dash keeps applications only.
    if (key == kPersistentOthers) return Json::array();
    return std::nullopt;
}

// Listening lasts as long as the returned pointer is held. A watch is returned even when the bus
// can't be used; its callback then never comes.
std::shared_ptr<void> GnomeFavoriteApps::watch(std::function<void()> changed) {
    auto watch = std::make_shared<DconfKeyWatch>(bus_, schemaPath_ + kKey, std::move(changed));
    if (!watch->isListening())
        desktopDockLog().notice("GNOME's favorite apps are read again only as the Live Dock refreshes");
    return watch;
}

bool GnomeFavoriteApps::reaches(const std::string& prefix, const std::vector<std::string>& changes,
                                const std::string& keyPath) {
    // A prefix alone stands for itself; a path ending in "/" for every key below it.
    const auto covers = [&keyPath](const std::string& path) {
        // For the key "/org/gnome/shell/favorite-apps", the path "/org/gnome/" covers it, but
        // "/org/gnome" without the slash does not.
        return path == keyPath || (path.ends_with('/') && keyPath.starts_with(path));
    };
    if (changes.empty()) return covers(prefix);
    // Changes are relative to the prefix: "/org/gnome/shell/" with "favorite-apps" gives the key's
    // path, and so does the full path as prefix with one empty change.
    for (const auto& change : changes)
        if (covers(prefix + change)) return true;
    return false;
}

DconfKeyWatch::DconfKeyWatch(QDBusConnection bus, std::string keyPath, std::function<void()> changed)
    : bus_(std::move(bus)), keyPath_(std::move(keyPath)), changed_(std::move(changed)) {
    if (!bus_.isConnected()) return;
    // Empty service and path match any sender and any object, so the interface and signal name
    // alone select the messages.
    listening_ = bus_.connect(QString(), QString(), QString::fromLatin1(kDconfInterface),
                              QStringLiteral("Notify"), this, SLOT(notified(QDBusMessage)));
}

DconfKeyWatch::~DconfKeyWatch() {
    if (listening_)
        bus_.disconnect(QString(), QString(), QString::fromLatin1(kDconfInterface), QStringLiteral("Notify"),
                        this, SLOT(notified(QDBusMessage)));
}

void DconfKeyWatch::notified(const QDBusMessage& message) {
    // "Notify" (s prefix, as changes, s tag); anything else on the interface is not dconf's.
    const auto arguments = message.arguments();
    // Types are checked before converting, as QVariant would turn other types into empty or
    // converted values without an error.
    if (arguments.size() < 2 || arguments[0].metaType() != QMetaType::fromType<QString>() ||
        arguments[1].metaType() != QMetaType::fromType<QStringList>())
        return;
    std::vector<std::string> changes;
    for (const auto& change : arguments[1].toStringList()) changes.push_back(change.toStdString());
    // One call at most per signal, however many of its paths reach the key.
    if (GnomeFavoriteApps::reaches(arguments[0].toString().toStdString(), changes, keyPath_) && changed_)
        changed_();
}

}  // namespace wharfside::platform
