#pragma once

#include <QWidget>

#include "platform/Scheduler.h"
#include "widgets/core/CachedPicture.h"
#include "widgets/pet/PixiePawPetView.h"
#include "widgets/pet/PixiePawWidget.h"
#include "widgets/pet/SpriteSheetLoader.h"

namespace wharfside {

class DockState;
class PixiePawDataSource;

// The pet widget in a dock: a warm tile, as long along the dock as the widget's size asks, with the
// shared pet's cat on it, facing the way it walks. Larger under the pointer. Clicks and the menu go
// to the widget's host, whose tap pets the cat. Main thread.
class PixiePawWidgetView final : public QWidget {
    Q_OBJECT

  public:
    PixiePawWidgetView(PixiePawWidget widget, DockState& dockState, PixiePawDataSource& dataSource,
                       QWidget* parent = nullptr,
                       platform::Scheduler& scheduler = platform::Scheduler::main(),
                       SpriteSheetLoader& loader = SpriteSheetLoader::shared());

    PixiePawPetView* petView() const { return petView_; }
    // The tile: icon size times the width multiplier along the dock, the icon size across, centred.
    QRectF tileRect() const;
    // Where the cat is drawn: the tile's centre moved right by a tenth of the cat.
    QPointF catCentre() const;
    bool isHovered() const { return hover_.isHovered(); }
    double hoverScale() const { return hover_.scale(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    // Hands the data source's mood, sprite and walk direction to the cat.
    void followDataSource();
    void placeCat();

    PixiePawWidget widget_;
    DockState& dockState_;
    PixiePawDataSource& dataSource_;
    PixiePawPetView* petView_;
    PetHoverSpring hover_;
    // The warm tile, by hover scale.
    CachedPicture<double> tilePicture_;
};

}  // namespace wharfside
