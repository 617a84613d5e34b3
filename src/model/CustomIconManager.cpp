/*
 * Keeps a folder of custom icon pictures together with a JSON index that lists them, and adds
 * icons from the web and from files. loadIndex has the index read on another thread and
 * indexArrived puts it into library_; until then indexPending_ is set, library_ is empty, and
 * saveIcon and writeLibrary refuse. Downloads and imports both end in saveIcon, which writes the
 * picture first and the index second. downloadIcon and importIconsInBackground have pictures
 * decoded away from the main thread, and their late answers check alive_ before they touch the
 * manager.
 */
#include "CustomIconManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "model/DockPersistenceManager.h"
#include "platform/AtomicFile.h"
#include "platform/DiskQuestions.h"
#include "platform/FileReaders.h"
#include "platform/ImageFiles.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"
#include "platform/ReadableFile.h"

namespace wharfside {

namespace fs = std::filesystem;

IconSource Coder<IconSource>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    return {reader.required<IconSource::SourceType>("type"), reader.required<std::string>("value")};
}

Json Coder<IconSource>::encode(const IconSource& v) {
    return JsonObject().set("type", v.type).set("value", v.value);
}

CustomIconLibraryItem Coder<CustomIconLibraryItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    CustomIconLibraryItem item;
    item.id = reader.required<Uuid>("id");
    item.filename = reader.required<std::string>("filename");
    item.originalSource = reader.required<IconSource>("originalSource");
    item.associatedAppName = reader.optional<std::string>("associatedAppName");
    item.addedDate = reader.required<Date>("addedDate");
    item.width = reader.required<std::int64_t>("width");
    item.height = reader.required<std::int64_t>("height");
    item.displayName = reader.optional<std::string>("displayName");
    return item;
}

// The keys have to match those in decode above, or libraries already on disk lose the field. The
// two optional names are left out when unset, and decode accepts their absence.
Json Coder<CustomIconLibraryItem>::encode(const CustomIconLibraryItem& v) {
    return JsonObject()
        .set("id", v.id)
        .set("filename", v.filename)
        .set("originalSource", v.originalSource)
        .setIfPresent("associatedAppName", v.associatedAppName)
        .set("addedDate", v.addedDate)
        .set("width", v.width)
        .set("height", v.height)
        .setIfPresent("displayName", v.displayName);
}

CustomIconLibrary Coder<CustomIconLibrary>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    return {reader.required<std::int64_t>("version"),
            reader.required<std::vector<CustomIconLibraryItem>>("items")};
}

Json Coder<CustomIconLibrary>::encode(const CustomIconLibrary& v) {
    return JsonObject().set("version", v.version).set("items", v.items);
}

// A name given by the user wins, and an empty one counts as none. Otherwise a web icon shows its
// host, or the whole address if it has none, a file "/a/b/logo.png" shows "logo.png", and an app
// icon shows its source value unchanged.
std::string CustomIconLibraryItem::displayTitle() const {
    if (displayName && !displayName->empty()) return *displayName;
    switch (originalSource.type) {
        case IconSource::SourceType::url: {
            const QUrl url(QString::fromStdString(originalSource.value));
            if (url.isValid() && !url.host().isEmpty()) return url.host().toStdString();
            return originalSource.value;
        }
        case IconSource::SourceType::file:
            return fs::path(originalSource.value).filename().string();
        case IconSource::SourceType::app:
            break;
    }
    return originalSource.value;
}

// A stored file name is used only as its own last path component: never a way out of the folder.
bool CustomIconManager::isPlainName(const std::string& name) {
    // "logo.png" passes, "a/logo.png" and ".." do not. A null byte is refused because the system's
    // file calls would end the name there and reach another file than the one named.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && fs::path(name).filename().string() == name;
}

