#pragma once

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wharfside {

namespace platform {
class PathQuestions;
}

class PathBrowser;

// One place of the program that asks the user for a path: what the dialog is for and how it chooses.
struct PathChoice {
    enum class Mode {
        // One or several files, one folder (or the folder shown), one or several folders, one file or
        // folder, several of either, or a new file's place and name.
        openFile,
        openFiles,
        openFolder,
        openFolders,
        openItem,
        openItems,
        saveFile,
        // Installed applications and files or folders, to add to a dock (the item chooser).
        itemsToAdd,
    };
    // The key it is registered under ("exportBackup").
    std::string purpose;
    std::string title;
    std::string prompt = "Choose";
    Mode mode = Mode::openFile;
    // The files offered: names ending in one of these (".png", any case); all when empty.
    std::vector<std::string> extensions = {};
    // Where the dialog begins; the home folder when empty.
    std::filesystem::path start = {};
    // The name a saved file is proposed under.
    std::string proposedName = {};
};

// Every place of the program that chooses a path, registered once each (at start, by the code that
// asks): so that every one of them can be driven, also one nobody listed anywhere else.
class PathChoices {
  public:
    // Registers `choice` under its purpose (a second registration replaces the first); the choice.
    static const PathChoice& add(PathChoice choice);
    static std::vector<PathChoice> all();
    // The choice of a purpose; std::out_of_range for one never registered.
    static PathChoice find(const std::string& purpose);
};

// The dialog of a choice: the folder shown is listed by the path questions on a thread of its volume
// and nothing the dialog does asks the disk on the main thread; a folder whose disk does not answer
// shows one row saying so, and nothing in it can be chosen. Places of the home folder lead to the
// usual folders, "Up" to the folder above; a double click on a folder opens it.
class PathChooserDialog final : public QDialog {
    Q_OBJECT

  public:
    PathChooserDialog(PathChoice choice, QWidget* parent = nullptr,
                      platform::PathQuestions* questions = nullptr);

    // What was chosen once the dialog was accepted.
    const std::vector<std::filesystem::path>& chosen() const { return chosen_; }
    PathBrowser* browser() const { return browser_; }
    QLineEdit* nameField() const { return name_; }
    // Why the name typed cannot be saved under; hidden while there is nothing to say.
    QLabel* nameError() const { return error_; }
    // Opens a folder.
    void showFolder(const std::filesystem::path& folder);

    void accept() override;

  private:
    void refreshChoosing();
    void refuseName(const QString& why);

    PathChoice choice_;
    PathBrowser* browser_;
    QLabel* folder_;
    QLineEdit* name_ = nullptr;
    QLabel* error_ = nullptr;
    // Whether the list's selection changed after the name was last typed.
    bool listTouchedLast_ = false;
    QPushButton* choose_;
    std::vector<std::filesystem::path> chosen_;
};

// Runs the dialog of `choice`, modal to the window it is opened over and to nothing else; the chosen paths,
// none when it was cancelled.
std::vector<std::filesystem::path> choosePaths(QWidget* parent, const PathChoice& choice,
                                               platform::PathQuestions* questions = nullptr);

}  // namespace wharfside
