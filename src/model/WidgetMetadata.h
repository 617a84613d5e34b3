#pragma once

#include <string>

#include "platform/JsonCoding.h"

namespace wharfside {

// Describes a widget type. `identifier` is "com.wharfside.widget." followed by the type's name.
struct WidgetMetadata {
    std::string identifier;
    std::string displayName;
    std::string description;
    std::string iconName;
    std::string category;
    std::string version;

    friend bool operator==(const WidgetMetadata&, const WidgetMetadata&) = default;
};

template <>
struct Coder<WidgetMetadata> {
    static WidgetMetadata decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<std::string>("identifier"),  r.required<std::string>("displayName"),
                r.required<std::string>("description"), r.required<std::string>("iconName"),
                r.required<std::string>("category"),    r.required<std::string>("version")};
    }
    static Json encode(const WidgetMetadata& m) {
        return JsonObject()
            .set("identifier", m.identifier)
            .set("displayName", m.displayName)
            .set("description", m.description)
            .set("iconName", m.iconName)
            .set("category", m.category)
            .set("version", m.version);
    }
};

// What the user did to a widget.
struct WidgetAction {
    enum class Kind { custom, tap, longPress, rightClick };
    Kind kind = Kind::tap;
    std::string name;  // for custom actions

    static WidgetAction custom(std::string name) { return {Kind::custom, std::move(name)}; }
    static WidgetAction tap() { return {Kind::tap, {}}; }
    static WidgetAction longPress() { return {Kind::longPress, {}}; }
    static WidgetAction rightClick() { return {Kind::rightClick, {}}; }
};

}  // namespace wharfside
