#pragma once

#include <optional>

#include "dock/views/Legibility.h"

class QWidget;

namespace wharfside {

class DockState;

// What a widget's content in a dock is drawn over: the dock's bar as the dock paints it (solid,
// blurred or glass, with its gloss) over a black and over a white desktop; a notch's black surface.
PlateGrounds dockPlateGrounds(const DockState& state);
// The colours that read on that plate.
PlateInk dockPlateInk(const DockState& state);
// A colour of a widget's own (its stored text colour) as it reads on the dock's plate, or on a fill
// of the widget's own laid over the plate: itself, or taken toward the plate's ink as far as it takes.
// Symbols ask for `kSymbolContrast`.
QColor legibleOnDock(const QColor& colour, const DockState& state, const std::optional<QColor>& fill = {},
                     double ratio = kLegibleContrast);

// Gives the content the plate's ink as its text colours, so that whatever draws in the palette's
// text colour (a gauge's figures, a tile's percentage) reads on the dock's plate as the dock's own
// labels do.
void applyDockPlateInk(QWidget& content, const DockState& state);

}  // namespace wharfside
