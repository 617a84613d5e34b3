#pragma once

#include <QCache>
#include <QImage>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/Log.h"
#include "platform/PartialFile.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

class QIODevice;
class QNetworkAccessManager;
class QObject;

namespace wharfside {

// Where a library icon's picture came from: a web address as given, a file's path, an application's name.
struct IconSource {
    enum class SourceType { url, file, app };
    SourceType type = SourceType::file;
    std::string value;
    friend bool operator==(const IconSource&, const IconSource&) = default;
};

template <>
struct EnumTraits<IconSource::SourceType> {
    using S = IconSource::SourceType;
    static constexpr std::string_view name = "SourceType";
    static constexpr std::pair<S, std::string_view> cases[] = {
        {S::url, "url"}, {S::file, "file"}, {S::app, "app"}};
};

// One picture of the library. Only the display name changes after creation.
struct CustomIconLibraryItem {
    Uuid id;
    std::string filename;  // the PNG's plain name inside the icon folder
    IconSource originalSource;
    std::optional<std::string> associatedAppName;
    Date addedDate;
    std::int64_t width = 0;  // points, truncated
    std::int64_t height = 0;
    std::optional<std::string> displayName;

    // The title people see: the display name when one is set, else the address's host, the file's
    // name or the application's name.
    std::string displayTitle() const;

    friend bool operator==(const CustomIconLibraryItem& a, const CustomIconLibraryItem& b) {
        return a.id == b.id && a.displayName == b.displayName;
    }
};

struct CustomIconLibrary {
    std::int64_t version = 1;  // read and written back unchanged
    std::vector<CustomIconLibraryItem> items;
};

// "library.json": {"items": [...], "version": n}; an item's optional keys only when present; dates
// as ISO-8601 text; an unknown source "type" fails the whole file.
template <>
struct Coder<IconSource> {
    static IconSource decode(JsonView v, const CodingPath& path);
    static Json encode(const IconSource& v);
};
template <>
struct Coder<CustomIconLibraryItem> {
    static CustomIconLibraryItem decode(JsonView v, const CodingPath& path);
    static Json encode(const CustomIconLibraryItem& v);
};
template <>
struct Coder<CustomIconLibrary> {
    static CustomIconLibrary decode(JsonView v, const CodingPath& path);
    static Json encode(const CustomIconLibrary& v);
};

// Why an icon could not be added, with the sentence people are shown (`what()`).
class CustomIconError : public std::runtime_error {
  public:
    enum class Code {
        downloadFailed,
        saveFailed,
        invalidImageData,
        iconNotFound,
        invalidURL,
        unreadableFile
    };
    CustomIconError(Code code, std::string description)
        : std::runtime_error(std::move(description)), code_(code) {}
    static CustomIconError downloadFailed(const std::string& reason) {
        return {Code::downloadFailed, "Failed to download icon: " + reason};
    }
    static CustomIconError saveFailed(const std::string& reason) {
        return {Code::saveFailed, "Failed to save icon: " + reason};
    }
    static CustomIconError invalidImageData() {
        return {Code::invalidImageData, "The file does not contain a valid image"};
    }
    static CustomIconError iconNotFound() { return {Code::iconNotFound, "Icon not found in library"}; }
    static CustomIconError invalidURL() { return {Code::invalidURL, "Invalid URL format"}; }
    // A file of a kind that is never read, or one that could not be read in time; says which.
    static CustomIconError unreadableFile(const std::string& reason) {
        return {Code::unreadableFile, reason};
    }
    Code code() const { return code_; }
    std::string errorDescription() const { return what(); }

  private:
    Code code_;
};

// A new icon's id, or why there is none.
using CustomIconOutcome = std::variant<Uuid, CustomIconError>;
using CustomIconImports = std::vector<std::pair<std::filesystem::path, CustomIconOutcome>>;

// The library of pictures people give dock items in place of their own icons: one PNG per icon in
// one folder, described by the index "library.json" beside them. Everything else refers to an icon
// by its id only. Every change is written when it is made. Main thread.
class CustomIconManager {
  public:
    // Pictures are never stored larger than this on their longer side (points).
    static constexpr double kTargetIconSize = 512;
    // Decoded pictures kept in memory.
    static constexpr int kCacheLimit = 100;
    // What a download may take: the whole transfer's time, the body's size, and the decoded
    // picture's memory (a small file can claim a huge picture).
    static constexpr int kDownloadTimeoutMilliseconds = 30'000;
    static constexpr std::int64_t kMaxDownloadBytes = 20 * 1024 * 1024;
    static constexpr std::int64_t kMaxDecodedBytes = 256 * 1024 * 1024;

