#pragma once

#include <QAbstractButton>
#include <QRegion>
#include <QWidget>
#include <functional>

#include "platform/Uuid.h"
#include "widgets/stacks/FloatingPanelFrame.h"
#include "widgets/stacks/FolderStackConfiguration.h"

namespace wharfside {

// The panel's card, without its nub: by the stack's layout.
Size folderStackCardSize(FolderStackDisplayMode mode);
// The panel's title: the first folder's name while fewer than two folders are there (and one is
// configured), else "Folder Stack".
std::string folderStackHeaderTitle(const FolderStackConfiguration& configuration);
// "0 folders", "1 folder", "2 folders".
std::string folderStackHeaderSubtitle(std::size_t entryCount);

// One folder of the panel: a row of the list or a cell of the grid. Shows its parent folder's name
// when the stack shows folders of several places.
class FolderStackEntryButton final : public QAbstractButton {
    Q_OBJECT

  public:
    FolderStackEntryButton(FolderStackEntry entry, bool grid, bool showsSourceContext,
                           QWidget* parent = nullptr);

    const FolderStackEntry& entry() const { return entry_; }
    bool showsSourceContext() const { return showsSourceContext_; }
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !grid_; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QRectF nameRect(double width) const;

    FolderStackEntry entry_;
    bool grid_;
    bool showsSourceContext_;
    bool hovered_ = false;
};

// The folder stack panel's content: the nub towards the dock and the card with the stack's title,
// its folder count and its folders (or why it has none). Main thread.
class FolderStackPanelView final : public QWidget {
    Q_OBJECT

  public:
    struct Actions {
        std::function<void(const FolderStackEntry&)> openEntry;
        std::function<void()> openSettings;
    };
    static constexpr double kArrowSize = 10;
    static constexpr double kCardRadius = 12;

    FolderStackPanelView(Uuid widgetId, FolderStackConfiguration configuration, Uuid dockId,
                         PanelArrowEdge arrowEdge, double arrowOffset, Actions actions,
                         QWidget* parent = nullptr);

    const Uuid& widgetId() const { return widgetId_; }
    const Uuid& dockId() const { return dockId_; }
    const FolderStackConfiguration& configuration() const { return configuration_; }
    PanelArrowEdge arrowEdge() const { return arrowEdge_; }
    double arrowOffset() const { return arrowOffset_; }
    QRectF cardRect() const;
    // The card and its nub, as the panel's window is cut to them (floatingPanelShape).
    QRegion shape() const;
    const std::vector<FolderStackEntryButton*>& entryButtons() const { return buttons_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The nub's shift along its side, in the view (y down).
    double nubOffset() const;
    QWidget* makeBody(QWidget* card);
    QWidget* makeNotice(QWidget* card, const QString& icon, int iconSize, const QString& title,
                        const QString& text);

    Uuid widgetId_;
    Uuid dockId_;
    FolderStackConfiguration configuration_;
    PanelArrowEdge arrowEdge_;
    double arrowOffset_;
    Actions actions_;
    std::vector<FolderStackEntry> entries_;
    std::vector<FolderStackEntryButton*> buttons_;
    QWidget* card_ = nullptr;
};

}  // namespace wharfside
