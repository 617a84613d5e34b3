/*
 * Carries the intents over D-Bus: incoming text pairs become entities, an intent or query runs
 * against the context, and the result is turned back into Qt types. registerOn must succeed before
 * a caller on the bus can reach the slots, and the destructor undoes it. Failures of the
 * single-dock intents become D-Bus error replies, while the other slots answer with plain values.
 */
#include "DockIntentsBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>

#include "platform/Log.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

const platform::Log& busLog() {
    static const platform::Log log("Intents");
    return log;
}

// Incoming text is taken as it is; the conversion for display is applied on the way out only.
DockEntity entity(const DBusTextPair& pair) {
    return {pair.first.toStdString(), pair.second.toStdString()};
}

// Names travel as the docks show them: a bus string cannot hold a NUL, and a name cut there would
// read as another dock's.
QString busName(const std::string& name) {
    return QString::fromStdString(visibleName(name));
}

DBusTextPair pair(const DockEntity& entity) {
    return {QString::fromStdString(entity.id), busName(entity.name)};
}

std::vector<DockEntity> entities(const DBusTextPairList& pairs) {
    std::vector<DockEntity> result;
    for (const auto& p : pairs) result.push_back(entity(p));
    return result;
}

DBusTextPairList pairs(const std::vector<DockEntity>& entities) {
    DBusTextPairList result;
    for (const auto& e : entities) result.push_back(pair(e));
    return result;
}

// An absent list and an empty one mean the same on the bus: nothing to do.
WharfsideFocusFilter filter(const DBusTextPairList& show, const DBusTextPairList& hide) {
    return {entities(show), entities(hide)};
}

}  // namespace

// Writes both texts inside one structure. The order must stay the same as in the reading operator,
// or id and name would change places.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusTextPair& pair) {
    argument.beginStructure();
    argument << pair.first << pair.second;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTextPair& pair) {
    argument.beginStructure();
    argument >> pair.first >> pair.second;
    argument.endStructure();
    return argument;
}

// Qt must know both types before it can marshal them, so the service and the command-line client
// each call this in their constructor, ahead of any call.
void DockIntentsBus::registerTypes() {
    qDBusRegisterMetaType<DBusTextPair>();
    qDBusRegisterMetaType<DBusTextPairList>();
}

DockIntentsService::DockIntentsService(DockContext& context, QObject* parent)
    : QObject(parent), context_(context) {
    DockIntentsBus::registerTypes();
}

DockIntentsService::~DockIntentsService() {
    // The connection is stored only after registerOn has succeeded. A service that failed to get
    // the name therefore leaves here and does not try to release what it never held.
    if (!connection_) return;
    heldName_.forget();
    connection_->unregisterService(DockIntentsBus::kService);
    connection_->unregisterObject(DockIntentsBus::kPath);
}

bool DockIntentsService::registerOn(QDBusConnection connection) {
    if (!connection.isConnected()) {
        busLog().notice("No session bus: scripts cannot reach the docks");
        return false;
    }
    // The object goes up before the name is claimed, so a caller that sees the name finds the
    // object already there. The destructor goes the other way round and gives up the name first.
    if (!connection.registerObject(DockIntentsBus::kPath, this, QDBusConnection::ExportAllSlots)) {
        busLog().error("Cannot offer the intents at " + std::string(DockIntentsBus::kPath));
        return false;
    }
    if (!connection.registerService(DockIntentsBus::kService)) {
        // Takes back the first step, so that a failed call leaves nothing registered.
        connection.unregisterObject(DockIntentsBus::kPath);
        busLog().error("Cannot take the bus name " + std::string(DockIntentsBus::kService) + ": " +
                       connection.lastError().message().toStdString());
        return false;
    }
    connection_ = connection;
    heldName_ = platform::ReleasedAtForcedEnd::busName("the intents' bus name", connection);
    return true;
}

template <class Intent>
QString DockIntentsService::performSingle(const DBusTextPair& dock) {
    try {
        // The intent is built around the converted dock and run at once. An IntentError is caught
        // here because exceptions must not pass into Qt's call dispatch.
        return QString::fromStdString(Intent{entity(dock)}.perform(context_));
    } catch (const IntentError& error) {
        // An error reply needs a bus message to answer. A direct C++ call has none and gets just
        // the empty string; for a bus call the error reply takes the place of the returned value.
        if (calledFromDBus())
            sendErrorReply(error.kind() == IntentError::Kind::dockNotFound
                               ? DockIntentsBus::kDockNotFoundError
                               : DockIntentsBus::kNotRunningError,
                           QString::fromUtf8(error.what()));
        return {};
    }
}

QString DockIntentsService::ShowDock(const DBusTextPair& dock) {
    return performSingle<ShowDockIntent>(dock);
}

QString DockIntentsService::HideDock(const DBusTextPair& dock) {
    return performSingle<HideDockIntent>(dock);
}

QString DockIntentsService::ToggleDock(const DBusTextPair& dock) {
    return performSingle<ToggleDockIntent>(dock);
}

QStringList DockIntentsService::ListDocks() {
    QStringList names;
    for (const auto& name : ListDocksIntent{}.perform(context_)) names.push_back(busName(name));
    return names;
}

DBusTextPairList DockIntentsService::SuggestedDocks() {
    return pairs(DockQuery::suggestedEntities(context_));
}

DBusTextPairList DockIntentsService::Docks(const QStringList& identifiers) {
    std::vector<std::string> ids;
    for (const auto& id : identifiers) ids.push_back(id.toStdString());
    return pairs(DockQuery::entities(context_, ids));
}

DBusTextPairList DockIntentsService::ApplyFocusFilter(const DBusTextPairList& show,
                                                      const DBusTextPairList& hide) {
    // The filter does not throw for a missing dock or delegate; the docks it skipped are the
    // answer, and an empty list means that none was skipped.
    return pairs(filter(show, hide).perform(context_));
}

DBusTextPair DockIntentsService::DescribeFocusFilter(const DBusTextPairList& show,
                                                     const DBusTextPairList& hide) {
    // Only words the two lists; no dock is looked up or changed.
    const auto description = filter(show, hide).displayRepresentation();
    return {QString::fromStdString(description.title), QString::fromStdString(description.subtitle)};
}

}  // namespace wharfside
