/*
 * Covers how the host's tools are presented through a small fixed set of router tools, and how
 * tool results and errors are shaped. Descriptors built by a helper go into the static functions
 * of MCPToolRouter, and the listing, group or summary that comes back is compared by names or by
 * JSON text. Nothing here opens a socket or starts a bridge.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge/MCPToolRouter.h"
#include "platform/DecodeError.h"
#include "platform/JsonText.h"

namespace wharfside::bridge {
namespace {

MCPToolDescriptor tool(const std::string& name, bool readOnly = true) {
    return {name, "d", JSONValue::object({}), readOnly, false, false};
}

std::vector<std::string> names(const std::vector<MCPToolDescriptor>& descriptors) {
    std::vector<std::string> result;
    for (const auto& d : descriptors) result.push_back(d.name);
    return result;
}

// The order matters: listings are compared with it element by element, and the tests below pick
// entries of routerDescriptors by index.
const std::vector<std::string> kRouters = {"wharfside_list_tool_groups", "wharfside_discover_tools",
                                           "wharfside_read_tool", "wharfside_change_tool"};

TEST(BridgeRouter, ListingShowsTheStatusToolsThenTheFourRouters) {
    EXPECT_EQ(names(MCPToolRouter::listed({})), kRouters);
    // wharfside_list_docks is absent because an ordinary tool is not listed itself. The status
    // tool passed in twice appears twice: the listing does not remove duplicates.
    auto expected = std::vector<std::string>{"wharfside_get_confirmation_status", "wharfside_get_status",
                                             "wharfside_get_status"};
    expected.insert(expected.end(), kRouters.begin(), kRouters.end());
    EXPECT_EQ(
        names(MCPToolRouter::listed({tool("wharfside_list_docks"), tool("wharfside_get_confirmation_status"),
                                     tool("wharfside_get_status"), tool("wharfside_get_status")})),
        expected);
}

TEST(BridgeRouter, RouterSchemasAreClosedObjects) {
    const auto& routers = MCPToolRouter::routerDescriptors();
    ASSERT_EQ(routers.size(), 4u);
    EXPECT_EQ(
        routers[1].inputSchema.text(),
        R"({"additionalProperties":false,"properties":{"group":{"enum":["docks","items","runtime","library","other"],"type":"string"}},"required":["group"],"type":"object"})");
    EXPECT_EQ(routers[0].inputSchema.text(),
              R"({"additionalProperties":false,"properties":{},"required":[],"type":"object"})");
    // Writing sorts object keys but leaves arrays alone, so name still precedes arguments in
    // required.
    EXPECT_EQ(
        routers[3].inputSchema.text(),
        R"({"additionalProperties":false,"properties":{"arguments":{"type":"object"},"name":{"type":"string"}},"required":["name","arguments"],"type":"object"})");
    const Json change = routers[3].toJson();
    EXPECT_EQ(change["readOnlyHint"], false);
    EXPECT_EQ(change["destructiveHint"], true);
    EXPECT_EQ(change["idempotentHint"], false);
}

TEST(BridgeRouter, GroupsAreMatchedWholeAndCaseSensitively) {
    // The group does not follow from a word in the name: wharfside_export_dock belongs to library,
    // not docks. A capital letter, an empty name or a router's own name leads to other.
    const std::pair<const char*, const char*> cases[] = {
        {"wharfside_list_docks", "docks"},    {"wharfside_get_confirmation_status", "runtime"},
        {"wharfside_export_dock", "library"}, {"wharfside_add_item", "items"},
        {"Wharfside_list_docks", "other"},    {"", "other"},
        {"wharfside_read_tool", "other"},
    };
    for (const auto& [name, group] : cases) EXPECT_EQ(MCPToolRouter::group(name), group) << name;
    EXPECT_TRUE(MCPToolRouter::tools("Docks", {tool("wharfside_list_docks")}).empty());
    // The tool x falls into other and is left out; the duplicate stays.
    EXPECT_EQ(names(MCPToolRouter::tools(
                  "docks", {tool("wharfside_list_docks"), tool("x"), tool("wharfside_list_docks")})),
              (std::vector<std::string>{"wharfside_list_docks", "wharfside_list_docks"}));
}

TEST(BridgeRouter, SummariesCountOnlyGroupsThatHoldTools) {
    EXPECT_EQ(MCPToolRouter::groupSummaries({}).text(), R"({"groups":[]})");
    EXPECT_EQ(
        MCPToolRouter::groupSummaries({tool("a"), tool("b")}).text(),
        R"({"groups":[{"count":2,"description":"New host tools not yet assigned to a group","name":"other"}]})");
    // The tool that falls into other is passed first, yet docks comes out first and other last, so
    // groups do not follow the order of the tools.
    const auto summaries =
        MCPToolRouter::groupSummaries({tool("x"), tool("wharfside_list_icons"), tool("wharfside_get_dock")});
    const auto* groups = (*summaries.objectValue()).at("groups").arrayValue();
    ASSERT_EQ(groups->size(), 3u);
    EXPECT_EQ(*(*(*groups)[0]["name"]).stringValue(), "docks");
    EXPECT_EQ(*(*(*groups)[2]["name"]).stringValue(), "other");
}

TEST(BridgeRouter, DescriptorsNeedAllSixKeys) {
    const MCPToolDescriptor descriptor = MCPToolRouter::routerDescriptors()[2];
    Json form = descriptor.toJson();
    EXPECT_EQ(MCPToolDescriptor::fromJson(form), descriptor);
    form["extra"] = 1;
    EXPECT_EQ(MCPToolDescriptor::fromJson(form), descriptor);
    // The copy still holds the extra key, which was just shown to be harmless, so the missing hint
    // alone causes the failure.
    Json missing = form;
    missing.erase("idempotentHint");
    EXPECT_THROW(MCPToolDescriptor::fromJson(missing), DecodeError);
    Json wrongKind = form;
    // A number does not pass for a boolean, not even 1.
    wrongKind["readOnlyHint"] = 1;
    EXPECT_THROW(MCPToolDescriptor::fromJson(wrongKind), DecodeError);
}

TEST(BridgeToolOutput, ShapesResultsAndErrors) {
    // An object is passed through as it is, while null and an array are wrapped under result, so
    // the output is an object in each of these cases.
    EXPECT_EQ(MCPToolOutput::structured(JSONValue::null()).text(), R"({"result":null})");
    EXPECT_EQ(MCPToolOutput::structured(JSONValue::object({})).text(), "{}");
    EXPECT_EQ(MCPToolOutput::structured(JSONValue::parse("[1]")).text(), R"({"result":[1]})");

    struct Case {
        std::optional<JSONValue> details;
        const char* expected;
    };
    // A text under hostCode in the details replaces the code, which lets through codes that
    // MCPErrorCode does not hold, such as capacity_exceeded. A number there, or details that are
    // not an object, leave not_found in place. The details themselves are written unchanged, and
    // as null when there are none.
    const Case cases[] = {
        {std::nullopt, R"({"code":"not_found","details":null,"message":"m"})"},
        {JSONValue::parse(R"({"hostCode":"capacity_exceeded"})"),
         R"({"code":"capacity_exceeded","details":{"hostCode":"capacity_exceeded"},"message":"m"})"},
        {JSONValue::parse(R"({"hostCode":7})"),
         R"({"code":"not_found","details":{"hostCode":7},"message":"m"})"},
        {JSONValue::parse(R"(["hostCode"])"), R"({"code":"not_found","details":["hostCode"],"message":"m"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPToolOutput::error(MCPErrorCode::notFound, "m", c.details).text(), c.expected);
}

}  // namespace
}  // namespace wharfside::bridge