namespace {

// Shared by saveIcon, which refuses early, and writeLibrary, which guards every write of the
// index.
constexpr const char* kIndexPendingText = "The icon library is still being read; try again in a moment.";

// The index as the disk holds it, and whether it was there and read. Any thread; blocks on the disk.
template <class State>
std::pair<CustomIconLibrary, State> readLibrary(const fs::path& file) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link that leads nowhere does not count as
    // missing. The difference matters later: writeLibrary moves an unreadable index aside, but has
    // nothing to keep when there was none.
    if (!fs::exists(fs::symlink_status(file, error))) return {{}, State::missing};
    const auto text = platform::readWholeFile(file, CustomIconManager::kMaximumIndexBytes);
    if (!text) return {{}, State::unreadable};
    // Text that does not decode is reported like a file that could not be read, so that its
    // content is kept and not taken for an empty library.
    try {
        return {decodeJsonText<CustomIconLibrary>(*text), State::readable};
    } catch (const std::exception&) {
        return {{}, State::unreadable};
    }
}

// The address as it may be logged: no user name, password, query or fragment, which can carry
// tokens.
std::string loggableAddress(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
}

}  // namespace

CustomIconManager::CustomIconManager(fs::path iconsDirectory, const platform::Clock& clock)
    : clock_(clock), iconsDirectory_(std::move(iconsDirectory)), iconCache_(kCacheLimit) {
    loadIndex();
    // The count is 0 as well when the disk has not answered within the wait.
    log_.info("CustomIconManager initialized with " + std::to_string(library_.items.size()) + " icons");
}

// The flag is cleared first, so an answer that still arrives sees false and leaves the manager
// alone, even if something else keeps the flag itself alive.
CustomIconManager::~CustomIconManager() {
    *alive_ = false;
    // The shared library goes at exit, after the application object: its network access is then
    // left as it is rather than torn down without an event loop.
    if (network_ && !QCoreApplication::instance()) {
        static QNetworkAccessManager* const leftAtExit = network_.release();
        (void)leftAtExit;
    }
}

// Made on the first call, which reads the index and so can block for up to kIndexWaitMilliseconds.
CustomIconManager& CustomIconManager::shared() {
    static CustomIconManager manager(platform::Paths::applicationSupport() / "icons");
    return manager;
}

void CustomIconManager::loadIndex() {
    // Read where a hung disk holds only its own thread; a disk that answers is waited for, so the
    // library is there when the first dock is drawn.
    struct Reading {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<std::pair<CustomIconLibrary, IndexState>> result;
    };
    // Held by shared pointer because the wait below may be given up while the other thread has yet
    // to store its result and signal.
    auto reading = std::make_shared<Reading>();
    // Numbers this reading. If reloadLibrary starts another before this one answers, the numbers
    // differ and the older answer is dropped.
    const std::uint64_t serial = ++indexSerial_;
    indexPending_ = true;
    // Changed without a lock here and by the late answer on the main thread, so the manager has to
    // be used from that thread.
    library_ = {};
    platform::runDiskQuestion(
        iconsDirectory_.string(), [reading, folder = iconsDirectory_, file = libraryURL(), serial,
                                   alive = std::weak_ptr<bool>(alive_), self = this] {
            // Made here too: the folder itself may be on the disk that does not answer.
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            auto read = readLibrary<IndexState>(file);
            {
                // The result is stored as a copy, because the same reading is also sent to the
                // main thread below.
                std::lock_guard lock(reading->mutex);
                reading->result = read;
            }
            reading->done.notify_all();
            // Sent every time, whether or not the wait succeeded. If it did, indexPending_ is
            // already false and this does nothing; if the wait ran out, this is how the index gets
            // in.
            platform::answerOnMainThread([alive, self, serial, read = std::move(read)]() mutable {
                const auto living = alive.lock();
                if (living && *living && self->indexPending_ && self->indexSerial_ == serial)
                    self->indexArrived(std::move(read.first), read.second);
            });
        });
    // The predicate covers a result stored before the wait begins, whose notification would
    // otherwise be missed, and wakeups without a result.
    std::unique_lock lock(reading->mutex);
    if (reading->done.wait_for(lock, std::chrono::milliseconds(kIndexWaitMilliseconds),
                               [&] { return reading->result.has_value(); })) {
        auto [library, state] = std::move(*reading->result);
        lock.unlock();
        indexArrived(std::move(library), state);
        return;
    }
    log_.error("The icon library " + libraryURL().string() +
               " does not answer; custom icons show their stand-ins until it does");
}

