#pragma once

#include <string>

#include "platform/JsonFwd.h"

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
    static WidgetMetadata decode(JsonView v, const CodingPath& path);
    static Json encode(const WidgetMetadata& m);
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
