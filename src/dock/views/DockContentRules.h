#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dock/magnification/DockMagnification.h"
#include "model/AnyDockWidget.h"
#include "model/DockItem.h"
#include "model/DockState.h"

namespace wharfside {

// What a dock's root view shows and in which order, derived from its state alone so that it can
// be checked without windows. Main thread.
namespace DockContentRules {

enum class MainContent { notch, emptyPlate, layout };
enum class Slot { dragHandle, collapseButton, elements, flexibleSpace };
// Where a collapsed dock's content sits within its bar.
enum class Alignment { center, leading, trailing, top, bottom };

// A notch dock always shows its notch view, even when empty.
MainContent mainContent(const DockState& state, std::size_t elementCount);

// The handle shows only on a floating dock in the dock layout that is not collapsed and asks for it.
bool shouldShowDragHandle(const DockState& state);
bool shouldShowButtonFirst(const DockState& state);
// `center` is the dock window's centre relative to its screen, (0.5, 0.5) when unknown.
bool shouldShowDragHandleFirst(const DockState& state, Point center);
Alignment collapseAlignment(const DockState& state);
bool needsAutohideTracking(const DockState& state);

// The slots of the dock layout's stack in order; empty slots are left out.
std::vector<Slot> dockSlots(const DockState& state, Point center);

// With trailing alignment the fold runs from the far end.
std::size_t notchFoldIndex(DockEdgeAlignment alignment, std::size_t count, std::size_t offset);
// Where a folded element of a notch dock is moved: towards the notch edge (top when none), 15 % of
// the notch thickness; x to the right, y down, as the views draw.
Point notchSlide(std::optional<DockEdge> edge, double thickness);

// The views of elements are kept while these texts stay the same and rebuilt when they change:
// they hold exactly the fields that change what the view caches.
std::string itemIdentity(const DockItem& item, double iconSize);
std::string widgetIdentity(const AnyDockWidget& widget, double iconSize);
// Towards zero; 0 for sizes that are not finite, clamped to the integer range.
long long iconSizeKey(double iconSize);

DockMagnificationRole widgetRole(const AnyDockWidget& widget);
// Stacks bring their own menus.
bool widgetHasDockContextMenu(const AnyDockWidget& widget);

}  // namespace DockContentRules

}  // namespace wharfside