// Called from loadIndex when the disk answers in time, else from the late answer. The new state is
// complete before the waiters are called, since their callbacks may come back to the manager.
void CustomIconManager::indexArrived(CustomIconLibrary library, IndexState state) {
    indexPending_ = false;
    library_ = std::move(library);
    unreadableIndex_ = state == IndexState::unreadable;
    forgetReadings();
    // Those who asked while it was on its way ask again now.
    for (auto& [key, waiters] : std::exchange(awaitingIndex_, {})) {
        const auto id = Uuid::parse(key.toStdString());
        if (!id) continue;
        for (auto& waiter : waiters) {
            // A waiter whose receiver has been destroyed is passed over; one that never named a
            // receiver still gets its answer.
            if (waiter.hasReceiver && !waiter.receiver) continue;
            // The callback is handed along with the question, and is called here only if the
            // picture is there at once.
            if (const auto image = iconIfLoaded(*id, waiter.receiver, waiter.arrived)) waiter.arrived(*image);
        }
    }
}

// Empties the cache too, so pictures of the old library are not served for the new one. The
// library itself is empty until the index has arrived.
void CustomIconManager::reloadLibrary() {
    iconCache_.clear();
    loadIndex();
}

void CustomIconManager::forgetReadings() {
    // Readings under way still answer, and are then dropped as stale.
    ++readingGeneration_;
    unreadable_.clear();
    readings_.clear();
}

// Adding.

void CustomIconManager::downloadIcon(const std::string& address,
                                     const std::optional<std::string>& associatedAppName,
                                     std::function<void(CustomIconOutcome)> completion) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only web addresses: a file, data or other scheme would read what the user did not mean to
    // hand over as "a download".
    const QString scheme = url.scheme().toLower();
    // The host is required as well, since an address may have the right scheme and still name no
    // server. This failure is reported before downloadIcon returns, unlike the later ones.
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        completion(CustomIconError::invalidURL());
        return;
    }
    log_.info("Downloading icon from: " + loggableAddress(url));
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    QNetworkReply* reply = network_->get(request);

    // The outcome is decided once: by the reply's end, the size cap or the time limit.
    struct Transfer {
        bool decided = false;
        std::string failure;
    };
    auto transfer = std::make_shared<Transfer>();
    // A child of the reply, so the timer goes with it and cannot fire for a transfer that is gone.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, transfer] {
        // Noted before the abort, because aborting leads to the finished handler, which reads this
        // text to tell a timeout from other ends.
        transfer->failure = "The request timed out.";
        reply->abort();
    });
    timer->start(downloadTimeout_);
    // Beside the icons it may become: a body near its cap costs no memory while it arrives.
    const auto body = BoundedDownload::startToFile(*reply, kMaxDownloadBytes, iconsDirectory_);
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [this, alive = std::weak_ptr<bool>(alive_), reply, transfer, body, address, associatedAppName,
         completion = std::move(completion)] {
            // Asked for before any return, so each path frees the reply; it cannot be deleted
            // directly while its own signal is being handled.
            reply->deleteLater();
            if (transfer->decided) return;
            transfer->decided = true;
            const auto living = alive.lock();
            if (!living || !*living) return;
            // A response of any status counts as an answer: its body is judged as a picture. Only a
            // transfer that brought no response fails as a download.
            const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            std::optional<platform::PartialFile> file = body->takeFile(*reply);
            // No file and no earlier reason means the body was given up on the way: a write
            // failure names itself, and without one the size cap was the cause.
            if (!file && transfer->failure.empty())
                transfer->failure = body->writeFailure().empty()
                                        ? std::string("The file is too large.")
                                        : "The download could not be stored: " + body->writeFailure();
            // The noted reason comes before the reply's own error, which after an abort would only
            // say that the transfer was cancelled. A 404 answer with a picture as its body becomes
            // an icon, while one with a web page goes on to fail as invalid image data.
            if (!transfer->failure.empty())
                finishDownload(address, associatedAppName, completion, std::nullopt, transfer->failure);
            else if (!answered && reply->error() != QNetworkReply::NoError)
                finishDownload(address, associatedAppName, completion, std::nullopt,
                               reply->errorString().toStdString());
            else
                finishDownload(address, associatedAppName, completion, std::move(file), {});
        });
}

