#include "platform/linux/SecretService.h"

// libsecret's GLib headers name a structure member "signals", which Qt defines as a keyword: the
// keyword is back for the files compiled after this one in the same batch.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace wharfside::platform {

namespace {

struct SchemaDeleter {
    void operator()(SecretSchema* schema) const { secret_schema_unref(schema); }
};
struct TableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Schema = std::unique_ptr<SecretSchema, SchemaDeleter>;
using Table = std::unique_ptr<GHashTable, TableDeleter>;

Schema makeSchema(const std::string& name, const std::vector<std::string>& attributes, bool matchName) {
    GHashTable* types = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& attribute : attributes)
        g_hash_table_insert(types, const_cast<char*>(attribute.c_str()),
                            GINT_TO_POINTER(SECRET_SCHEMA_ATTRIBUTE_STRING));
    // The schema copies the names; the table only lends them.
    Schema schema(secret_schema_newv(name.c_str(),
                                     matchName ? SECRET_SCHEMA_NONE : SECRET_SCHEMA_DONT_MATCH_NAME, types));
    g_hash_table_unref(types);
    return schema;
}

// The table borrows the map's texts, so the map must outlive it.
Table makeTable(const std::map<std::string, std::string>& attributes) {
    Table table(g_hash_table_new(g_str_hash, g_str_equal));
    for (const auto& [name, value] : attributes)
        g_hash_table_insert(table.get(), const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    return table;
}

[[noreturn]] void fail(GError* error, const char* what) {
    using Kind = SecretServiceError::Kind;
    const int code = error ? error->code : -1;
    Kind kind = Kind::failed;
    if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) kind = Kind::locked;
    // Given up by its deadline, or the bus's own limit on an answer (a keyring that never started).
    if (error && (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                  g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_FAILED)))
        kind = Kind::unavailable;
    const std::string message = std::string(what) +
                                (kind == Kind::unavailable ? ": the keyring did not answer in time" : "") +
                                (error && error->message ? ": " + std::string(error->message) : "");
    if (error) g_error_free(error);
    throw SecretServiceError(code, message, kind);
}

