// libsecret's GLib headers name a structure member "signals", which Qt defines as a keyword.
#undef signals
#include "platform/linux/SecretService.h"

#include <libsecret/secret.h>

#include <memory>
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

Schema makeSchema(const std::string& name, const std::vector<std::string>& attributes) {
    GHashTable* types = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& attribute : attributes)
        g_hash_table_insert(types, const_cast<char*>(attribute.c_str()),
                            GINT_TO_POINTER(SECRET_SCHEMA_ATTRIBUTE_STRING));
    // The schema copies the names; the table only lends them.
    Schema schema(secret_schema_newv(name.c_str(), SECRET_SCHEMA_NONE, types));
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
    const int code = error ? error->code : -1;
    const std::string message =
        std::string(what) + (error && error->message ? ": " + std::string(error->message) : "");
    if (error) g_error_free(error);
    throw SecretServiceError(code, message);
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

// Every item of the schema that matches, by default unlocked and with its secret loaded. The list
// owns a reference to each item.
GList* searchItems(const SecretSchema* schema, const std::map<std::string, std::string>& attributes,
                   SecretService::Search mode = SecretService::Search::unlockAndLoad) {
    const Table table = makeTable(attributes);
    GError* error = nullptr;
    const auto flags = mode == SecretService::Search::unlockAndLoad
                           ? SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS
                           : SECRET_SEARCH_ALL;
    GList* items = secret_service_search_sync(nullptr, schema, table.get(),
                                              static_cast<SecretSearchFlags>(flags), nullptr, &error);
    if (error) fail(error, "Secret Service search failed");
    return items;
}

}  // namespace

SecretService::SecretService(std::string schemaName, std::vector<std::string> attributes)
    : schemaName_(std::move(schemaName)), attributes_(std::move(attributes)) {}

std::vector<SecretService::Item> SecretService::search(const std::map<std::string, std::string>& attributes,
                                                       Search mode) const {
    const Schema schema = makeSchema(schemaName_, attributes_);
    GList* items = searchItems(schema.get(), attributes, mode);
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
    const Schema schema = makeSchema(schemaName_, attributes_);
    const Table table = makeTable(attributes);
    const Value value = makeValue(secret);
    GError* error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(
        schema.get(), table.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &error);
    if (error || !stored) fail(error, "Secret Service store failed");
}

std::size_t SecretService::replaceSecrets(const std::map<std::string, std::string>& attributes,
                                          const std::string& secret) const {
    const Schema schema = makeSchema(schemaName_, attributes_);
    const Value value = makeValue(secret);
    // Unlocked, so that their secrets can be set.
    GList* items = searchItems(schema.get(), attributes);
    std::size_t changed = 0;
    GError* error = nullptr;
    for (GList* entry = items; entry && !error; entry = entry->next)
        if (secret_item_set_secret_sync(static_cast<SecretItem*>(entry->data), value.get(), nullptr, &error))
            ++changed;
    g_list_free_full(items, g_object_unref);
    if (error) fail(error, "Secret Service update failed");
    return changed;
}

bool SecretService::clear(const std::map<std::string, std::string>& attributes) const {
    const Schema schema = makeSchema(schemaName_, attributes_);
    const Table table = makeTable(attributes);
    GError* error = nullptr;
    const gboolean removed = secret_password_clearv_sync(schema.get(), table.get(), nullptr, &error);
    if (error) fail(error, "Secret Service delete failed");
    return removed;
}

void SecretService::clearOthers(const std::map<std::string, std::string>& attributes,
                                const std::map<std::string, std::string>& keep) const {
    const Schema schema = makeSchema(schemaName_, attributes_);
    GList* items = searchItems(schema.get(), attributes);
    GError* error = nullptr;
    for (GList* entry = items; entry && !error; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        const auto itemAttributes = attributesOf(item);
        bool same = true;
        for (const auto& [name, value] : keep) {
            const auto found = itemAttributes.find(name);
            same = same && found != itemAttributes.end() && found->second == value;
        }
        if (!same) secret_item_delete_sync(item, nullptr, &error);
    }
    g_list_free_full(items, g_object_unref);
    if (error) fail(error, "Secret Service delete failed");
}

}  // namespace wharfside::platform