    // The library in the folder (made when missing); an index that is missing or does not read in
    // every part gives an empty library of version 1. An unreadable index is moved aside
    // ("library.json.corrupt-" and a time stamp) before anything is written over it.
    explicit CustomIconManager(std::filesystem::path iconsDirectory,
                               const platform::Clock& clock = platform::Clock::system());
    ~CustomIconManager();
    CustomIconManager(const CustomIconManager&) = delete;
    CustomIconManager& operator=(const CustomIconManager&) = delete;

    // The user's library: "icons" in the application's data folder ($XDG_DATA_HOME/Wharfside),
    // which the support-folder override does not move; made on first use.
    static CustomIconManager& shared();

    const std::filesystem::path& iconsDirectory() const { return iconsDirectory_; }
    std::filesystem::path libraryURL() const { return iconsDirectory_ / "library.json"; }
    const CustomIconLibrary& library() const { return library_; }

    // Fetches an http or https address and adds the picture, with the address as typed as its
    // source. The completion runs exactly once: at once for an address that is not http(s)
    // (`invalidURL`), else later on the main thread.
    void downloadIcon(const std::string& address, const std::optional<std::string>& associatedAppName,
                      std::function<void(CustomIconOutcome)> completion);
    // An image file (PNG, JPEG, ICNS and the other formats Qt reads) read and decoded, or why it was
    // not: a pipe, socket or device is refused by its kind, unread (`unreadableFile`). Reads the file on
    // the calling thread, never the main thread's.
    using ReadPicture = std::variant<QImage, CustomIconError>;
    static ReadPicture readPicture(const std::filesystem::path& file);
    // Adds the picture `readPicture` gave for `file`; the new icon. Throws CustomIconError.
    Uuid importPicture(const ReadPicture& picture, const std::filesystem::path& file,
                       const std::optional<std::string>& associatedAppName = std::nullopt);
    // Both, on the calling thread: windows import with `importIconsInBackground`.
    Uuid importIcon(const std::filesystem::path& file,
                    const std::optional<std::string>& associatedAppName = std::nullopt);
    // Each file in turn; one failure does not stop the others.
    CustomIconImports importIcons(const std::vector<std::filesystem::path>& files,
                                  const std::optional<std::string>& associatedAppName = std::nullopt);
    // How long reading and decoding one file may take before its import fails.
    static constexpr int kImportDeadlineMilliseconds = 5000;
    // The same without touching the files on the main thread: each is read and decoded on a file
    // reader and saved here in the given order as its turn comes; a file still being read at the
    // deadline fails (`unreadableFile`) and its late picture is dropped. `done` gets one outcome per
    // file, in order, on the main thread once all are decided; nothing once `context` or the
    // manager is gone. Main thread.
    void importIconsInBackground(std::vector<std::filesystem::path> files,
                                 std::optional<std::string> associatedAppName, QObject* context,
                                 std::function<void(CustomIconImports)> done);
    // Scales the picture down to the target size (never up, aspect kept) at twice the pixels,
    // writes it and adds its entry; the new icon. Throws CustomIconError (`saveFailed`) when the
    // picture or the index cannot be written; nothing is then kept.
    Uuid saveIcon(const QImage& image, const IconSource& source,
                  const std::optional<std::string>& associatedAppName = std::nullopt);
    // The icon's picture, from memory or its file; none (logged) for an unknown icon or a file that
    // does not read. Reads the file on the calling thread, where a hung disk stops it: windows and
    // views ask `iconIfLoaded`.
    std::optional<QImage> loadIcon(const Uuid& id);
    // The icon's picture when it is in memory, at once. Else none, and its file is read and decoded
    // away from the main thread: `arrived` gets the picture then, not when the file does not read.
    // A file that did not read, or is still being read after `kReadDeadlineMilliseconds`, is not
    // asked again until the library changes; a file is read once however many ask meanwhile.
    // Nothing is called once `context` is gone (none: the picture only enters memory). Main thread.
    static constexpr int kReadDeadlineMilliseconds = 2000;
    std::optional<QImage> iconIfLoaded(const Uuid& id, QObject* context = nullptr,
                                       std::function<void(QImage)> arrived = {});
    // The index is read on a thread of its own; a start waits this long for it, after which the
    // library is empty, and refuses changes, until the index comes.
    static constexpr int kIndexWaitMilliseconds = 500;
    bool isIndexPending() const { return indexPending_; }
    // What "library.json" and an icon's file may hold: a library sized for hundreds of icons, and a
    // picture of at most 1024 pixels a side. Larger files are refused by their size, unread.
    static constexpr std::int64_t kMaximumIndexBytes = 8 * 1024 * 1024;
    static constexpr std::int64_t kMaximumIconFileBytes = 16 * 1024 * 1024;

