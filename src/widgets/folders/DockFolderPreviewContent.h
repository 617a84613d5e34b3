#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>

namespace wharfside {

// What the quick preview shows of one file, read away from the main thread: the picture, the
// beginning of a text, the bytes of a PDF, or nothing but the file's icon and name, with a note
// saying why when the file is of a kind that is never opened.
struct DockFolderPreviewContent {
    enum class Kind { picture, text, pdf, icon, unsupported };
    static constexpr std::int64_t kTextBytes = 256 * 1024;
    // Larger pictures and documents show as their icon: a glance needs no more.
    static constexpr std::int64_t kLargestFile = 64 * 1024 * 1024;
    static constexpr std::int64_t kLargestDecodedPicture = 256 * 1024 * 1024;

    Kind kind = Kind::icon;
    QImage picture;
    QString text;
    QByteArray document;
    QString note;

    // Reads the file: pipes, sockets and devices are known by their kind and never opened (a pipe
    // would wait for a writer); a regular file is opened without waiting and read up to the caps.
    // Any thread; blocks on the disk.
    static DockFolderPreviewContent read(const std::filesystem::path& file);
};

}  // namespace wharfside
