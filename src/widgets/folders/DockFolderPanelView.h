#pragma once

#include <QRegion>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Uuid.h"
#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/folders/DockFolderPanelLayout.h"
#include "widgets/stacks/DockFolderConfiguration.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace wharfside {

// What the panel's content reaches beyond itself.
struct DockFolderPanelViewServices {
    DockFolderBrowserServices browser;
    // Stores a changed configuration of the stack (the write-back).
    std::function<void(const DockFolderConfiguration&)> save;
    // Opens the stack's settings window; none: the settings button does nothing.
    std::function<void()> openSettings;
    // Asks for files and folders to add under the title; none when the user cancelled.
    std::function<std::optional<std::vector<std::filesystem::path>>(QWidget* parent, const QString& title)>
        chooseFiles;
    std::function<void()> onClose;
};

// The app stack panel's content: a rounded card tinted with the stack's colour and the nub pointing
// at its dock icon; a header with the colour dot, the name (renamed in place), the count of entries,
// and rename, add, settings and close buttons; under it the stack's entries in the folder browser.
// It edits a working copy of the stack and hands every change to `save`. Main thread.
class DockFolderPanelView final : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kArrowSize = 10;
    static constexpr double kCardRadius = 12;

    DockFolderPanelView(const Uuid& widgetId, const Uuid& dockId, DockFolderConfiguration source,
                        DockFolderPanelViewServices services, QWidget* parent = nullptr);

    const Uuid& widgetId() const { return widgetId_; }
    const Uuid& dockId() const { return dockId_; }
    void setPlacement(PanelArrowEdge edge, double arrowOffset, Size contentSize);
    PanelArrowEdge arrowEdge() const { return edge_; }
    double arrowOffset() const { return arrowOffset_; }
    // The card without the nub, in this view's coordinates.
    QRectF cardRect() const;
    // The card and its nub, as the panel's window is cut to them (floatingPanelShape).
    QRegion shape() const;

    // A configuration from outside: the working copy follows it; a name being edited stays.
    void apply(const DockFolderConfiguration& source);
    const DockFolderConfiguration& configuration() const { return configuration_; }
    std::string displayName() const { return dockFolderDisplayTitle(configuration_.name); }

    void beginRename();
    void commitRename();
    void cancelRename();
    void addItems();
    void openSettings();
    // An edit of the stack from the browser.
    void updateConfiguration(const DockFolderConfiguration& configuration);

    bool isRenaming() const { return renaming_; }
    QLineEdit* nameField() const { return nameField_; }
    QToolButton* titleButton() const { return titleButton_; }
    QLabel* countLabel() const { return countLabel_; }
    DockFolderBrowser* browser() const { return browser_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refreshHeader();
    void setRenaming(bool renaming);
    void store(const DockFolderConfiguration& configuration);
    QColor tint() const;

    Uuid widgetId_;
    Uuid dockId_;
    DockFolderConfiguration configuration_;
    DockFolderPanelViewServices services_;
    PanelArrowEdge edge_ = PanelArrowEdge::bottom;
    double arrowOffset_ = 0;
    Size contentSize_{420, 390};
    bool renaming_ = false;

    QWidget* card_;
    QWidget* header_;
    QLabel* dot_;
    QToolButton* titleButton_;
    QLineEdit* nameField_;
    QLabel* countLabel_;
    QToolButton* renameButton_;
    QToolButton* saveNameButton_;
    QToolButton* cancelNameButton_;
    DockFolderBrowser* browser_;
};

}  // namespace wharfside
