#include "dock/views/DockPlateInk.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "dock/layout/DockStackLayout.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

// The middle of a bar painted over a desktop of one colour: what the content sees there.
QColor barMiddleOver(const DockBarChrome& chrome, const QColor& desktop) {
    constexpr int side = 96;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(desktop);
    QPainter painter(&picture);
    chrome.paint(painter, QRectF(0, 0, side, side));
    painter.end();
    return picture.pixelColor(side / 2, side / 2);
}

}  // namespace

PlateGrounds dockPlateGrounds(const DockState& state) {
    if (state.layoutMode() == DockLayoutMode::notch) return PlateGrounds::of(Qt::black);
    DockBarChrome chrome = DockBarChrome::from(state);
    // The bar's middle is all that matters: a corner small enough leaves it plain.
    chrome.cornerRadius = std::min(chrome.cornerRadius, 8.0);
    // A dock has a handful of looks in a run; each is painted once.
    static std::vector<std::pair<DockBarChrome, PlateGrounds>> painted;
    for (const auto& [known, grounds] : painted)
        if (known == chrome) return grounds;
    const PlateGrounds grounds{barMiddleOver(chrome, Qt::black), barMiddleOver(chrome, Qt::white)};
    if (painted.size() >= 16) painted.erase(painted.begin());
    painted.emplace_back(chrome, grounds);
    return grounds;
}

PlateInk dockPlateInk(const DockState& state) {
    return inkOn(dockPlateGrounds(state));
}

QColor legibleOnDock(const QColor& colour, const DockState& state, const std::optional<QColor>& fill,
                     double ratio) {
    PlateGrounds grounds = dockPlateGrounds(state);
    if (fill) grounds = {drawnOver(*fill, grounds.overBlack), drawnOver(*fill, grounds.overWhite)};
    return legibleOn(colour, grounds, ratio);
}

void applyDockPlateInk(QWidget& content, const DockState& state) {
    // A notch's layout gives its content the surface's colours itself.
    if (state.layoutMode() == DockLayoutMode::notch) {
        content.setPalette(QPalette());
        return;
    }
    const PlateGrounds grounds = dockPlateGrounds(state);
    const PlateInk ink = inkOn(grounds);
    // What the content lies on, for colours measured against the window's and the controls': a
    // shade toward the ink, for the same margin the plate's own colours keep.
    const QColor hardest = hardestGround(grounds);
    const double t = 0.03;
    const QColor ground =
        QColor::fromRgbF(float(hardest.redF() + (ink.primary.redF() - hardest.redF()) * t),
                         float(hardest.greenF() + (ink.primary.greenF() - hardest.greenF()) * t),
                         float(hardest.blueF() + (ink.primary.blueF() - hardest.blueF()) * t));
    QPalette palette = content.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, ground);
        palette.setColor(group, QPalette::Base, ground);
        for (const auto role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
            palette.setColor(group, role, ink.primary);
        palette.setColor(group, QPalette::PlaceholderText, ink.secondary);
    }
    content.setPalette(palette);
}

}  // namespace wharfside
