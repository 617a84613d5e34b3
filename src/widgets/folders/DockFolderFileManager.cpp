/*
 * Sends the items as file URIs in one asynchronous D-Bus call and hands the outcome to the
 * callback: nothing on success, the error's text otherwise.
 */
#include "widgets/folders/DockFolderFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QUrl>

#include "platform/FileURLs.h"

namespace wharfside {

void DockFolderFileManager::showItemProperties(const std::vector<std::filesystem::path>& items,
                                               QObject* context,
                                               std::function<void(std::optional<std::string>)> done) const {
    if (!bus_.isConnected()) {
        // Here the callback runs before this method returns, while on the other path it runs later
        // from the event loop; callers must cope with both.
        done(std::string("There is no session bus to reach the file manager."));
        return;
    }
    QStringList uris;
    for (const auto& item : items) uris << QString::fromStdString(platform::fileURLText(item));
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItemProperties");
    call << uris << QString();
    // The context is the watcher's parent as well as the connection's receiver, so its destruction
    // removes both and the callback is dropped.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeout_), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // The watcher is still emitting its signal here, so it may only be
                         // deleted later.
                         finished->deleteLater();
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError())
                             done(reply.error().message().toStdString());
                         else
                             done(std::nullopt);
                     });
}

}  // namespace wharfside
