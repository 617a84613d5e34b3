/*
 * Provides a smallest valid dock document and small tools to alter it and run it through the
 * reader and writer. A test parses a new copy, changes single places by JSON pointer, and hands
 * the result to the reader; it can then encode the model again and look at the keys that came out.
 * The functions share nothing but the constant text, so each test is free to change its own copy.
 */
#pragma once

#include <string>
#include <utility>

#include "model/DockDataV5.h"
#include "platform/Bytes.h"
#include "platform/JsonCoding.h"

// Documents and edits the tests of the stored dock format share.
namespace wharfside::testing::dockdata {

// A document with one dock that holds only what a reader requires, in the exact form the store writes.
inline constexpr const char* kMinimalDocument = R"({
  "docks" : [
    {
      "appearance" : {
        "color" : {
          "type" : "hex",
          "value" : "#1E1E1EFF"
        },
        "iconSize" : 48,
        "itemSpacingPreset" : "default",
        "orientation" : "horizontal"
      },
      "behavior" : {
        "autohide" : {
          "delay" : 0.5,
          "enabled" : false
        },
        "collapse" : {
          "hoverToExpand" : false,
          "isCollapsed" : false,
          "mode" : "none"
        },
        "fullscreen" : {
          "hideOnFullscreen" : true
        },
        "hideOnWindowHover" : false,
        "mode" : {
          "type" : "fixed"
        }
      },
      "elements" : [],
      "id" : "0F5C1B7A-2D3E-4F50-8A61-7B8C9D0E1F2A",
      "metadata" : {
        "createdAt" : "2024-05-01T10:00:00Z",
        "modifiedAt" : "2024-05-01T10:00:00Z",
        "name" : "Main"
      },
      "position" : {
        "attachedToScreen" : true,
        "coordinates" : {
          "x" : 100,
          "y" : 0
        },
        "fullWidthEnabled" : false,
        "isPositionLocked" : false,
        "respectDockSpace" : false,
        "spaceFromEdges" : false
      }
    }
  ],
  "globalSettings" : {
    "animationSpeed" : 1,
    "defaultIconSize" : 45
  },
  "version" : 5
})";

inline Json minimalDocument() {
    return Json::parse(kMinimalDocument);
}

inline Json itemObject(const char* id, const char* name, const char* path, const char* type = "application") {
    return Json{{"id", id},
                {"name", name},
                {"path", path},
                {"type", type},
                {"metadata", {{"addedAt", "2024-05-01T10:00:00Z"}, {"usageCount", 0}}}};
}

inline Json itemElement(const char* id, const char* name, const char* path) {
    return Json{{"type", "item"}, {"data", itemObject(id, name, path)}};
}

// The widget's settings are stored as base64 of JSON text, so a JSON pointer can't reach into
// them; to change one, change the text before it is encoded.
inline Json spacerElement(const char* id) {
    return Json{
        {"type", "widget"},
        {"data",
         {{"id", id},
          {"widgetIdentifier", "com.wharfside.widget.spacer"},
          {"configurationData",
           base64Encode(bytesFromString(R"({"customSize":160,"id":"11111111-2222-4333-8444-555555555555",)"
                                        R"("sizePreset":"Half"})"))}}}};
}

// Missing objects on the way are created, so a mistyped pointer adds a new key instead of failing.
inline void setAt(Json& doc, const std::string& pointer, Json value) {
    doc[Json::json_pointer(pointer)] = std::move(value);
}

// Works on object members only, since the last part of the pointer is erased as a key; a key that
// isn't there is ignored.
inline void eraseAt(Json& doc, const std::string& pointer) {
    const Json::json_pointer p(pointer);
    doc[p.parent_pointer()].erase(p.back());
}

inline DockDataV5 decode(const Json& doc) {
    return decodeDockDataV5(writeJson(doc, {.pretty = true}));
}

// Parses the encoded text again so that tests compare values and not layout.
inline Json written(const DockDataV5& data) {
    return parseJson(encodeDockDataV5(data));
}

// A key that holds null counts as present.
inline bool has(const Json& doc, const std::string& pointer) {
    return doc.contains(Json::json_pointer(pointer));
}

}  // namespace wharfside::testing::dockdata
