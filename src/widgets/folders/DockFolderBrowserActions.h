#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

#include "widgets/folders/DockFolderBrowser.h"

namespace wharfside {

namespace platform {
class Applications;
class Clipboard;
}  // namespace platform

class DockFolderFileManager;
class DockFolderPreview;

// What the actions reach beyond the browser; a missing member leaves its actions doing nothing.
struct DockFolderBrowserActionServices {
    platform::Applications* applications = nullptr;
    DockFolderClipboard* files = nullptr;      // copy, cut and paste of files
    platform::Clipboard* clipboard = nullptr;  // "Copy Path" as text
    const DockFolderFileManager* fileManager = nullptr;
    DockFolderPreview* preview = nullptr;
    // Starts a program (first) with its arguments, byte for byte and without a shell; false when it
    // could not start.
    std::function<bool(const std::vector<std::string>&)> startProgram;
};

// Every action of the folder browser beyond opening, selecting all and refreshing: showing in the
// file manager, properties, preview, sharing by e-mail, the clipboard, renaming, tags, duplicates,
// archives, the Trash, removing from an app stack and opening with a chosen application. File
// operations run on the browser's worker one at a time. Main thread.
class DockFolderBrowserActions final : public QObject, public DockFolderBrowserDispatcher {
    Q_OBJECT

  public:
    explicit DockFolderBrowserActions(DockFolderBrowserActionServices services, QObject* parent = nullptr);

    bool handles(const std::string& action) const override;
    void perform(DockFolderBrowser& browser, const std::string& action) override;

    void paste(DockFolderBrowser& browser);
    // The end of the Tags sheet: the typed text applied to exactly these items.
    void applyTags(DockFolderBrowser& browser, const std::string& text,
                   std::vector<std::filesystem::path> items);

  private:
    void rename(DockFolderBrowser& browser);
    void editTags(DockFolderBrowser& browser);
    void chooseApplication(DockFolderBrowser& browser);
    void showInfo(DockFolderBrowser& browser);
    void shareByEmail(DockFolderBrowser& browser);

    DockFolderBrowserActionServices services_;
};

// The Finder-style tags of an item (the "user.xdg.tags" attribute), none when it has none or they
// cannot be read.
std::vector<std::string> readFileTags(const std::filesystem::path& item);

}  // namespace wharfside