// Either body holds the downloaded file, and failure is not looked at, or body is empty and
// failure says why. completion is called once on each path, except when the manager is gone by
// then.
void CustomIconManager::finishDownload(const std::string& address,
                                       const std::optional<std::string>& associatedAppName,
                                       const std::function<void(CustomIconOutcome)>& completion,
                                       std::optional<platform::PartialFile> body,
                                       const std::string& failure) {
    if (!body) {
        log_.error("Download failed: " + failure);
        completion(CustomIconError::downloadFailed(failure));
        return;
    }
    // Decoded on a file reader; the body's file goes with the reading.
    auto file = std::make_shared<platform::PartialFile>(std::move(*body));
    // No receiver is named, so the alive_ check in the answer is what guards against a manager
    // destroyed during the decoding.
    platform::readAwayFromMainThread<QImage>(
        nullptr, file->path().string(),
        [file]() mutable {
            QImage image;
            try {
                image = readIconImageFile(file->path());
            } catch (const platform::UnreadableFileError&) {
            }
            file.reset();
            return image;
        },
        [this, alive = std::weak_ptr<bool>(alive_), address, associatedAppName, completion](QImage image) {
            const auto living = alive.lock();
            if (!living || !*living) return;
            if (image.isNull()) {
                log_.error("Invalid image data from URL");
                completion(CustomIconError::invalidImageData());
                return;
            }
            // The outcome is settled first and completion called outside the try block: an error
            // thrown by completion itself is then not mistaken for a failed save and reported a
            // second time.
            std::optional<CustomIconOutcome> outcome;
            try {
                outcome.emplace(saveIcon(image, {IconSource::SourceType::url, address}, associatedAppName));
            } catch (const CustomIconError& error) {
                outcome.emplace(error);
            }
            completion(std::move(*outcome));
        });
}

namespace {

// A picture read from a user's file, or why there is none.
using ReadPicture = CustomIconManager::ReadPicture;

ReadPicture readPictureFile(const fs::path& file) {
    try {
        QImage image = readIconImageFile(file);
        if (image.isNull()) return CustomIconError::invalidImageData();
        return image;
    } catch (const platform::UnreadableFileError& error) {
        // A file that is simply missing or closed to us holds no readable image; one of another kind
        // says which it is.
        if (error.reason() == platform::UnreadableFileError::Reason::failed)
            return CustomIconError::invalidImageData();
        return CustomIconError::unreadableFile(error.what());
    }
}

}  // namespace

CustomIconManager::ReadPicture CustomIconManager::readPicture(const fs::path& file) {
    return readPictureFile(file);
}

Uuid CustomIconManager::importIcon(const fs::path& file,
                                   const std::optional<std::string>& associatedAppName) {
    return importPicture(readPictureFile(file), file, associatedAppName);
}

