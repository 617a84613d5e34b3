// The library's pictures: read from their files away from the main thread for the windows, or at
// once where a caller may wait on the disk.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <algorithm>

#include "model/CustomIconManager.h"
#include "platform/DiskQuestions.h"
#include "platform/FileReaders.h"
#include "platform/ReadableFile.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// The bytes of an icon's file, or why there are none. Any thread; blocks on the disk.
struct IconFileBytes {
    std::string bytes;
    std::string failure;
};

IconFileBytes readIconFileBytes(const fs::path& file) {
    try {
        return {platform::ReadableFile(file).readAll(CustomIconManager::kMaximumIconFileBytes), {}};
    } catch (const platform::UnreadableFileError& error) {
        return {{}, error.what()};
    }
}

}  // namespace

QImage readIconImage(QIODevice& device, std::int64_t maxDecodedBytes) {
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // A drawing has no pixels of its own: it is rendered as large as a library icon is used.
    if (const QByteArray format = reader.format(); (format == "svg" || format == "svgz") && size.isValid()) {
        size = size.scaled(int(CustomIconManager::kTargetIconSize), int(CustomIconManager::kTargetIconSize),
                           Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    // The header's size decides before any pixel is decoded; formats that do not say are decoded
    // and measured after.
    if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() * 4 > maxDecodedBytes)
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.sizeInBytes() > maxDecodedBytes) return {};
    return image;
}

QImage readIconImageFile(const fs::path& file, std::int64_t maxDecodedBytes) {
    platform::ReadableFile opened(file);
    QFile input;
    if (!input.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw platform::UnreadableFileError(platform::UnreadableFileError::Reason::failed,
                                            "Cannot read " + file.filename().string());
    (void)opened.release();
    return readIconImage(input, maxDecodedBytes);
}
// Reading.

std::optional<QImage> CustomIconManager::iconIfLoaded(const Uuid& id, QObject* context,
                                                      std::function<void(QImage)> arrived) {
    const QString key = QString::fromStdString(id.toString());
    if (const QImage* cached = iconCache_.object(key)) return *cached;
    if (unreadable_.contains(key)) return std::nullopt;
    const auto found = std::find_if(library_.items.begin(), library_.items.end(),
                                    [&](const auto& item) { return item.id == id; });
    if (found == library_.items.end()) {
        // An index still on its way may list it: who asks is told once it is in.
        if (indexPending_) {
            if (arrived)
                awaitingIndex_[key].push_back(
                    {QPointer<QObject>(context), context != nullptr, std::move(arrived)});
            return std::nullopt;
        }
        log_.error("Icon not found in library: " + id.toString());
        unreadable_.insert(key);
        return std::nullopt;
    }
    if (!isPlainName(found->filename)) {
        log_.error("Failed to load icon file: " + found->filename);
        unreadable_.insert(key);
        return std::nullopt;
    }
    const bool asked = readings_.contains(key);
    auto& waiters = readings_[key];
    if (arrived) waiters.push_back({QPointer<QObject>(context), context != nullptr, std::move(arrived)});
    if (asked) return std::nullopt;
    const std::uint64_t generation = readingGeneration_;
    const std::string filename = found->filename;
    const std::int64_t width = found->width;
    const auto alive = std::weak_ptr<bool>(alive_);
    auto self = this;
    platform::askDisk<IconFileBytes>(
        nullptr, (iconsDirectory_ / filename).string(),
        [file = iconsDirectory_ / filename] { return readIconFileBytes(file); },
        [alive, self, key, generation, filename, width](IconFileBytes read) {
            const auto living = alive.lock();
            if (!living || !*living || self->readingGeneration_ != generation) return;
            if (!read.failure.empty()) {
                self->log_.error("Failed to load icon file: " + filename + " (" + read.failure + ")");
                self->pictureArrived(key, generation, {});
                return;
            }
            // Decoding is work for a reader, not for the main thread; the bytes are in memory.
            auto bytes = std::make_shared<std::string>(std::move(read.bytes));
            platform::readAwayFromMainThread<QImage>(
                nullptr, {},
                [bytes, width] {
                    QByteArray data = QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size()));
                    QBuffer buffer(&data);
                    buffer.open(QIODevice::ReadOnly);
                    QImage image = readIconImage(buffer);
                    if (!image.isNull() && width > 0 && image.width() > width)
                        image.setDevicePixelRatio(double(image.width()) / double(width));
                    return image;
                },
                [alive, self, key, generation, filename](QImage image) {
                    const auto living = alive.lock();
                    if (!living || !*living || self->readingGeneration_ != generation) return;
                    if (image.isNull()) self->log_.error("Failed to load icon file: " + filename);
                    self->pictureArrived(key, generation, std::move(image));
                });
        },
        kReadDeadlineMilliseconds,
        [alive, self, key, generation, filename] {
            const auto living = alive.lock();
            if (!living || !*living || self->readingGeneration_ != generation) return;
            // Whoever asks next gets the stand-in at once; the picture still shows if it comes.
            self->log_.error("The icon file " + filename + " does not answer; its stand-in shows");
            self->unreadable_.insert(key);
        });
    return std::nullopt;
}

void CustomIconManager::pictureArrived(const QString& key, std::uint64_t generation, QImage image) {
    if (readingGeneration_ != generation) return;
    auto waiters = std::move(readings_[key]);
    readings_.erase(key);
    if (image.isNull()) {
        unreadable_.insert(key);
        return;
    }
    unreadable_.erase(key);
    iconCache_.insert(key, new QImage(image));
    for (auto& waiter : waiters)
        if (!waiter.hasReceiver || waiter.receiver) waiter.arrived(image);
}

std::optional<QImage> CustomIconManager::loadIcon(const Uuid& id) {
    const QString key = QString::fromStdString(id.toString());
    if (const QImage* cached = iconCache_.object(key)) return *cached;
    const auto found = std::find_if(library_.items.begin(), library_.items.end(),
                                    [&](const auto& item) { return item.id == id; });
    if (found == library_.items.end()) {
        log_.error("Icon not found in library: " + id.toString());
        return std::nullopt;
    }
    QImage image;
    if (isPlainName(found->filename)) {
        const IconFileBytes read = readIconFileBytes(iconsDirectory_ / found->filename);
        QByteArray data = QByteArray::fromRawData(read.bytes.data(), qsizetype(read.bytes.size()));
        QBuffer input(&data);
        if (read.failure.empty() && input.open(QIODevice::ReadOnly)) image = readIconImage(input);
    }
    if (image.isNull()) {
        log_.error("Failed to load icon file: " + found->filename);
        return std::nullopt;
    }
    // The file holds pixels only; the recorded width gives its size in points.
    if (found->width > 0 && image.width() > found->width)
        image.setDevicePixelRatio(static_cast<double>(image.width()) / static_cast<double>(found->width));
    iconCache_.insert(key, new QImage(image));
    return image;
}

}  // namespace wharfside
