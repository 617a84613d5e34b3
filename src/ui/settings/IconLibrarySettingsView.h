#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/FailureAlert.h"
#include "model/CustomIconManager.h"
#include "ui/settings/SettingsPage.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wharfside {

class IconLibraryThumbnail;
class InfoCard;

namespace platform {
class Scheduler;
}

// The Icon Library page: the library's icons in a searchable grid whose cells rename and delete
// them, and the ways to add icons (image files chosen or dropped, a download). The page keeps a copy
// of the library's entries, newest first, read again when it is shown, when the search changes and
// after each of its own changes. Results show on two cards: a success card that a 3.0 s timer clears
// (never cancelled, so the first of two quick successes clears the second early) and a failure card
// that stays until the next import or download begins. Main thread.
class IconLibrarySettingsView : public SettingsPage {
    Q_OBJECT

  public:
    // The files to import; nothing when the chooser was cancelled.
    using FileChooser = std::function<std::vector<std::filesystem::path>(QWidget* parent)>;

    struct Collaborators {
        CustomIconManager& icons;
        platform::Scheduler& scheduler;
        // None: the open dialog "Select Icon Files".
        FileChooser chooseFiles = {};
    };

    static constexpr double kSuccessClearDelay = 3.0;

    explicit IconLibrarySettingsView(Collaborators collaborators, QWidget* parent = nullptr);

    // The open dialog: PNG, SVG, JPEG and ICNS files, several at once, no folders.
    static std::vector<std::filesystem::path> chooseIconFiles(QWidget* parent);
    // Whether a dropped file's extension (in any case) names an image the library takes.
    static bool isSupportedExtension(const std::filesystem::path& file);
    // "Imported 1 icon", "Imported 2 icons"; "Failed to import 1 file", "Failed to import 2 files".
    static QString importedText(int count);
    static QString failedText(int count);

    // The page's state, as people see and change it.
    const std::vector<CustomIconLibraryItem>& libraryItems() const { return libraryItems_; }
    // The grid's icons: the copy without a search, else the library's matches, oldest first.
    std::vector<CustomIconLibraryItem> shownIcons() const;
    const QString& searchText() const { return searchText_; }
    const QString& urlText() const { return urlText_; }
    bool isLoading() const { return isLoading_; }
    // Files chosen or dropped are still being read.
    bool isImporting() const { return importsUnderWay_ > 0; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& successMessage() const { return successMessage_; }
    bool isDropTargeted() const { return isDropTargeted_; }

    void setSearchText(const QString& text);
    void setURLText(const QString& text);
    void reloadList();
    // "Browse Files...". The files are read away from the main thread; the cards tell once all are.
    void browseFiles();
    // What a drop on the drop zone delivered, in order. Addresses of no file were not asked for;
    // an empty address stands for one that did not arrive. Read as the chosen files are.
    void importDroppedURLs(const QList<QUrl>& urls);
    void download();
    void deleteIcon(const Uuid& id);
    void renameIcon(const Uuid& id, const std::string& name);
    void setDropTargeted(bool targeted);

    // The page's controls, for the tests and the accessibility tree.
    QLineEdit* searchField() const { return search_; }
    QAbstractButton* clearSearchButton() const { return clearSearch_; }
    QLabel* countLabel() const { return count_; }
    QWidget* emptyState() const { return empty_; }
    QLabel* emptyTitle() const { return emptyTitle_; }
    QLabel* emptyCaption() const { return emptyCaption_; }
    QWidget* grid() const { return grid_; }
    // The cells in grid order.
    std::vector<IconLibraryThumbnail*> cells() const;
    QWidget* dropZone() const { return dropZone_; }
    QPushButton* browseButton() const { return browse_; }
    QLineEdit* urlField() const { return url_; }
    QPushButton* downloadButton() const { return download_; }
    QWidget* downloadSpinner() const { return spinner_; }
    InfoCard* failureCard() const { return failureCard_; }
    InfoCard* successCard() const { return successCard_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildLibrary();
    QWidget* buildImport();
    void showGrid();
    void showState();
    void clearCards();
    void setSuccess(const QString& text);
    // Imports the files, `failed` of the delivered ones having failed unread already.
    void importFiles(std::vector<std::filesystem::path> files, std::vector<ItemFailure> failed);
    // The failure card names the files that failed, with each reason once.
    void finishImport(int succeeded, const std::vector<ItemFailure>& failed);
    IconLibraryThumbnail* makeCell(const CustomIconLibraryItem& item);

    CustomIconManager& icons_;
    platform::Scheduler& scheduler_;
    FileChooser chooseFiles_;

    std::vector<CustomIconLibraryItem> libraryItems_;
    QString searchText_;
    QString urlText_;
    bool isLoading_ = false;
    int importsUnderWay_ = 0;
    std::optional<QString> errorMessage_;
    std::optional<QString> successMessage_;
    bool isDropTargeted_ = false;

    QLineEdit* search_ = nullptr;
    QAbstractButton* clearSearch_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyCaption_ = nullptr;
    QWidget* grid_ = nullptr;
    // The cells by their identity, the icon's id and display name: a renamed icon gets a new cell.
    std::map<std::string, IconLibraryThumbnail*> cellsByIdentity_;
    std::vector<IconLibraryThumbnail*> cellOrder_;
    QWidget* dropZone_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLineEdit* url_ = nullptr;
    QPushButton* download_ = nullptr;
    QWidget* spinner_ = nullptr;
    InfoCard* failureCard_ = nullptr;
    InfoCard* successCard_ = nullptr;
};

}  // namespace wharfside