// The saving half of importIcon, for a picture that was read beforehand. It throws the error the
// picture carries or the one saveIcon raises; file is used just for the log and as the recorded
// source, and is not opened again.
Uuid CustomIconManager::importPicture(const ReadPicture& picture, const fs::path& file,
                                      const std::optional<std::string>& associatedAppName) {
    log_.info("Importing icon from file: " + file.string());
    if (const auto* error = std::get_if<CustomIconError>(&picture)) {
        log_.error("Failed to import icon from " + file.string() + ": " + error->what());
        throw *error;
    }
    return saveIcon(std::get<QImage>(picture), {IconSource::SourceType::file, file.string()},
                    associatedAppName);
}

CustomIconImports CustomIconManager::importIcons(const std::vector<fs::path>& files,
                                                 const std::optional<std::string>& associatedAppName) {
    CustomIconImports results;
    // Each file gets one entry, in the given order, and a failure becomes that file's result
    // without stopping the rest.
    for (const auto& file : files) {
        try {
            results.emplace_back(file, importIcon(file, associatedAppName));
        } catch (const CustomIconError& error) {
            results.emplace_back(file, error);
        }
    }
    return results;
}

void CustomIconManager::importIconsInBackground(std::vector<fs::path> files,
                                                std::optional<std::string> associatedAppName,
                                                QObject* context,
                                                std::function<void(CustomIconImports)> done) {
    // Each file's picture as it is decided; saved strictly in the given order, as its turn comes.
    struct Import {
        std::vector<fs::path> files;
        std::optional<std::string> associatedAppName;
        // One slot per file, empty until that file is read, has failed or has run out of time.
        std::vector<std::optional<ReadPicture>> pictures;
        // Its size is also the index of the next file to be saved.
        CustomIconImports results;
        std::function<void(CustomIconImports)> done;
    };
    auto import = std::make_shared<Import>();
    import->pictures.resize(files.size());
    import->files = std::move(files);
    import->associatedAppName = std::move(associatedAppName);
    import->done = std::move(done);
    // Saves from the front as far as pictures are there, and stops at the first gap. With three
    // files of which the last is read first, nothing is saved yet; when the first arrives it alone
    // is saved, and when the second arrives it and the waiting third follow, and then done is
    // called.
    const auto saveReady = [this, import] {
        while (import->results.size() < import->files.size()) {
            auto& picture = import->pictures[import->results.size()];
            if (!picture) return;
            const fs::path& file = import->files[import->results.size()];
            if (auto* error = std::get_if<CustomIconError>(&*picture)) {
                log_.error("Failed to import icon from " + file.string() + ": " + error->what());
                import->results.emplace_back(file, *error);
            } else {
                try {
                    import->results.emplace_back(file, saveIcon(std::get<QImage>(*picture),
                                                                {IconSource::SourceType::file, file.string()},
                                                                import->associatedAppName));
                } catch (const CustomIconError& error) {
                    import->results.emplace_back(file, error);
                }
            }
            // Lets go of the pixels as soon as they are saved, so that a long list does not keep
            // all its pictures in memory.
            picture.reset();
        }
        // Emptied before it is called, so done cannot run twice and what it captured is released
        // afterwards.
        if (import->done) std::exchange(import->done, nullptr)(std::move(import->results));
    };
    // No reading will ever answer for an empty list, so done is called right here with empty
    // results.
    if (import->files.empty()) return saveReady();
    const QPointer<QObject> receiver(context);
    for (std::size_t index = 0; index < import->files.size(); ++index) {
        const fs::path file = import->files[index];
        log_.info("Importing icon from file: " + file.string());
        const auto decide = [import, index, receiver, saveReady,
                             alive = std::weak_ptr<bool>(alive_)](ReadPicture picture) {
            const auto living = alive.lock();
            // A null context counts as gone, so it has to be a live object whenever there are
            // files. Once it is destroyed nothing more is saved and done is not called.
            if (!living || !*living || !receiver || import->results.size() > index || import->pictures[index])
                return;
            import->pictures[index] = std::move(picture);
            saveReady();
        };
        // When the deadline passes, the slot is filled with an error. Without that, one file on a
        // hung disk would hold up all those after it.
        platform::readAwayFromMainThread<ReadPicture>(
            context, file.string(), [file] { return readPictureFile(file); }, decide,
            kImportDeadlineMilliseconds,
            [decide, file] {
                decide(CustomIconError::unreadableFile(platform::UnreadableFileError::tooSlow(file).what()));
            });
    }
}

