// Plays an application that puts a count on its launcher entry: connects to the session bus, sends
// "com.canonical.Unity.LauncherEntry.Update" with the URI and {"count": <int64>, "count-visible":
// true}, prints "sent", and stays on the bus until it is ended.
//   launcher_entry_sender application://org.example.App.desktop 5
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    bool isNumber = false;
    const qint64 count = arguments.size() == 3 ? arguments[2].toLongLong(&isNumber) : 0;
    if (!isNumber) {
        std::fprintf(stderr, "usage: launcher_entry_sender <application URI> <count>\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    QDBusMessage update =
        QDBusMessage::createSignal("/org/example/LauncherEntry", "com.canonical.Unity.LauncherEntry", "Update");
    update << arguments[1]
           << QVariantMap{{"count", QVariant::fromValue(QDBusVariant(count))},
                          {"count-visible", QVariant::fromValue(QDBusVariant(true))}};
    if (!bus.send(update)) return 1;
    std::printf("sent\n");
    std::fflush(stdout);
    return application.exec();
}
