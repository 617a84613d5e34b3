#pragma once

#include <QIcon>
#include <QPixmap>

namespace wharfside {

// The program's own image: a dock plate holding three tiles. Drawn, not loaded, so it is sharp at
// any size: the status item takes it at 18 points, the About window and the empty panes larger.
QPixmap appLogo(int side, qreal devicePixelRatio = 1);
// The 18-point image at one and two pixels a point, and a large one.
QIcon appLogoIcon();

}  // namespace wharfside