// Stores the picture as "<id>.png" and lists it in the index, or throws CustomIconError and takes
// the new entry back. The three ways of adding an icon all end here, so the size limit applies to
// each of them.
Uuid CustomIconManager::saveIcon(const QImage& image, const IconSource& source,
                                 const std::optional<std::string>& associatedAppName) {
    // Refused before anything is written: an entry added now would be lost when the index arrives
    // and replaces library_.
    if (indexPending_) throw CustomIconError::saveFailed(kIndexPendingText);
    const Uuid id = Uuid::generate();
    const std::string filename = id.toString() + ".png";
    const fs::path file = iconsDirectory_ / filename;

    // Sizes in points: a picture larger than the target is drawn again at the target size with
    // twice as many pixels, so it stays sharp on dense screens; smaller ones are kept as they are.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // A picture of 1000 by 500 pixels at a ratio of 2 is 500 by 250 points, with an aspect of 2.
    // If that is above a target of T, it becomes T by T/2 points, drawn with 2T by T pixels.
    double width = image.width() / ratio, height = image.height() / ratio;
    QImage stored = image;
    if (width > 0 && height > 0 && std::max(width, height) > kTargetIconSize) {
        const double aspect = width / height;
        if (height >= width) {
            width = aspect * kTargetIconSize;
            height = kTargetIconSize;
        } else {
            width = kTargetIconSize;
            height = kTargetIconSize / aspect;
        }
        stored = IconImage::resizedImage(image, Size{width, height}, 2);
    }

    try {
        // Written ahead of the index, so a failure here leaves library_ as it was and nothing to
        // undo.
        IconImage::writePNG(stored, file);
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to save icon: ") + error.what());
        throw CustomIconError::saveFailed(error.what());
    }

    // Width and height are recorded in points, not pixels, with any fraction cut off.
    library_.items.push_back({id, filename, source, associatedAppName, clock_.now(),
                              static_cast<std::int64_t>(width), static_cast<std::int64_t>(height),
                              std::nullopt});
    // An icon the index does not list would be gone after a restart: either both reach the disk
    // or neither stays.
    try {
        writeLibrary();
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to save icon library: ") + error.what());
        // The new entry is still the last one, so this removes exactly what was added above; the
        // picture file follows.
        library_.items.pop_back();
        std::error_code ignored;
        fs::remove(file, ignored);
        throw CustomIconError::saveFailed(error.what());
    }
    // Reached only after both writes, so the cache does not offer an icon that was taken back.
    iconCache_.insert(QString::fromStdString(id.toString()), new QImage(stored));
    log_.info("Icon saved successfully: " + id.toString());
    return id;
}

std::vector<CustomIconLibraryItem> CustomIconManager::allIcons(
    const std::optional<std::string>& prioritizing) const {
    auto items = library_.items;
    const auto newestFirst = [](const auto& a, const auto& b) { return a.addedDate > b.addedDate; };
    if (!prioritizing) {
        std::stable_sort(items.begin(), items.end(), newestFirst);
        return items;
    }
    // Splits the list into the icons of the given app and the others, then sorts each part by
    // itself. Icons without an app name fall into the second part, and those with equal dates keep
    // their library order.
    const auto own = std::stable_partition(
        items.begin(), items.end(),
        [&](const CustomIconLibraryItem& item) { return item.associatedAppName == prioritizing; });
    std::stable_sort(items.begin(), own, newestFirst);
    std::stable_sort(own, items.end(), newestFirst);
    return items;
}

