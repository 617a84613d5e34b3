#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/Log.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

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

// Why an icon could not be added, with the sentence people are shown.
class CustomIconError : public std::runtime_error {
  public:
    enum class Code { saveFailed, invalidImageData };
    CustomIconError(Code code, std::string description)
        : std::runtime_error(std::move(description)), code_(code) {}
    static CustomIconError invalidImageData() {
        return {Code::invalidImageData, "The file does not contain a valid image"};
    }
    static CustomIconError saveFailed(const std::string& reason) {
        return {Code::saveFailed, "Failed to save icon: " + reason};
    }
    Code code() const { return code_; }

  private:
    Code code_;
};

// The library of pictures people give dock items in place of their own icons: one PNG per icon in
// one folder, described by the index "library.json" beside them. Everything else refers to an icon
// by its id only. Every change is written when it is made. Main thread.
class CustomIconManager {
  public:
    // Pictures are never stored larger than this on their longer side (points).
    static constexpr double kTargetIconSize = 512;

    // The library in the folder (made when missing); an index that is missing or does not read in
    // every part gives an empty library of version 1, and the file stays until the next write.
    explicit CustomIconManager(std::filesystem::path iconsDirectory,
                               const platform::Clock& clock = platform::Clock::system());
    // The user's library: "icons" in the application's data folder; made on first use.
    static CustomIconManager& shared();

    const std::filesystem::path& iconsDirectory() const { return iconsDirectory_; }
    std::filesystem::path libraryURL() const { return iconsDirectory_ / "library.json"; }
    const CustomIconLibrary& library() const { return library_; }
    // Every icon, newest first; icons added at the same moment keep their library order.
    std::vector<CustomIconLibraryItem> allIcons() const;

    // Reads an image file and adds it; the new icon. Throws CustomIconError.
    Uuid importIcon(const std::filesystem::path& file,
                    const std::optional<std::string>& associatedAppName = std::nullopt);
    // Scales the picture down to the target size (never up, aspect kept), writes it and adds its
    // entry; the new icon. Throws CustomIconError when the picture cannot be written.
    Uuid saveIcon(const QImage& image, const IconSource& source,
                  const std::optional<std::string>& associatedAppName = std::nullopt);
    // Removes the picture and the entry; false for an unknown icon. Items that show it keep the id.
    bool deleteIcon(const Uuid& id);
    // Sets the display name (an empty one removes it); false for an unknown icon.
    bool renameIcon(const Uuid& id, const std::string& name);

    // Writes the index and reads it back as a check; throws what any step throws.
    void writeLibrary() const;
    // The same, with a failure only logged.
    void saveLibrary() const;

  private:
    const platform::Clock& clock_;
    std::filesystem::path iconsDirectory_;
    CustomIconLibrary library_;
    platform::Log log_{"CustomIcons"};
};

}  // namespace wharfside
