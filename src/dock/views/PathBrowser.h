#pragma once

#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wharfside {

namespace platform {
class PathQuestions;
}

// A folder's contents as a tree, listed by the path questions on a thread of each folder's volume:
// nothing the tree does asks the disk on the main thread. A folder is listed when it is shown or
// opened; one whose disk does not answer in time shows a single row saying so, and is asked again
// when it is opened again. Hidden entries are left out.
class PathBrowser final : public QTreeWidget {
    Q_OBJECT

  public:
    // What a listing found of one entry.
    struct Entry {
        std::string name;
        bool folder = false;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // The entries of a folder, folders first, then by name as people sort them; at most
    // `kListedEntries`, none when it cannot be read. Reads the disk: a question thread's.
    static std::vector<Entry> listFolder(const std::filesystem::path& folder);
    static constexpr std::size_t kListedEntries = 5000;
    // How long a folder's listing may take before it is said not to answer.
    static constexpr int kListingDeadlineMilliseconds = 2000;

    explicit PathBrowser(QWidget* parent = nullptr, platform::PathQuestions* questions = nullptr);

    // Lists `folder` as the tree's top level.
    void setRoot(const std::filesystem::path& folder);
    const std::filesystem::path& root() const { return root_; }
    // Folders only, or files too; files shown only where `showsFile` takes their name.
    void setShowsFiles(bool shows);
    void setFileFilter(std::function<bool(const std::string& name)> showsFile);

    // Where the top level stands: being listed, listed, or its disk did not answer.
    enum class RootState { listing, listed, notAnswering };
    RootState rootState() const { return rootState_; }
    // The names the root's listing found.
    const std::set<std::string>& rootNames() const { return rootNames_; }

    // The selected rows' paths, and whether each is a folder; rows that are no entry are left out.
    std::vector<std::pair<std::filesystem::path, bool>> selectedPaths() const;
    std::optional<std::filesystem::path> pathOf(const QTreeWidgetItem* row) const;
    bool isFolderRow(const QTreeWidgetItem* row) const;
    // The row of a path, once it is listed; invalid before.
    QModelIndex rowOf(const std::filesystem::path& path) const;

  signals:
    // The root's listing arrived, or its disk did not answer.
    void rootSettled();

  private:
    void list(QTreeWidgetItem* under, const std::filesystem::path& folder);
    void fill(QTreeWidgetItem* under, const std::filesystem::path& folder, const std::vector<Entry>& entries);
    void sayNotAnswering(QTreeWidgetItem* under, const std::filesystem::path& folder);
    QTreeWidgetItem* placeholder(const QString& text) const;

    platform::PathQuestions* questions_;
    std::filesystem::path root_;
    std::uint64_t generation_ = 0;
    bool showsFiles_ = true;
    std::function<bool(const std::string&)> showsFile_;
    RootState rootState_ = RootState::listing;
    std::set<std::string> rootNames_;
};

}  // namespace wharfside
