// GLib's headers name a structure member "signals", which Qt defines as a keyword.
#undef signals
#include "platform/linux/GSettingsReader.h"

#include <gio/gio.h>

#include <memory>

namespace wharfside::platform::GSettingsReader {

namespace {

struct SchemaDeleter {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaDeleter>;

// An installed schema with the key; none without one.
Schema installed(const std::string& id, const std::string& key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    Schema schema(g_settings_schema_source_lookup(source, id.c_str(), TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), key.c_str())) return nullptr;
    return schema;
}

}  // namespace

std::optional<std::string> schemaPath(const std::string& schema, const std::string& key) {
    const Schema found = installed(schema, key);
    const gchar* path = found ? g_settings_schema_get_path(found.get()) : nullptr;
    if (!path) return std::nullopt;
    return std::string(path);
}

std::optional<std::vector<std::string>> stringList(const std::string& schema, const std::string& key) {
    const Schema found = installed(schema, key);
    if (!found || !g_settings_schema_get_path(found.get())) return std::nullopt;
    // The settings object tells of changes through the thread's default context: given one of its
    // own, never run, no callback of it reaches another thread's loop.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GSettings* settings = g_settings_new_full(found.get(), nullptr, nullptr);
    GVariant* value = g_settings_get_value(settings, key.c_str());
    std::optional<std::vector<std::string>> result;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** texts = g_variant_get_strv(value, &count);
        result.emplace(texts, texts + count);
        g_free(texts);
    }
    if (value) g_variant_unref(value);
    g_object_unref(settings);
    g_main_context_pop_thread_default(context);
    while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
    g_main_context_unref(context);
    return result;
}

}  // namespace wharfside::platform::GSettingsReader

// Files compiled after this one in the same batch use Qt's keyword again.
#define signals Q_SIGNALS
