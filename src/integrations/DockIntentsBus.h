#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "DockIntents.h"
#include "platform/ReleasedAtForcedEnd.h"

namespace wharfside {

struct DockContext;

// Two texts as one D-Bus structure "(ss)": a dock as (id, name), a focus filter's description as
// (title, subtitle).
struct DBusTextPair {
    QString first;
    QString second;
};
using DBusTextPairList = QList<DBusTextPair>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusTextPair& pair);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTextPair& pair);

// Where the running program offers its intents on the session bus.
struct DockIntentsBus {
    static constexpr const char* kService = "com.corvane.wharfSide";
    static constexpr const char* kPath = "/com/corvane/wharfSide";
    static constexpr const char* kInterface = "com.corvane.wharfSide.Intents";
    static constexpr const char* kDockNotFoundError = "com.corvane.wharfSide.Intents.Error.DockNotFound";
    static constexpr const char* kNotRunningError = "com.corvane.wharfSide.Intents.Error.NotRunning";
    // The pair and list types known to Qt's D-Bus layer; safe to call more than once.
    static void registerTypes();
};

// The intents on the bus: every method runs on the main thread of the running program. A caller
// passes a dock as (id, name); the name is only used in the answer and the log.
class DockIntentsService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.corvane.wharfSide.Intents")

  public:
    explicit DockIntentsService(DockContext& context, QObject* parent = nullptr);
    // Gives the bus name back, so scripts learn at once that no copy runs.
    ~DockIntentsService() override;
    // Claims the service name and the object on the connection; false (logged) when the bus is
    // missing or another copy holds the name.
    bool registerOn(QDBusConnection connection);

  public slots:
    QString ShowDock(const wharfside::DBusTextPair& dock);
    QString HideDock(const wharfside::DBusTextPair& dock);
    QString ToggleDock(const wharfside::DBusTextPair& dock);
    QStringList ListDocks();
    wharfside::DBusTextPairList SuggestedDocks();
    wharfside::DBusTextPairList Docks(const QStringList& identifiers);
    // Answers the docks it skipped, which no longer exist.
    wharfside::DBusTextPairList ApplyFocusFilter(const wharfside::DBusTextPairList& show,
                                                 const wharfside::DBusTextPairList& hide);
    wharfside::DBusTextPair DescribeFocusFilter(const wharfside::DBusTextPairList& show,
                                                const wharfside::DBusTextPairList& hide);

  private:
    template <class Intent>
    QString performSingle(const DBusTextPair& dock);

    DockContext& context_;
    std::optional<QDBusConnection> connection_;
    platform::ReleasedAtForcedEnd heldName_;
};

}  // namespace wharfside

Q_DECLARE_METATYPE(wharfside::DBusTextPair)
Q_DECLARE_METATYPE(wharfside::DBusTextPairList)
