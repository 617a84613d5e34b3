/*
 * Reads the order of applications by walking a dock's element tree: trust check, dock element, its
 * list, then the list's children one by one. A step that cannot be read ends the walk with no
 * order; past the trust check it also leaves a console line.
 */
#include "widgets/livedock/LiveDockDockOrder.h"
#include "platform/Log.h"

#include <cstdio>
#include <filesystem>

namespace wharfside {

namespace {

void dockOrderTrace(const char* line) {
    platform::writeConsoleLine(std::string("[LiveDockDataSource] ") + line);
}

}  // namespace

std::optional<std::vector<DockOrderedApplication>> TreeLiveDockOrder::orderedApplications(
    const std::vector<LiveDockRunningApplication>& running) {
    if (!tree_.isTrusted()) return std::nullopt;
    const auto dock = tree_.dockApplication();
    if (!dock) {
        dockOrderTrace("Dock app not found");
        return std::nullopt;
    }
    const auto children = tree_.children(*dock);
    if (!children || children->empty()) {
        dockOrderTrace("Failed to get dock children");
        return std::nullopt;
    }
    // The first child stands in when none has the list role.
    DockElementTree::Element list = children->front();
    for (const auto child : *children)
        if (tree_.role(child) == "AXList") {
            list = child;
            break;
        }
    const auto entries = tree_.children(list);
    if (!entries) {
        dockOrderTrace("Failed to get dock items");
        return std::nullopt;
    }
    std::vector<DockOrderedApplication> ordered;
    for (const auto element : *entries) {
        if (const auto path = tree_.urlPath(element)) {
            const std::string normalized = liveDockNormalizedPath(*path);
            // A path counts only when it names a desktop entry; an element with another path is
            // still tried by its title below.
            if (normalized.ends_with(".desktop")) {
                ordered.push_back({normalized, tree_.bundleIdentifierAt(normalized)});
                continue;
            }
        }
        const auto title = tree_.title(element);
        if (!title || title->empty()) continue;
        for (const auto& application : running) {
            // An application at "/apps/editor.desktop" matches the title "editor" through its file
            // stem, even if its localized name differs.
            const bool named = application.localizedName == *title ||
                               (application.bundlePath &&
                                std::filesystem::path(*application.bundlePath).stem().string() == *title);
            if (!named) continue;
            if (application.bundlePath)
                ordered.push_back({*application.bundlePath, application.bundleIdentifier});
            // The first match by name ends the search, also when it has no path and so adds
            // nothing.
            break;
        }
    }
    // Keeps the interface's promise that a returned list is not empty.
    if (ordered.empty()) return std::nullopt;
    return ordered;
}

}  // namespace wharfside
