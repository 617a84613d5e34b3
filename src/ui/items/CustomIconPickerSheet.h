#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/IconPicker.h"
#include "model/CustomIconManager.h"

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace wharfside {

class IconThumbnail;

// Chooses a library icon for one item: the "Library" tab lists, searches, imports ("Upload": PNG,
// SVG, JPEG, ICNS) and deletes icons, the "From URL" tab downloads one. "Apply" hands the chosen icon to
// the request's `onSelect`, "Revert to Original" hands none, "Cancel" nothing; each then closes the
// window that hosts the sheet. Library changes are kept whatever the ending. 600 by 550. Main thread.
class CustomIconPickerSheet : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 550;
    // The files to import; nothing when the chooser was cancelled.
    using FileChooser = std::function<std::vector<std::string>(QWidget* parent)>;

    explicit CustomIconPickerSheet(IconPickerRequest request, CustomIconManager& icons,
                                   FileChooser chooseFiles = {}, QWidget* parent = nullptr);

    // Shows a sheet in a modal dialog of its own over the parent's window.
    static QWidget* presentAsDialog(IconPickerRequest request, CustomIconManager& icons, QWidget* parent,
                                    FileChooser chooseFiles = {});
    // The open dialog of the standard look: "Select Icon File(s)", PNG, SVG, JPEG and ICNS, several at once.
    static std::vector<std::string> chooseIconFiles(QWidget* parent);

    // The state people see and change, for the window's own controls and for tests.
    int selectedTab() const { return selectedTab_; }
    void setSelectedTab(int tab);
    const std::optional<Uuid>& selectedIconId() const { return selectedIconId_; }
    const std::vector<CustomIconLibraryItem>& libraryItems() const { return libraryItems_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool isLoading() const { return isLoading_; }
    // The picture in the header: the chosen library icon's, else the item's own.
    std::optional<QImage> previewPicture() const;
    // The item's own picture, once read (a picture of its path the item does not keep).
    void showCurrentIcon(const QImage& icon);
    bool errorRowVisible() const;

    void setSearchText(const QString& text);
    void setURLText(const QString& text);
    void chooseIcon(const Uuid& id);
    void importFromFiles();
    void download();
    void deleteIcon(const Uuid& id);
    void apply();
    void revertToOriginal();
    void cancel();

    QPushButton* applyButton() const { return apply_; }
    QPushButton* revertButton() const { return revert_; }
    QPushButton* downloadButton() const { return download_; }
    QWidget* emptyState() const { return empty_; }
    QLineEdit* searchField() const { return search_; }
    QLineEdit* urlField() const { return url_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void refreshList();
    void showState();
    void finish();

    IconPickerRequest request_;
    CustomIconManager& icons_;
    FileChooser chooseFiles_;
    int selectedTab_ = 0;
    std::optional<Uuid> selectedIconId_;
    std::vector<CustomIconLibraryItem> libraryItems_;
    QString searchText_;
    QString urlText_;
    bool isLoading_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<QImage> previewIcon_;
    bool finished_ = false;

    QLabel* preview_;
    QAbstractButton* libraryTab_;
    QAbstractButton* urlTab_;
    QStackedWidget* tabs_;
    QLineEdit* search_;
    QStackedWidget* libraryContent_;
    QWidget* empty_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::vector<IconThumbnail*> cells_;
    QLineEdit* url_;
    QPushButton* download_;
    QWidget* loadingIndicator_;
    QWidget* errorRow_;
    QLabel* errorText_;
    QPushButton* revert_;
    QPushButton* apply_;
};

}  // namespace wharfside