std::vector<CustomIconLibraryItem> CustomIconManager::searchIcons(const std::string& query) const {
    // An empty query gives everything, newest first, whereas matches for a real query come in
    // library order. Names and source are compared in lower case, so "LOGO" finds "logo.png".
    if (query.empty()) return allIcons();
    const QString needle = QString::fromStdString(query).toLower();
    const auto contains = [&](const std::string& text) {
        return QString::fromStdString(text).toLower().contains(needle);
    };
    std::vector<CustomIconLibraryItem> found;
    for (const auto& item : library_.items)
        if ((item.displayName && contains(*item.displayName)) ||
            (item.associatedAppName && contains(*item.associatedAppName)) ||
            contains(item.originalSource.value))
            found.push_back(item);
    return found;
}

// Changing.

bool CustomIconManager::deleteIcon(const Uuid& id) {
    const auto found = std::find_if(library_.items.begin(), library_.items.end(),
                                    [&](const auto& item) { return item.id == id; });
    if (found == library_.items.end()) return false;
    // An entry with any other kind of name is dropped from the index without touching a file, as
    // the name could lead out of the icon folder.
    if (isPlainName(found->filename)) {
        std::error_code ignored;
        fs::remove(iconsDirectory_ / found->filename, ignored);
    }
    library_.items.erase(found);
    // The result is true even if the index could not be written: the entry is gone from memory,
    // and the failure is just logged.
    saveLibrary();
    iconCache_.remove(QString::fromStdString(id.toString()));
    unreadable_.erase(QString::fromStdString(id.toString()));
    log_.info("Icon deleted: " + id.toString());
    return true;
}

bool CustomIconManager::renameIcon(const Uuid& id, const std::string& name) {
    const auto found = std::find_if(library_.items.begin(), library_.items.end(),
                                    [&](const auto& item) { return item.id == id; });
    if (found == library_.items.end()) return false;
    // An empty name removes the given one, so displayTitle falls back to the source.
    found->displayName = name.empty() ? std::nullopt : std::optional<std::string>(name);
    saveLibrary();
    log_.info("Icon renamed: " + id.toString() + " -> " + name);
    return true;
}

void CustomIconManager::writeLibrary() {
    // The index on disk lists icons this library has not heard of yet: it is not written over.
    if (indexPending_) throw std::runtime_error(kIndexPendingText);
    const fs::path index = libraryURL();
    // An index that did not read holds the entries of every icon in the folder: it is kept beside
    // the new one, never written over.
    if (unreadableIndex_) {
        // If the old index has vanished meanwhile there is nothing to keep. If it cannot be moved,
        // the throw leaves unreadableIndex_ set, and the next write tries again before it may
        // replace the file.
        std::error_code error;
        if (fs::exists(fs::symlink_status(index, error)) &&
            !platform::moveAside(index, ".corrupt-" + backupTimeStamp(clock_.now())))
            throw std::runtime_error("The unreadable icon library could not be moved aside");
        unreadableIndex_ = false;
    }
    platform::writeFileAtomically(index, writeJson(encodeJson(library_), {.pretty = true}));
    // Read back and decoded under the same limit as in loadIndex, so an index that would not load
    // at the next start is reported now, while saveIcon can still take its entry back.
    const auto written = platform::readWholeFile(index, kMaximumIndexBytes);
    if (!written) throw std::runtime_error("The icon library could not be read back");
    (void)decodeJsonText<CustomIconLibrary>(*written);
}

// For changes that stay in memory even when the disk refuses them. Since the whole library is
// written each time, the next write that succeeds carries them along; saveIcon calls writeLibrary
// directly because it has to know.
void CustomIconManager::saveLibrary() {
    try {
        writeLibrary();
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to save icon library: ") + error.what());
    }
}

}  // namespace wharfside
