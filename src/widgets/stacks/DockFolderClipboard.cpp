/*
 * Carries file lists to and from the clipboard and tells a cut from a copy by a random token
 * stored both there and in this object. A paste begins with readURLs, whose change count and token
 * go back to completePaste afterwards; that call rewrites the clipboard only if both still hold.
 */
#include "widgets/stacks/DockFolderClipboard.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include "platform/FileURLs.h"
#include "platform/Uuid.h"

namespace wharfside {

namespace fs = std::filesystem;

std::string DockFolderClipboard::uriList(const std::vector<fs::path>& paths) {
    std::string text;
    for (const auto& path : paths) text += platform::fileURLText(path) + "\r\n";
    return text;
}

std::vector<fs::path> DockFolderClipboard::localPaths(const std::string& uriList) {
    std::vector<fs::path> paths;
    const QList<QByteArray> lines = QByteArray::fromStdString(uriList).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        // Files on this machine only: another host's path would name a file here by accident.
        if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost"))
            continue;
        // Qt reads a host as a network share; "localhost" is this machine.
        const auto path = platform::localFilePath(url);
        if (path && !path->empty() && path->native().front() == '/') paths.push_back(*path);
    }
    return paths;
}

void DockFolderClipboard::write(const std::vector<fs::path>& urls, bool cut) {
    std::optional<std::string> token;
    // An empty list gets no token even for a cut, so there is never a marker without files.
    if (cut && !urls.empty()) token = Uuid::generate().toString();
    std::vector<platform::ClipboardEntry> entries;
    if (!urls.empty()) entries.push_back({kUriListType, bytesFromString(uriList(urls))});
    if (token) entries.push_back({kCutPasteboardType, bytesFromString(*token)});
    // If the write fails the token is forgotten, and a marker still on the clipboard no longer
    // counts as ours.
    cutToken_ = clipboard_.write(entries) ? token : std::nullopt;
}

std::optional<std::string> DockFolderClipboard::marker() const {
    const auto bytes = clipboard_.data(kCutPasteboardType);
    if (!bytes) return std::nullopt;
    return stringFromBytes(*bytes);
}

DockFolderClipboardContents DockFolderClipboard::readURLs() const {
    DockFolderClipboardContents contents;
    // Counted first: whatever is copied after this reading shows in a later count.
    contents.changeCount = clipboard_.changeCount();
    if (const auto bytes = clipboard_.data(kUriListType)) contents.urls = localPaths(stringFromBytes(*bytes));
    const auto found = marker();
    if (found && cutToken_ && *found == *cutToken_) contents.cutToken = found;
    return contents;
}

void DockFolderClipboard::completePaste(const std::vector<fs::path>& sources, std::int64_t changeCount,
                                        const std::optional<std::string>& cutToken,
                                        const std::map<std::string, fs::path>& replacements) {
    // Copies end here, as they have no token.
    if (!cutToken || clipboard_.changeCount() != changeCount) return;
    const auto found = marker();
    if (!found || *found != *cutToken) return;
    // After a cut of a and b where only b moved, a is written again under a new token. When all
    // moved, the empty list also clears the stored token.
    std::vector<fs::path> remaining;
    for (const auto& source : sources)
        if (!replacements.contains(source.string())) remaining.push_back(source);
    write(remaining, !remaining.empty());
}

}  // namespace wharfside
