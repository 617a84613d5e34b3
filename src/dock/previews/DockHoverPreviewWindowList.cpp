/*
 * Joins what the window list reports about an application with the window service's descriptors,
 * matching them by window number, and turns the windows that pass the checks into cards. A build
 * first settles the candidates, then filters each one, fills in title, states and picture, and
 * sorts at the very end, so the card limit cuts the list in candidate order and not in sorted
 * order. Pictures pass through a store shared by all builds and guarded by one mutex; it is keyed
 * by the application's first process and the window number, and is pruned to the qualifying
 * windows after each completed build.
 */
#include "dock/previews/DockHoverPreviewWindowList.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "dock/previews/WindowImageCapture.h"
#include "model/AppSettings.h"
#include "platform/AccessibilityManager.h"
#include "platform/CanonicalText.h"

namespace wharfside {

namespace {

// Windows parked this far off screen are minimised ones.
constexpr double kParkedCoordinate = -10000;
// The frame of a window that nothing describes.
const Rect kFallbackFrame(0, 0, 1280, 720);

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// A side of exactly the minimum passes. Applied twice in a build: to the records of the window
// list, and again to the frame finally chosen, which may come from a descriptor instead.
bool isLargeEnough(const Rect& frame) {
    return frame.width() >= AppWindowToggleService::minimumPreviewWindowSize &&
           frame.height() >= AppWindowToggleService::minimumPreviewWindowSize;
}

double area(const Rect& frame) {
    return frame.width() * frame.height();
}

// False as soon as either set is empty, so a window whose desktops are unknown never counts as
// sharing one; the caller has to treat that case by itself.
bool shareSpace(const std::set<int>& a, const std::set<int>& b) {
    return std::any_of(a.begin(), a.end(), [&b](int space) { return b.contains(space); });
}

// A stable sort that asks nothing of the order but "goes before": the position order's tolerance
// makes it intransitive, which std::stable_sort may not be given.
template <typename Precedes>
void insertionSort(std::vector<DockHoverPreviewWindow>& windows, Precedes precedes) {
    // Neighbours are swapped only when the later one strictly precedes, so equal windows keep
    // their order. The inner index only falls, so the loops end whatever the comparison answers.
    // The cost is quadratic in the number of cards, which a build limits beforehand.
    for (std::size_t i = 1; i < windows.size(); ++i)
        for (std::size_t j = i; j > 0 && precedes(windows[j], windows[j - 1]); --j)
            std::swap(windows[j], windows[j - 1]);
}

}  // namespace

PreviewListSettings PreviewListSettings::from(const AppSettings& settings) {
    PreviewListSettings s;
    s.excludedAppNames = settings.excludedAppNames();
    s.windowTitleFilters = settings.windowTitleFilters();
    s.includeMinimizedWindows = settings.previewIncludeMinimizedWindows();
    s.includeHiddenWindows = settings.previewIncludeHiddenWindows();
    s.showCurrentSpaceOnly = settings.previewShowCurrentSpaceOnly();
    s.maxRows = settings.previewMaxRows();
    s.maxColumns = settings.previewMaxColumns();
    s.captureQuality = settings.windowImageCaptureQuality();
    s.sortOrder = settings.previewSortOrder();
    return s;
}

std::size_t maxPreviewWindowCount(const PreviewListSettings& settings) {
    // With 2 rows and 3 columns the grid is 6 and the result is 8; with 4 by 4 it is 16. A product
    // of zero or below also ends at 8, so the cast to an unsigned size never meets a negative
    // number.
    const std::int64_t grid = settings.maxRows * settings.maxColumns;
    return static_cast<std::size_t>(std::max<std::int64_t>(grid, 8));
}

std::vector<DockHoverPreviewWindow> sortPreviewWindows(std::vector<DockHoverPreviewWindow> windows,
                                                       PreviewSortOrder order) {
    switch (order) {
        case PreviewSortOrder::mostRecentFirst:
            break;
        case PreviewSortOrder::alphabetical:
            insertionSort(windows, [](const DockHoverPreviewWindow& a, const DockHoverPreviewWindow& b) {
                return QString::compare(qt(a.title), qt(b.title), Qt::CaseInsensitive) < 0;
            });
            break;
        case PreviewSortOrder::byCreationTime:
            // No creation time is compared, as a card carries none: the result depends wholly on
            // the order in which the list came in, so nothing may reorder it before this.
            std::reverse(windows.begin(), windows.end());
            break;
        case PreviewSortOrder::byScreenPosition:
            insertionSort(windows, [](const DockHoverPreviewWindow& a, const DockHoverPreviewWindow& b) {
                // Tops at 0, 0.8 and 1.6 show why this order is intransitive: the first and second
                // count as one row, so do the second and third, yet the first and third differ by
                // 1.6 and are ordered by height.
                if (std::abs(a.frame.minY() - b.frame.minY()) > 1) return a.frame.minY() < b.frame.minY();
                return a.frame.minX() < b.frame.minX();
            });
            break;
    }
    return windows;
}

std::optional<QImage> DockHoverPreviewWindowList::capturePreviewImage(
    std::uint32_t windowID, WindowImageCaptureQuality quality) const {
    if (!c_.capture) return std::nullopt;
    // The store is not touched here; the caller keeps the picture. Qualities other than `best` are
    // all passed on as the same false.
    auto image = c_.capture->captureWindowImage(windowID, quality == WindowImageCaptureQuality::best);
    // One point per pixel, whatever the capture's scale.
    if (image) image->setDevicePixelRatio(1.0);
    return image;
}

bool DockHoverPreviewWindowList::isBrowserStripInsideLargerWindow(
    const Rect& frame, std::uint32_t windowID, const std::map<std::uint32_t, Rect>& serverFrames) const {
    if (!c_.windows.isWideShortStrip(frame)) return false;
    for (const auto& [number, other] : serverFrames) {
        // Other strips are passed over, so two strips lying on each other do not rule each other
        // out; it takes a window of ordinary shape to do that.
        if (number == windowID || c_.windows.isWideShortStrip(other)) continue;
        // A strip of 1000 by 40 has an area of 40000, so the other window must cover more than
        // 120000; one of 1000 by 120 is still too small.
        if (area(other) <= 3 * area(frame)) continue;
        const double sharedWidth = overlapWidth(frame, other);
        if (!(sharedWidth > 0 && overlapHeight(frame, other) > 0)) continue;
        // Measured against the narrower of the two. A strip 1000 wide that shares 700 with a
        // window 1200 wide gives 0.7 and is dropped; sharing 500 gives 0.5 and the search goes on
        // with the next window.
        if (sharedWidth / std::min(frame.width(), other.width()) >= 0.6) return true;
    }
    return false;
}

std::vector<DockHoverPreviewWindow> DockHoverPreviewWindowList::buildPreviewWindows(const Request& request) {
    const PreviewListSettings& settings = request.settings;
    const platform::RunningApplication& application = request.application;
    AppWindowToggleService& service = c_.windows;
    // Kept under the application's first process; its windows are those of all of them.
    const int pid = service.applicationKey(application.pid);
    const QString name = qt(request.displayName);
    // The whole name has to match, case aside; a part of it is not enough. Returning here also
    // skips the pruning, so pictures kept earlier stay in the store.
    for (const auto& excluded : settings.excludedAppNames)
        if (QString::compare(name, qt(excluded), Qt::CaseInsensitive) == 0) return {};

    // One snapshot serves both the visible desktops and the records, so the two agree.
    // `serverRecords` points into this vector and `descriptorByID` into the next, so neither may
    // be changed or go away before the loop over the candidates is done.
    const std::vector<platform::WindowListEntry> records = service.allWindowsSnapshot();
    // Descriptors handed in with the request win, even when a refresh is asked for as well.
    const std::vector<PreviewWindowDescriptor> descriptors =
        request.descriptors          ? *request.descriptors
        : request.refreshDescriptors ? service.refreshPreviewDescriptors(application)
                                     : service.previewDescriptors(application);
    std::map<std::uint32_t, const PreviewWindowDescriptor*> descriptorByID;
    for (const auto& descriptor : descriptors) descriptorByID.emplace(descriptor.windowID, &descriptor);

    const bool trusted = !c_.accessibility || c_.accessibility->isTrusted();
    const bool browser = AppWindowToggleService::isBrowser(application);
    const std::set<int> visibleSpaces = service.currentSpaceIDs(records);

    std::vector<std::uint32_t> serverOrder;
    std::map<std::uint32_t, const platform::WindowListEntry*> serverRecords;
    std::map<std::uint32_t, Rect> serverFrames;
    for (const auto& record : records) {
        if (!service.isApplicationWindow(record, pid)) continue;
        const auto number = AppWindowToggleService::windowNumber(record);
        if (!number || !record.topLeftFrame || !isLargeEnough(*record.topLeftFrame)) continue;
        // The first record of a window number wins, and a repeated one is left out of the order
        // too. The separate vector is needed because the maps sort by number and would lose the
        // order of the window list.
        if (!serverRecords.emplace(*number, &record).second) continue;
        serverOrder.push_back(*number);
        serverFrames.emplace(*number, *record.topLeftFrame);
    }

    std::vector<std::uint32_t> candidates = serverOrder;
    // With trust and at least one descriptor, the descriptors decide both which windows are looked
    // at and in what order. Otherwise the window list does. A candidate may therefore lack a
    // record or a descriptor, and both pointers below are tested before use.
    if (trusted && !descriptors.empty()) {
        candidates.clear();
        for (const auto& descriptor : descriptors) candidates.push_back(descriptor.windowID);
    }

    const std::size_t maxCount = maxPreviewWindowCount(settings);
    std::set<std::uint32_t> qualified;
    std::vector<DockHoverPreviewWindow> cards;
    for (const std::uint32_t number : candidates) {
        const auto recordFound = serverRecords.find(number);
        const platform::WindowListEntry* record =
            recordFound == serverRecords.end() ? nullptr : recordFound->second;
        const auto descriptorFound = descriptorByID.find(number);
        const PreviewWindowDescriptor* descriptor =
            descriptorFound == descriptorByID.end() ? nullptr : descriptorFound->second;
        const PreviewWindowState* state = descriptor ? &descriptor->state : nullptr;
        const std::set<int> spaces = service.spaceIDs(number);

        // A descriptor alone is not enough: a window missing from the gathered records must at
        // least be placed on some desktop.
        if (!record && spaces.empty()) continue;
        const double alpha = record ? record->alpha : 1.0;
        const Rect frame = record && record->topLeftFrame    ? *record->topLeftFrame
                           : descriptor && descriptor->frame ? *descriptor->frame
                                                             : kFallbackFrame;
        if (!isLargeEnough(frame)) continue;
        if (browser && isBrowserStripInsideLargerWindow(frame, number, serverFrames)) continue;
        const bool onScreen = record       ? record->isOnscreen
                              : descriptor ? descriptor->isOnScreen
                                           : alpha >= 0.01;
        // The comparison is strict: a left edge at -10001 counts as parked, one at exactly -10000
        // does not. Either axis is enough.
        const bool minimized = (state && state->isMinimized) || frame.minX() < kParkedCoordinate ||
                               frame.minY() < kParkedCoordinate;
        if (minimized && !settings.includeMinimizedWindows) continue;
        // A window reported on screen but almost fully transparent counts as hidden, so the
        // setting for hidden windows decides about it.
        const bool hidden =
            (state && state->isHidden) || request.isApplicationHidden || (onScreen && alpha < 0.01);
        if (hidden && !settings.includeHiddenWindows) continue;
        const bool onVisibleSpace = !spaces.empty() && shareSpace(spaces, visibleSpaces);
        // A window on a shown desktop that is neither on screen, minimised nor hidden is an invisible
        // companion of the application's real windows.
        if (onVisibleSpace && !onScreen && !minimized && !hidden) continue;
        // Minimised and hidden windows are exempt and stay under their own settings. When the
        // desktops of a window are unknown, being on screen stands in for being on a shown
        // desktop.
        if (settings.showCurrentSpaceOnly && !minimized && !hidden &&
            !(spaces.empty() ? onScreen : onVisibleSpace))
            continue;

        // The window list's title is worked out even when the descriptor has one, because the
        // check for missing trust below depends on it. What is shown is the descriptor's title
        // first, then this one, then a made-up one.
        std::string serverTitle = record ? trimmedText(record->name) : std::string();
        if (serverTitle.empty())
            if (const auto title = service.windowServerTitle(number)) serverTitle = trimmedText(*title);
        std::string title = descriptor ? trimmedText(descriptor->title) : std::string();
        if (title.empty()) title = serverTitle;
        if (title.empty()) title = request.displayName + " Window";
        if (!trusted && serverTitle.empty()) continue;
        if (trusted && !state && !descriptors.empty()) continue;
        // Filters see the title as it will be shown, made-up ones included: an untitled window of
        // "Notes" becomes "Notes Window", and a filter "window" removes it.
        const QString shownTitle = qt(title);
        if (std::any_of(settings.windowTitleFilters.begin(), settings.windowTitleFilters.end(),
                        [&shownTitle](const std::string& filter) {
                            // An empty filter is in every title; it filters nothing.
                            return !filter.empty() && shownTitle.contains(qt(filter), Qt::CaseInsensitive);
                        }))
            continue;

        // Noted before the limit is tested, and the loop goes on instead of ending, so windows
        // beyond the limit still count as qualified and keep their stored pictures.
        qualified.insert(number);
        if (cards.size() >= maxCount) continue;

        DockHoverPreviewWindow card;
        if (request.includeImages) {
            if (request.captureFreshImages) {
                card.image = capturePreviewImage(number, settings.captureQuality);
                if (card.image) storeCachedPreviewImage(*card.image, number, pid);
            }
            // Reached when no fresh picture was wanted and also when the capture failed, so a
            // failed capture falls back to the last good picture, and the flag tells the two kinds
            // apart.
            if (!card.image) {
                card.image = cachedPreviewImage(number, pid);
                card.isUsingCachedSnapshot = card.image.has_value();
            }
        }
        card.id = number;
        card.title = std::move(title);
        card.frame = frame;
        card.isOnScreen = onScreen;
        card.isMinimized = minimized;
        card.isHidden = hidden;
        // Without a descriptor the focus and button flags keep their false defaults.
        if (state) {
            card.isFocused = state->isFocused;
            card.canClose = state->canClose;
            card.canMinimize = state->canMinimize;
            card.canMaximize = state->canMaximize;
        }
        cards.push_back(std::move(card));
    }
    pruneCachedPreviewImages(pid, qualified);
    return sortPreviewWindows(std::move(cards), settings.sortOrder);
}

std::optional<QImage> DockHoverPreviewWindowList::cachedPreviewImage(std::uint32_t windowID, int pid) const {
    const std::lock_guard lock(previewImageCacheLock_);
    const auto process = cachedPreviewImagesByPID_.find(pid);
    if (process == cachedPreviewImagesByPID_.end()) return std::nullopt;
    const auto image = process->second.find(windowID);
    if (image == process->second.end()) return std::nullopt;
    // Copying a QImage shares its pixels, so little is done under the lock, and the caller's copy
    // stays valid after the stored one is replaced or pruned.
    return image->second;
}

void DockHoverPreviewWindowList::storeCachedPreviewImage(const QImage& image, std::uint32_t windowID,
                                                         int pid) {
    const std::lock_guard lock(previewImageCacheLock_);
    cachedPreviewImagesByPID_[pid][windowID] = image;
}

void DockHoverPreviewWindowList::pruneCachedPreviewImages(int pid, const std::set<std::uint32_t>& keeping) {
    // A build in which no window qualified ends up here and leaves the pictures for a later one.
    // To drop them all, `removeCachedPreviewImages` is the way.
    if (keeping.empty()) return;
    const std::lock_guard lock(previewImageCacheLock_);
    const auto process = cachedPreviewImagesByPID_.find(pid);
    if (process == cachedPreviewImagesByPID_.end()) return;
    std::erase_if(process->second, [&keeping](const auto& entry) { return !keeping.contains(entry.first); });
    if (process->second.empty()) cachedPreviewImagesByPID_.erase(process);
}

void DockHoverPreviewWindowList::removeCachedPreviewImages(int pid) {
    const std::lock_guard lock(previewImageCacheLock_);
    cachedPreviewImagesByPID_.erase(pid);
}

std::set<std::uint32_t> DockHoverPreviewWindowList::cachedPreviewWindowIDs(int pid) const {
    const std::lock_guard lock(previewImageCacheLock_);
    std::set<std::uint32_t> ids;
    if (const auto process = cachedPreviewImagesByPID_.find(pid); process != cachedPreviewImagesByPID_.end())
        for (const auto& [id, image] : process->second) ids.insert(id);
    return ids;
}

}  // namespace wharfside
