#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "widgets/livedock/LiveDockLists.h"

namespace wharfside {

// The order in which the system dock shows its applications on screen. Without one the Full Dock
// list follows the dock's stored preferences.
class LiveDockDockOrder {
  public:
    virtual ~LiveDockDockOrder() = default;
    // None when no order can be read; never an empty list. Called on the fetch's thread with the
    // running applications of that fetch.
    virtual std::optional<std::vector<DockOrderedApplication>> orderedApplications(
        const std::vector<LiveDockRunningApplication>& running) = 0;
};

// This desktop's system dock shares no on-screen order.
class NoLiveDockOrder final : public LiveDockDockOrder {
  public:
    std::optional<std::vector<DockOrderedApplication>> orderedApplications(
        const std::vector<LiveDockRunningApplication>&) override {
        return std::nullopt;
    }
};

// The element tree a dock process offers to assistive technologies. Elements are handles the tree
// gives out; each read is none when it fails or the value is of another kind.
class DockElementTree {
  public:
    using Element = std::uint64_t;
    virtual ~DockElementTree() = default;
    // Whether this program may read other processes' trees (never asks the user).
    virtual bool isTrusted() const = 0;
    // The dock process's own element; none when the dock does not run.
    virtual std::optional<Element> dockApplication() = 0;
    virtual std::optional<std::vector<Element>> children(Element element) = 0;
    virtual std::optional<std::string> role(Element element) = 0;
    // The path of the element's URL when it has a URL.
    virtual std::optional<std::string> urlPath(Element element) = 0;
    virtual std::optional<std::string> title(Element element) = 0;
    // The bundle identifier of the application entry at the path; none when there is none.
    virtual std::optional<std::string> bundleIdentifierAt(const std::string& path) = 0;
};

// The on-screen order read from a dock's element tree: the children of its list element, each an
// application by its URL, else by a running application's name equal to its title.
class TreeLiveDockOrder final : public LiveDockDockOrder {
  public:
    explicit TreeLiveDockOrder(DockElementTree& tree) : tree_(tree) {}
    std::optional<std::vector<DockOrderedApplication>> orderedApplications(
        const std::vector<LiveDockRunningApplication>& running) override;

  private:
    DockElementTree& tree_;
};

}  // namespace wharfside