    // Every icon, newest first, those recorded for the application (exact name) before the others;
    // icons added at the same moment keep their library order.
    std::vector<CustomIconLibraryItem> allIcons(
        const std::optional<std::string>& prioritizing = std::nullopt) const;
    // The icons whose display name, application or source contains the query, ignoring case, in
    // library order; an empty query gives `allIcons()`.
    std::vector<CustomIconLibraryItem> searchIcons(const std::string& query) const;

    // Removes the picture and the entry; false for an unknown icon. Items that show it keep the id.
    bool deleteIcon(const Uuid& id);
    // Sets the display name (an empty one removes it); false for an unknown icon.
    bool renameIcon(const Uuid& id, const std::string& name);

    // Writes the index and reads it back as a check; throws what any step throws.
    void writeLibrary();
    // The same, with a failure only logged.
    void saveLibrary();
    // Forgets the pictures in memory and reads the index again (after the folder changed beneath).
    void reloadLibrary();

    // Tests shorten the download's time limit.
    void setDownloadTimeoutForTesting(int milliseconds) { downloadTimeout_ = milliseconds; }

  private:
    // A stored file name is used only as its own last path component: never a way out of the folder.
    static bool isPlainName(const std::string& name);
    enum class IndexState { missing, readable, unreadable };
    void loadIndex();
    void indexArrived(CustomIconLibrary library, IndexState state);
    void pictureArrived(const QString& key, std::uint64_t generation, QImage image);
    void forgetReadings();
    void finishDownload(const std::string& address, const std::optional<std::string>& associatedAppName,
                        const std::function<void(CustomIconOutcome)>& completion,
                        std::optional<platform::PartialFile> body, const std::string& failure);

    const platform::Clock& clock_;
    std::filesystem::path iconsDirectory_;
    CustomIconLibrary library_;
    // The index on disk did not read: it is moved aside before the next write.
    bool unreadableIndex_ = false;
    // The index has not answered yet: nothing may be written over it.
    bool indexPending_ = false;
    std::uint64_t indexSerial_ = 0;
    // The pictures being read, with who waits for each, and those that did not read; both are
    // forgotten when the library changes (`readingGeneration_`).
    struct Waiter {
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        std::function<void(QImage)> arrived;
    };
    std::map<QString, std::vector<Waiter>> readings_;
    std::map<QString, std::vector<Waiter>> awaitingIndex_;
    std::set<QString> unreadable_;
    std::uint64_t readingGeneration_ = 0;
    QCache<QString, QImage> iconCache_;
    platform::Log log_{"CustomIcons"};
    std::unique_ptr<QNetworkAccessManager> network_;
    int downloadTimeout_ = kDownloadTimeoutMilliseconds;
    // Outlives nothing: pending downloads see that the manager went away.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Reads a picture from a device, refusing one whose decoded pixels would exceed the limit; a drawing
// (SVG) is rendered at the library's icon size. A null image when there is none.
QImage readIconImage(QIODevice& device, std::int64_t maxDecodedBytes = CustomIconManager::kMaxDecodedBytes);
// The same from a file opened as a user's file is (platform::ReadableFile): throws
// platform::UnreadableFileError for a pipe, socket, device or folder, or when it cannot be opened.
// Any thread; blocks on the disk.
QImage readIconImageFile(const std::filesystem::path& file,
                         std::int64_t maxDecodedBytes = CustomIconManager::kMaxDecodedBytes);

}  // namespace wharfside