// Cancels the calls given its cancellable once `milliseconds` have passed, from a thread of its
// own: a keyring that never answers ends the call then, not after the bus's 25 s.
class Deadline {
  public:
    explicit Deadline(int milliseconds) : cancellable_(g_cancellable_new()) {
        watch_ = std::thread([this, milliseconds] {
            std::unique_lock guard(lock_);
            if (!ended_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return done_; }))
                g_cancellable_cancel(cancellable_);
        });
    }
    ~Deadline() {
        {
            const std::lock_guard guard(lock_);
            done_ = true;
        }
        ended_.notify_one();
        watch_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

  private:
    GCancellable* cancellable_;
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

[[noreturn]] void failLocked(const char* what) {
    throw SecretServiceError(SECRET_ERROR_IS_LOCKED, what, true);
}

struct ObjectDeleter {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
using Service = std::unique_ptr<::SecretService, ObjectDeleter>;
using Collection = std::unique_ptr<SecretCollection, ObjectDeleter>;

constexpr const char* kRefusal = "The keyring asked to prompt the user, which this caller does not allow";

// Withdraws a question the keyring prepared, so that it neither shows nor waits for an answer.
void dismiss(SecretPrompt* prompt) {
    GVariant* reply =
        g_dbus_proxy_call_sync(G_DBUS_PROXY(prompt), "Dismiss", nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                               SecretService::kOpenLimitMilliseconds, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
}

GVariant* refusePrompt(::SecretService*, SecretPrompt* prompt, GCancellable*, const GVariantType*,
                       GError** error) {
    dismiss(prompt);
    g_set_error_literal(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED, kRefusal);
    return nullptr;
}

void refusePromptLater(::SecretService* service, SecretPrompt* prompt, const GVariantType*, GCancellable*,
                       GAsyncReadyCallback callback, gpointer data) {
    dismiss(prompt);
    GTask* task = g_task_new(service, nullptr, callback, data);
    g_task_return_new_error(task, SECRET_ERROR, SECRET_ERROR_IS_LOCKED, "%s", kRefusal);
    g_object_unref(task);
}

GVariant* finishRefusedPrompt(::SecretService*, GAsyncResult* result, GError** error) {
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

// libsecret's service with its prompts answered by a refusal: every question the keyring would put
// to the user (an unlock, a new collection) goes through these, whichever call led to it.
GType nonAskingServiceType() {
    static const GType type = g_type_register_static_simple(
        SECRET_TYPE_SERVICE, "WharfsideNonAskingSecretService", sizeof(SecretServiceClass),
        [](gpointer type, gpointer) {
            auto* service = static_cast<SecretServiceClass*>(type);
            service->prompt_sync = refusePrompt;
            service->prompt_async = refusePromptLater;
            service->prompt_finish = finishRefusedPrompt;
        },
        sizeof(::SecretService), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// The service to call, opened within the open limit: libsecret's shared one, or a connection of
// our own that never asks the user.
Service openService(const SecretServiceOptions& options) {
    const Deadline deadline(SecretService::kOpenLimitMilliseconds);
    GError* error = nullptr;
    Service service(options.mayAskUser
                        ? secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error)
                        : secret_service_open_sync(nonAskingServiceType(), nullptr,
                                                   SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(),
                                                   &error));
    if (error || !service) fail(error, "Secret Service is not available");
    return service;
}

// How long a call may take once the service is open: a call that may put a question to the user
// waits for the answer.
int answerLimit(const SecretServiceOptions& options, bool mayUnlock) {
    return options.mayAskUser && mayUnlock ? SecretService::kPromptLimitMilliseconds
                                           : SecretService::kAnswerLimitMilliseconds;
}

std::map<std::string, std::string> attributesOf(SecretItem* item) {
    std::map<std::string, std::string> attributes;
    GHashTable* table = secret_item_get_attributes(item);
    if (!table) return attributes;
    GHashTableIter iterator;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iterator, table);
    while (g_hash_table_iter_next(&iterator, &key, &value))
        attributes.emplace(static_cast<const char*>(key), static_cast<const char*>(value));
    g_hash_table_unref(table);
    return attributes;
}

std::optional<std::string> secretOf(SecretItem* item) {
    SecretValue* value = secret_item_get_secret(item);
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::optional<std::string> secret = bytes ? std::string(bytes, length) : std::string();
    secret_value_unref(value);
    return secret;
}

struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueDeleter>;

Value makeValue(const std::string& secret) {
    return Value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
}

// Every item of the schema that matches, with the secrets the mode asks for. The list owns a
// reference to each item. Locked items are unlocked only by `unlockAndLoad` where the user may be
// asked; otherwise they are left locked and without their secret.
GList* searchItems(::SecretService* service, const SecretServiceOptions& options, const SecretSchema* schema,
                   const std::map<std::string, std::string>& attributes, SecretService::Search mode,
                   GCancellable* cancellable) {
    const Table table = makeTable(attributes);
    GError* error = nullptr;
    int flags = SECRET_SEARCH_ALL;
    if (mode != SecretService::Search::lookOnly) flags |= SECRET_SEARCH_LOAD_SECRETS;
    if (mode == SecretService::Search::unlockAndLoad && options.mayAskUser) flags |= SECRET_SEARCH_UNLOCK;
    GList* items = secret_service_search_sync(service, schema, table.get(),
                                              static_cast<SecretSearchFlags>(flags), cancellable, &error);
    if (error) fail(error, "Secret Service search failed");
    return items;
}

// A locked item among these, when the user may not be asked to unlock it, fails the whole call before
// anything changed.
void refuseLocked(GList* items, const SecretServiceOptions& options) {
    if (options.mayAskUser) return;
    for (GList* entry = items; entry; entry = entry->next)
        if (secret_item_get_locked(static_cast<SecretItem*>(entry->data))) {
            g_list_free_full(items, g_object_unref);
            failLocked("The keyring item is locked");
        }
}

}  // namespace

SecretService::SecretService(std::string schemaName, std::vector<std::string> attributes,
                             SecretServiceOptions options)
    : schemaName_(std::move(schemaName)), attributes_(std::move(attributes)), options_(options) {}

std::vector<SecretService::Item> SecretService::search(const std::map<std::string, std::string>& attributes,
                                                       Search mode) const {
    const Service service = openService(options_);
    const Schema schema = makeSchema(schemaName_, attributes_, options_.matchSchemaName);
    const Deadline deadline(answerLimit(options_, mode == Search::unlockAndLoad));
    GList* items =
        searchItems(service.get(), options_, schema.get(), attributes, mode, deadline.cancellable());
    std::vector<Item> found;
    for (GList* entry = items; entry; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        found.push_back({attributesOf(item), secretOf(item), secret_item_get_locked(item) != FALSE});
    }
    g_list_free_full(items, g_object_unref);
    return found;
}

void SecretService::store(const std::map<std::string, std::string>& attributes, const std::string& label,
                          const std::string& secret) const {
    const Service service = openService(options_);
    const Schema schema = makeSchema(schemaName_, attributes_, options_.matchSchemaName);
    const Table table = makeTable(attributes);
    const Value value = makeValue(secret);
    // A locked default collection is unlocked, or a missing one made, where the user may be asked.
    const Deadline deadline(answerLimit(options_, true));
    GError* error = nullptr;
    if (options_.mayAskUser) {
        const gboolean stored =
            secret_service_store_sync(service.get(), schema.get(), table.get(), SECRET_COLLECTION_DEFAULT,
                                      label.c_str(), value.get(), deadline.cancellable(), &error);
        if (error || !stored) fail(error, "Secret Service store failed");
        return;
    }
    const Collection collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.cancellable(), &error));
    if (error) fail(error, "Secret Service store failed");
    if (!collection)
        throw SecretServiceError(SECRET_ERROR_NO_SUCH_OBJECT, "The keyring has no default collection");
    if (secret_collection_get_locked(collection.get())) failLocked("The keyring is locked");
    SecretItem* item =
        secret_item_create_sync(collection.get(), schema.get(), table.get(), label.c_str(), value.get(),
                                SECRET_ITEM_CREATE_REPLACE, deadline.cancellable(), &error);
    if (error || !item) fail(error, "Secret Service store failed");
    g_object_unref(item);
}

std::size_t SecretService::replaceSecrets(const std::map<std::string, std::string>& attributes,
                                          const std::string& secret) const {
    const Service service = openService(options_);
    const Schema schema = makeSchema(schemaName_, attributes_, options_.matchSchemaName);
    const Value value = makeValue(secret);
    const Deadline deadline(answerLimit(options_, true));
    // Unlocked, so that their secrets can be set.
    GList* items = searchItems(service.get(), options_, schema.get(), attributes, Search::unlockAndLoad,
                               deadline.cancellable());
    refuseLocked(items, options_);
    std::size_t changed = 0;
    GError* error = nullptr;
    for (GList* entry = items; entry && !error; entry = entry->next)
        if (secret_item_set_secret_sync(static_cast<SecretItem*>(entry->data), value.get(),
                                        deadline.cancellable(), &error))
            ++changed;
    g_list_free_full(items, g_object_unref);
    if (error) fail(error, "Secret Service update failed");
    return changed;
}

bool SecretService::clear(const std::map<std::string, std::string>& attributes) const {
    const Service service = openService(options_);
    const Schema schema = makeSchema(schemaName_, attributes_, options_.matchSchemaName);
    const Deadline deadline(answerLimit(options_, true));
    GError* error = nullptr;
    if (options_.mayAskUser) {
        const Table table = makeTable(attributes);
        const gboolean removed = secret_service_clear_sync(service.get(), schema.get(), table.get(),
                                                           deadline.cancellable(), &error);
        if (error) fail(error, "Secret Service delete failed");
        return removed;
    }
    GList* items = searchItems(service.get(), options_, schema.get(), attributes, Search::lookOnly,
                               deadline.cancellable());
    refuseLocked(items, options_);
    const bool found = items != nullptr;
    for (GList* entry = items; entry && !error; entry = entry->next)
        secret_item_delete_sync(static_cast<SecretItem*>(entry->data), deadline.cancellable(), &error);
    g_list_free_full(items, g_object_unref);
    if (error) fail(error, "Secret Service delete failed");
    return found;
}

void SecretService::clearOthers(const std::map<std::string, std::string>& attributes,
                                const std::map<std::string, std::string>& keep) const {
    const Service service = openService(options_);
    const Schema schema = makeSchema(schemaName_, attributes_, options_.matchSchemaName);
    const Deadline deadline(answerLimit(options_, true));
    GList* items = searchItems(service.get(), options_, schema.get(), attributes, Search::unlockAndLoad,
                               deadline.cancellable());
    GError* error = nullptr;
    for (GList* entry = items; entry && !error; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        const auto itemAttributes = attributesOf(item);
        bool same = true;
        for (const auto& [name, value] : keep) {
            const auto found = itemAttributes.find(name);
            same = same && found != itemAttributes.end() && found->second == value;
        }
        if (!same) secret_item_delete_sync(item, deadline.cancellable(), &error);
    }
    g_list_free_full(items, g_object_unref);
    if (error) fail(error, "Secret Service delete failed");
}

}  // namespace wharfside::platform

// Files compiled after this one in the same batch use Qt's keyword again.
#define signals Q_SIGNALS
