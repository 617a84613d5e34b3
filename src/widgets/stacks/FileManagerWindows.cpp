#include "widgets/stacks/FileManagerWindows.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "model/FolderOpenerPreference.h"
#include "platform/Applications.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

FileManagerWindows*& sharedFileManagerWindows() {
    static FileManagerWindows* windows = nullptr;
    return windows;
}

const platform::Log& fileManagerLog() {
    static const platform::Log log{"FileManagerWindows"};
    return log;
}

std::optional<platform::DesktopEntry> desktopFileManager() {
    const auto file =
        FolderOpenerPreference::finder().resolvedApplicationURL(platform::DesktopEntries::fromEnvironment());
    if (!file) return std::nullopt;
    return platform::readDesktopEntryFile(*file);
}

}  // namespace

FileManagerWindows::FileManagerWindows(QDBusConnection bus, platform::Applications* applications,
                                       FindFileManager findFileManager, int timeoutMilliseconds,
                                       QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      applications_(applications),
      findFileManager_(findFileManager ? std::move(findFileManager) : FindFileManager(desktopFileManager)),
      timeout_(timeoutMilliseconds) {}

FileManagerWindows* FileManagerWindows::shared() {
    return sharedFileManagerWindows();
}

void FileManagerWindows::setShared(FileManagerWindows* windows) {
    sharedFileManagerWindows() = windows;
}

std::optional<platform::DesktopEntry> FileManagerWindows::fileManager() const {
    return findFileManager_();
}

bool FileManagerWindows::launchFileManager(const std::filesystem::path& folder) {
    const auto entry = fileManager();
    if (!entry || !applications_) {
        fileManagerLog().info("No file manager to open '" + folder.string() + "'");
        return false;
    }
    try {
        applications_->launchFile(entry->file, {folder.string()});
    } catch (const std::exception& error) {
        fileManagerLog().error("The file manager '" + entry->id + "' did not open '" + folder.string() +
                               "': " + error.what());
        return false;
    }
    emit folderShown(QString::fromStdString(folder.string()), false);
    return true;
}

void FileManagerWindows::showFolder(const std::filesystem::path& folder, std::function<void(bool)> done) {
    auto finish = [done = std::move(done)](bool shown) {
        if (done) done(shown);
    };
    if (!bus_.isConnected()) {
        const bool shown = launchFileManager(folder);
        QTimer::singleShot(0, this, [finish, shown] { finish(shown); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowFolders");
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(folder.string()))
                            .toString(QUrl::FullyEncoded)}
         << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeout_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder, finish](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (!finished->isError()) {
                    emit folderShown(QString::fromStdString(folder.string()), true);
                    finish(true);
                    return;
                }
                finish(launchFileManager(folder));
            });
}

}  // namespace wharfside
