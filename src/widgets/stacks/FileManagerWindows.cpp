/*
 * Opens folders in the desktop's file manager, first over the session's D-Bus interface and, when
 * the bus is not connected or the call fails, by launching the manager's desktop entry.
 * `showFolder` picks the way, and `startAt` wraps `start` for the fallback, logging a failure or
 * emitting the signal. On either way `folderShown` is emitted before the caller's callback runs,
 * and the callback never runs inside `showFolder` itself.
 */
#include "widgets/stacks/FileManagerWindows.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "model/FolderOpenerPreference.h"
#include "platform/Applications.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

// The single slot behind `shared` and `setShared`, returned by reference so that the setter can
// assign through it. It starts null, and nothing here deletes the instance it points to.
FileManagerWindows*& sharedFileManagerWindows() {
    static FileManagerWindows* windows = nullptr;
    return windows;
}

const platform::Log& fileManagerLog() {
    static const platform::Log log{"FileManagerWindows"};
    return log;
}

std::optional<platform::DesktopEntry> desktopFileManager() {
    const auto file = FolderOpenerPreference::finder().resolvedApplicationURL(
        *platform::DesktopEntriesCatalogue::shared().entries());
    if (!file) return std::nullopt;
    return platform::readDesktopEntryFile(*file);
}

}  // namespace

// An empty `findFileManager` is replaced here because calling an empty std::function throws, and
// `fileManager` calls it without a check.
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

// A returned string means failure and no value means success. The finder is asked on each call, so
// its current answer is used, and an exception from the launch becomes text instead of reaching
// the caller.
std::optional<std::string> FileManagerWindows::start(const std::vector<std::string>& targets) {
    const auto entry = fileManager();
    if (!entry || !applications_) return std::string("No application on this computer opens folders");
    try {
        applications_->launchFile(entry->file, targets);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

bool FileManagerWindows::startAt(const std::filesystem::path& folder) {
    if (const auto failure = start({folder.string()})) {
        fileManagerLog().info("The file manager did not open '" + folder.string() + "': " + *failure);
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
        const bool shown = startAt(folder);
        // The launch has already happened; only the report waits for the event loop, so callers
        // see the same order as with the bus. With `this` as context, the report is dropped if the
        // object is destroyed first.
        QTimer::singleShot(0, this, [finish, shown] { finish(shown); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowFolders");
    call << QStringList{QString::fromStdString(platform::fileURLText(folder))} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeout_), this);
    // The folder and callback are captured by value because they outlive this call. The watcher is
    // a child of this object, so destroying the object ends the wait without running `done`.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder, finish](QDBusPendingCallWatcher* finished) {
                // Deleted later, since the watcher is still emitting its signal here.
                finished->deleteLater();
                if (!finished->isError()) {
                    emit folderShown(QString::fromStdString(folder.string()), true);
                    finish(true);
                    return;
                }
                // A timeout is an error too, so a file manager that does not answer within
                // `timeout_` leads to the launch.
                finish(startAt(folder));
            });
}

}  // namespace wharfside
