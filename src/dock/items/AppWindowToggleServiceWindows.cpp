// An application's windows as the window service knows them: its window elements with their
// controls, their numbers confirmed against the window list, and the descriptors its menus show.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "dock/items/AppWindowToggleService.h"
#include "dock/items/WindowMatching.h"
#include "model/PerformanceDiagnostics.h"

namespace wharfside {

namespace {

using platform::WindowElement;
using platform::WindowListEntry;

// Missing, empty and blank texts all come out as an empty string, which titlePoints scores as 0,
// so two untitled windows gain nothing from being alike.
std::string trimmed(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text).trimmed().toStdString() : std::string();
}

// Points for two frames that lie close together: both the position and the size within 4 points,
// 40 or 120 points in sum.
int framePoints(const Rect& a, const Rect& b) {
    // Both figures are sums over two axes, not distances. A frame moved 3 points right and 2 down
    // has dp = 5, so it misses the first step and scores 160 instead of 260. The worse of dp and
    // ds decides the step: an unmoved frame that grew by 200 points scores 0.
    const double dp = std::abs(a.minX() - b.minX()) + std::abs(a.minY() - b.minY());
    const double ds = std::abs(a.width() - b.width()) + std::abs(a.height() - b.height());
    if (dp <= 4 && ds <= 4) return 260;
    if (dp <= 40 && ds <= 40) return 160;
    if (dp <= 120 && ds <= 120) return 60;
    return 0;
}

// An empty title is handled first because two empty strings would otherwise count as equal and
// earn 90 points.
int titlePoints(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return 0;
    if (a == b) return 90;
    return containsEitherWay(a, b) ? 40 : 0;
}

// The least score that counts as a match. A frame worth 260 or 160 passes alone, and a loose frame
// needs an equal title (60 + 90 = 150). A loose frame with a partly matching title (60 + 40 = 100)
// fails, and so does any title without frame points, as that gives 90 at most.
constexpr int kMatchThreshold = 140;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// ---- Window elements ----

std::vector<WindowElement> AppWindowToggleService::fetchAXWindows(int pid, AXWindowDiscoveryMode mode) {
    const bool diagnostics = PerformanceDiagnostics::isEnabled();
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::vector<WindowElement>> listed;
    // An empty optional means the list could not be had, which also covers a missing window
    // service. An application without windows gives an empty vector instead and is not logged as
    // an error.
    if (collaborators_.windows) listed = collaborators_.windows->managedWindowElements(processesOf(pid));
    if (!listed && diagnostics)
        PerformanceDiagnostics::logEvent("activation.axWindowsAttributeError", "Activation", [&] {
            return "pid=" + std::to_string(pid) + " axError=listUnreadable";
        });
    // From here on an unreadable list is treated like an empty one, so callers cannot tell the two
    // apart by the result.
    std::vector<WindowElement> windows = listed.value_or(std::vector<WindowElement>{});
    const std::size_t standardCount = windows.size();
    std::size_t discoveredCount = 0;
    // Listed windows stay in front and win over a discovered element with the same number. The
    // check runs against the growing vector, so repeats among the discovered ones are dropped as
    // well, and of several with number 0 one at most is kept.
    if (mode == AXWindowDiscoveryMode::exhaustive) {
        const auto discovered = discoverWindowsByRemoteToken(pid);
        discoveredCount = discovered.size();
        for (const auto& element : discovered)
            if (std::none_of(windows.begin(), windows.end(),
                             [&element](const auto& known) { return known.window == element.window; }))
                windows.push_back(element);
    }
    if (diagnostics) {
        const std::size_t returned = windows.size();
        PerformanceDiagnostics::recordDuration(
            "activation.axWindowFetch", "Activation", 25, seconds(start), [=] {
                return "pid=" + std::to_string(pid) +
                       " mode=" + (mode == AXWindowDiscoveryMode::standard ? "standard" : "exhaustive") +
                       " standardWindows=" + std::to_string(standardCount) +
                       " bruteForceWindows=" + std::to_string(discoveredCount) +
                       " returnedWindows=" + std::to_string(returned);
            });
    }
    return windows;
}

// Only these extra elements are filtered by kind here. The listed ones reach the callers of
// fetchAXWindows unfiltered, which is why those callers test isWindowElement themselves.
std::vector<WindowElement> AppWindowToggleService::discoverWindowsByRemoteToken(int pid) {
    // The process's top-level windows that the window manager does not list, of a window kind.
    std::vector<WindowElement> found;
    if (!collaborators_.windows) return found;
    for (auto& element : collaborators_.windows->unlistedWindowElements(processesOf(pid)))
        if (isStandardWindowElement(element)) found.push_back(std::move(element));
    return found;
}

// Number 0 stands for no number and becomes an empty optional. Two empty optionals compare equal,
// so code comparing the result with another optional must first check that it holds a value.
std::optional<std::uint32_t> AppWindowToggleService::axWindowNumber(const WindowElement& element) {
    if (element.window == 0) return std::nullopt;
    return element.window;
}

std::optional<Rect> AppWindowToggleService::axFrame(const WindowElement& element) {
    const auto& frame = element.topLeftFrame;
    if (!frame) return std::nullopt;
    // The finite check has to come before the size check: NaN <= 0 is false, so a NaN width would
    // pass as a valid size and then spoil the frame comparison.
    const double values[] = {frame->origin.x, frame->origin.y, frame->size.width, frame->size.height};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    if (frame->size.width <= 0 || frame->size.height <= 0) return std::nullopt;
    return frame;
}

// The last flag records whether the window reports a fullscreen state at all. A window that
// reports false, because it is not fullscreen now, still sets it.
AXWindowControls AppWindowToggleService::windowControls(const WindowElement& element) {
    return {element.canClose, element.canMinimize, element.canMaximize, element.fullscreen.has_value()};
}

// An element that gives no subrole passes; only one that names a kind other than these two is
// refused.
bool AppWindowToggleService::isStandardWindowElement(const WindowElement& element) {
    return !element.subrole || *element.subrole == "AXStandardWindow" || *element.subrole == "AXDialog";
}

// With allowMinimizedOnly, a window without controls is accepted as long as it reports a minimized
// state, whether that state is true or false. collectVisibleWindows asks for this wider test,
// resolvePreviewWindows for the strict one.
bool AppWindowToggleService::isWindowElement(const WindowElement& element, bool allowMinimizedOnly) {
    if (!isStandardWindowElement(element)) return false;
    return windowControls(element).hasAnyControl() || (allowMinimizedOnly && element.minimized.has_value());
}

int AppWindowToggleService::windowMatchScore(const WindowListEntry& record,
                                             const WindowElement& element) const {
    // Records without bounds, or smaller than a preview allows on either side, score 0 whatever
    // their title, so they can never reach the threshold.
    const auto bounds = windowBounds(record);
    if (!bounds || bounds->width() < minimumPreviewWindowSize || bounds->height() < minimumPreviewWindowSize)
        return 0;
    const auto frame = axFrame(element);
    // An element without a usable frame can still earn title points, but 90 at most, which stays
    // below the threshold. A match therefore always rests partly on the frame.
    const int points = frame ? framePoints(*bounds, *frame) : 0;
    return points + titlePoints(windowTitle(record, true), trimmed(element.title));
}

std::optional<std::uint32_t> AppWindowToggleService::resolveWindowNumber(
    const WindowElement& element, const std::vector<WindowListEntry>& records,
    const std::set<std::uint32_t>& excluded) const {
    // The element's own number is not taken on trust: the window list must have a record with that
    // number, and its frame and title must score at least 140. Otherwise the search below goes
    // through all records that are not excluded, and another number may win.
    if (const auto own = axWindowNumber(element); own && !excluded.contains(*own)) {
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const auto& r) { return windowNumber(r) == own; });
        if (record != records.end() && windowMatchScore(*record, element) >= kMatchThreshold) return own;
    }
    std::optional<std::uint32_t> best;
    // Starting one below the threshold lets a score of exactly 140 win. The strict comparison in
    // the loop keeps the earlier record when scores tie, so the order of the records decides.
    int bestScore = kMatchThreshold - 1;
    for (const auto& record : records) {
        const auto number = windowNumber(record);
        if (!number || excluded.contains(*number)) continue;
        const int score = windowMatchScore(record, element);
        if (score > bestScore) {
            best = number;
            bestScore = score;
        }
    }
    return best;
}

std::vector<VisibleWindow> AppWindowToggleService::collectVisibleWindows(int pid,
                                                                         AXWindowDiscoveryMode mode) {
    std::vector<VisibleWindow> visible;
    // Neither the minimized state nor the place on screen is tested, so minimized windows are
    // returned too. The numbers are the elements' own and are not compared with the window list,
    // unlike in resolveWindowNumber.
    for (const auto& element : fetchAXWindows(pid, mode)) {
        if (!isWindowElement(element, true)) continue;
        const auto number = axWindowNumber(element);
        if (!number) continue;
        // Caching while collecting lets a later call find the element again by its number through
        // cachedAXWindowElement.
        cacheAXWindowElement(element, *number, pid);
        visible.push_back({element, static_cast<int>(*number)});
    }
    return visible;
}

void AppWindowToggleService::cacheAXWindowElement(const WindowElement& element, std::uint32_t windowNumber,
                                                  int pid) {
    if (windowNumber == 0) return;
    // The cache is filled, searched and counted by the application key rather than by the given
    // pid, so that calls with different pids of the same key meet in one entry.
    const int key = applicationKey(pid);
    const std::lock_guard lock(axWindowElementCacheLock_);
    auto& elements = axWindowElementsByPID_[key];
    // At the limit a new number pushes out the first element in map order, which is the lowest
    // window number and not the oldest entry. Renewing a number that is already held pushes out
    // nothing.
    if (elements.size() >= maxCachedAXWindowElementsPerPID && !elements.contains(windowNumber))
        elements.erase(elements.begin());
    elements[windowNumber] = element;
}

std::optional<WindowElement> AppWindowToggleService::cachedAXWindowElement(std::uint32_t windowNumber,
                                                                           int pid) {
    const int key = applicationKey(pid);
    {
        // This lock covers the lookup only and is released before the window service is asked, so
        // other users of the cache do not wait for that call.
        const std::lock_guard lock(axWindowElementCacheLock_);
        const auto elements = axWindowElementsByPID_.find(key);
        if (elements == axWindowElementsByPID_.end() || !elements->second.contains(windowNumber))
            return std::nullopt;
    }
    // Confirmed by the window as it is now, which also brings the element up to date.
    auto current =
        collaborators_.windows ? collaborators_.windows->windowElement(windowNumber) : std::nullopt;
    const std::lock_guard lock(axWindowElementCacheLock_);
    // The application's entry may have been removed while the lock was free, so it is looked up
    // again instead of using the earlier iterator; operator[] creates it if it is gone.
    auto& elements = axWindowElementsByPID_[key];
    // The service must return an element that carries the very number asked for. If the window is
    // gone, or there is no service to ask, the cached element is forgotten and the caller gets
    // nothing.
    if (current && axWindowNumber(*current) == windowNumber) {
        elements[windowNumber] = *current;
        return current;
    }
    elements.erase(windowNumber);
    return std::nullopt;
}

std::optional<std::pair<WindowElement, std::uint32_t>> AppWindowToggleService::firstValidCachedAXWindow(
    int pid) {
    // The loop below works on a copy because cachedAXWindowElement takes the same lock and may
    // erase the element being tried. Walking the live map would lock twice and could leave the
    // iterator dangling.
    std::map<std::uint32_t, WindowElement> elements;
    {
        const std::lock_guard lock(axWindowElementCacheLock_);
        if (const auto found = axWindowElementsByPID_.find(applicationKey(pid));
            found != axWindowElementsByPID_.end())
            elements = found->second;
    }
    // Goes by rising window number and stops at the first window that still exists. Dead elements
    // met on the way are dropped from the cache by the confirming call.
    for (const auto& [number, element] : elements)
        if (auto confirmed = cachedAXWindowElement(number, pid))
            return std::pair{std::move(*confirmed), number};
    return std::nullopt;
}

// Counts what is stored without confirming it, so windows closed since they were cached are
// included until a lookup drops them.
std::size_t AppWindowToggleService::cachedAXWindowElementCount(int pid) const {
    const int key = applicationKey(pid);
    const std::lock_guard lock(axWindowElementCacheLock_);
    const auto found = axWindowElementsByPID_.find(key);
    return found == axWindowElementsByPID_.end() ? 0 : found->second.size();
}

void AppWindowToggleService::removeCachedAXWindowElements(int pid) {
    const std::lock_guard lock(axWindowElementCacheLock_);
    axWindowElementsByPID_.erase(pid);
}

bool AppWindowToggleService::isApplicationWindow(const WindowListEntry& record, int pid) const {
    const auto processes = processesOf(pid);
    // cgWindows removes records by the exact opposite of this test, so a change to one has to be
    // made in the other.
    return record.layer == 0 && record.ownerPid > 0 &&
           std::find(processes.begin(), processes.end(), record.ownerPid) != processes.end();
}

std::vector<WindowListEntry> AppWindowToggleService::cgWindows(int pid) {
    auto windows = allWindowsSnapshot();
    // The processes are fetched once for the whole snapshot, where calling isApplicationWindow
    // would fetch them again for every record.
    const auto processes = processesOf(pid);
    std::erase_if(windows, [&processes](const auto& record) {
        return record.layer != 0 || record.ownerPid <= 0 ||
               std::find(processes.begin(), processes.end(), record.ownerPid) == processes.end();
    });
    return windows;
}

std::set<std::uint32_t> AppWindowToggleService::onScreenWindowIDs(int pid) {
    std::set<std::uint32_t> numbers;
    // Layer and owner are already settled by cgWindows, so only the on-screen flag is left to
    // test.
    for (const auto& record : cgWindows(pid))
        if (record.isOnscreen) numbers.insert(record.number);
    return numbers;
}

void AppWindowToggleService::recordFocusedWindow(int pid) {
    if (!collaborators_.windows) return;
    // From here pid is the application key, so the remembered number is stored under the key and
    // not under the pid of whichever process was passed in.
    pid = applicationKey(pid);
    const auto focused = collaborators_.windows->focusedWindow(processesOf(pid));
    if (!focused) return;
    // The window may close between the two calls, so a focused number can come back without an
    // element. This and each later early return leave the previously remembered window in place.
    const auto element = collaborators_.windows->windowElement(*focused);
    if (!element || !isStandardWindowElement(*element)) return;
    // Together with the kind check above, this is the same condition as isWindowElement with
    // allowMinimizedOnly set.
    if (!windowControls(*element).hasAnyControl() && !element->minimized.has_value()) return;
    const auto number = axWindowNumber(*element);
    if (!number) return;
    cacheAXWindowElement(*element, *number, pid);
    lastFocusedWindowNumberByPID[pid] = static_cast<int>(*number);
}

// ---- Preview descriptors ----

bool AppWindowToggleService::isBrowser(const platform::RunningApplication& application) {
    if (!application.desktopId) return false;
    // The identifier and the fragments are both lowered because contains is case-sensitive here.
    // An identifier such as "org.example.WebBrowser" is accepted by the word "browser" without
    // looking at the fragments.
    const QString id = QString::fromStdString(*application.desktopId).toLower();
    if (id.contains("browser") || id.contains("webkit")) return true;
    return std::any_of(browserBundleIdentifierFragments.begin(), browserBundleIdentifierFragments.end(),
                       [&id](const std::string& fragment) {
                           return id.contains(QString::fromStdString(fragment).toLower());
                       });
}

// Uses the same scale as windowMatchScore, at most 260 + 90 = 350, so that one threshold serves
// both. The caller adds its bonus for an equal window number on top.
int AppWindowToggleService::shareableMatchScore(const ShareableWindowCandidate& candidate,
                                                const WindowElement& element) const {
    if (candidate.frame.width() < minimumPreviewWindowSize ||
        candidate.frame.height() < minimumPreviewWindowSize)
        return 0;
    const auto frame = axFrame(element);
    const int points = frame ? framePoints(candidate.frame, *frame) : 0;
    return points + titlePoints(trimmed(candidate.title), trimmed(element.title));
}

void AppWindowToggleService::replaceCachedShareableWindows(
    std::map<int, std::vector<ShareableWindowCandidate>> windows) {
    const std::lock_guard lock(shareableWindowCacheLock_);
    // The whole map is exchanged, so an application missing from the new listing loses its old
    // one. resolvePreviewWindows looks entries up by the keyed application's pid, so the map has
    // to be keyed the same way.
    cachedShareableWindowsByPID_ = std::move(windows);
}

std::vector<PreviewWindowDescriptor> AppWindowToggleService::resolvePreviewWindows(
    const platform::RunningApplication& given) {
    const platform::RunningApplication application = keyed(given);
    const int pid = application.pid;
    std::vector<ShareableWindowCandidate> shareable;
    {
        // The listing and, further down, the earlier descriptors are copied under their own locks,
        // one after the other. Neither lock is held while windows are fetched and matched.
        const std::lock_guard lock(shareableWindowCacheLock_);
        if (const auto found = cachedShareableWindowsByPID_.find(pid);
            found != cachedShareableWindowsByPID_.end())
            shareable = found->second;
    }
    std::map<std::uint32_t, ShareableWindowCandidate> shareableByID;
    // emplace keeps the first candidate of a number and ignores later ones with the same number.
    for (const auto& candidate : shareable) shareableByID.emplace(candidate.windowID, candidate);
    std::map<std::uint32_t, PreviewWindowDescriptor> cachedByID;
    {
        const std::lock_guard lock(previewDescriptorCacheLock_);
        if (const auto found = cachedPreviewDescriptorsByPID_.find(pid);
            found != cachedPreviewDescriptorsByPID_.end())
            for (const auto& descriptor : found->second) cachedByID.emplace(descriptor.windowID, descriptor);
    }
    const std::string applicationName = application.name.empty() ? "Window" : application.name;
    const std::string fallbackTitle = applicationName + " Window";
    // This desktop hides no application as a whole: hiding one minimises its windows.
    const bool applicationHidden = false;

    std::vector<PreviewWindowDescriptor> result;
    // Without trust no window elements are read, so the listing alone decides which windows
    // appear. Their state comes from an earlier descriptor of the same number, else all flags are
    // false. This path ends before the matching and the strip filter.
    if (!isTrusted()) {
        for (const auto& candidate : shareable) {
            PreviewWindowState state{false, applicationHidden, false, false, false, false};
            if (const auto cached = cachedByID.find(candidate.windowID); cached != cachedByID.end())
                state = cached->second.state;
            result.push_back({candidate.windowID, candidate.title.empty() ? fallbackTitle : candidate.title,
                              candidate.frame, candidate.isOnScreen, state});
        }
        return result;
    }

    const auto elements = fetchAXWindows(pid, AXWindowDiscoveryMode::exhaustive);
    const auto records = cgWindows(pid);
    std::map<std::uint32_t, WindowListEntry> recordsByID;
    // Records without a number cannot be looked up later and are left out of the index, though
    // they stay in records.
    for (const auto& record : records)
        if (const auto number = windowNumber(record)) recordsByID.emplace(*number, record);
    const auto onScreen = onScreenWindowIDs(pid);
    std::optional<std::uint32_t> focused, main;
    if (collaborators_.windows) {
        focused = collaborators_.windows->focusedWindow(processesOf(pid));
        main = collaborators_.windows->mainWindow(processesOf(pid));
    }

    struct Entry {
        // The index in elements identifies an entry while matching, since an element may have no
        // window number to be known by.
        std::size_t position;
        WindowElement element;
        PreviewWindowState state;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& element = elements[i];
        if (!isWindowElement(element, false)) continue;
        const auto number = axWindowNumber(element);
        PreviewWindowState state;
        // Comparing the optional with true makes an element that reports no minimized state count
        // as not minimized.
        state.isMinimized = element.minimized == true;
        state.isHidden = applicationHidden;
        // An element without a number of its own is not taken for the focused one.
        state.isFocused = number && (number == focused || number == main);
        state.canClose = element.canClose;
        // A reported minimized or fullscreen state, even a false one, stands in for the control
        // when the window does not offer it.
        state.canMinimize = element.canMinimize || element.minimized.has_value();
        state.canMaximize = element.canMaximize || element.fullscreen.has_value();
        entries.push_back({i, element, state});
    }
    // usedPositions marks elements that already have a descriptor, taken marks the window numbers
    // given out. The passes below share both, so a later pass neither reuses an element nor
    // repeats a number from an earlier one.
    std::set<std::size_t> usedPositions;
    std::set<std::uint32_t> taken;
    const auto recordTitle = [&](std::uint32_t number) -> std::string {
        const auto record = recordsByID.find(number);
        return record == recordsByID.end() ? std::string() : windowTitle(record->second, true);
    };

    // Windows of the screen-capture listing first, each matched with its element.
    for (const auto& candidate : shareable) {
        // The matching is greedy: each candidate takes the best element still free, and that
        // choice is not revisited for later candidates. The pointer stays valid because entries no
        // longer changes.
        const Entry* best = nullptr;
        int bestScore = kMatchThreshold - 1;
        for (const auto& entry : entries) {
            if (usedPositions.contains(entry.position)) continue;
            int score = shareableMatchScore(candidate, entry.element);
            // An equal number helps but does not decide alone, as 80 is below 140. With a loosely
            // matching frame it is just enough (60 + 80 = 140), and with an equal title it is too
            // (90 + 80 = 170), but a partly matching title falls short (40 + 80 = 120).
            if (axWindowNumber(entry.element) == candidate.windowID) score += 80;
            if (score > bestScore) {
                best = &entry;
                bestScore = score;
            }
        }
        // An unmatched candidate may still appear: the next pass can reach its number through the
        // window list, and the last pass can carry over its earlier descriptor.
        if (!best) continue;
        usedPositions.insert(best->position);
        taken.insert(candidate.windowID);
        // Stored under the candidate's number, which can differ from the element's own because the
        // match may rest on frame and title.
        cacheAXWindowElement(best->element, candidate.windowID, pid);
        std::string title = candidate.title;
        // The title is the first non-empty one from the listing, the window list, the element and
        // lastly the application's name, so a descriptor built here always has one.
        if (title.empty()) title = recordTitle(candidate.windowID);
        if (title.empty()) title = trimmed(best->element.title);
        if (title.empty()) title = fallbackTitle;
        result.push_back({candidate.windowID, title, candidate.frame, candidate.isOnScreen, best->state});
    }

    // The remaining elements next, by the window-list record they match.
    for (const auto& entry : entries) {
        if (usedPositions.contains(entry.position)) continue;
        // Passing taken keeps two elements from getting the same number. An element whose best
        // free record scores below the threshold gets no descriptor from this pass.
        const auto number = resolveWindowNumber(entry.element, records, taken);
        if (!number) continue;
        taken.insert(*number);
        cacheAXWindowElement(entry.element, *number, pid);
        const auto candidate = shareableByID.find(*number);
        const auto record = recordsByID.find(*number);
        const bool hasCandidate = candidate != shareableByID.end(), hasRecord = record != recordsByID.end();
        std::string title = hasCandidate ? candidate->second.title : std::string();
        if (title.empty()) title = recordTitle(*number);
        if (title.empty()) title = trimmed(entry.element.title);
        if (title.empty()) title = fallbackTitle;
        std::optional<Rect> frame;
        bool isOnScreen = false;
        if (hasCandidate) {
            frame = candidate->second.frame;
            isOnScreen = candidate->second.isOnScreen;
        } else {
            frame = hasRecord ? windowBounds(record->second) : std::nullopt;
            if (!frame) frame = axFrame(entry.element);
            isOnScreen = hasRecord ? isWindowOnscreen(record->second) : onScreen.contains(*number);
        }
        result.push_back({*number, title, frame, isOnScreen, entry.state});
    }

    // Earlier descriptors last, while the window list or the listing still has their windows.
    for (const auto& [number, descriptor] : cachedByID) {
        if (taken.contains(number)) continue;
        const auto candidate = shareableByID.find(number);
        const auto record = recordsByID.find(number);
        const bool hasCandidate = candidate != shareableByID.end(), hasRecord = record != recordsByID.end();
        if (!hasCandidate && !hasRecord) continue;
        // Starts from the earlier descriptor and replaces only what is known now. The state flags
        // stay as they were, since no element was matched to this window in this build, and an
        // empty new title does not overwrite the old one.
        PreviewWindowDescriptor carried = descriptor;
        std::string title = hasCandidate ? candidate->second.title : std::string();
        if (title.empty() && hasRecord) title = recordTitle(number);
        if (!title.empty()) carried.title = title;
        if (hasCandidate) {
            carried.frame = candidate->second.frame;
            carried.isOnScreen = candidate->second.isOnScreen;
        } else {
            // The record exists here, because a window in neither source was skipped above. If it
            // has no bounds, the earlier frame stays.
            if (const auto bounds = windowBounds(record->second)) carried.frame = bounds;
            carried.isOnScreen = isWindowOnscreen(record->second);
        }
        result.push_back(std::move(carried));
    }
    return filterBrowserStripWindows(std::move(result), application);
}

std::vector<PreviewWindowDescriptor> AppWindowToggleService::filterBrowserStripWindows(
    std::vector<PreviewWindowDescriptor> windows, const platform::RunningApplication& application) const {
    if (!isBrowser(application)) return windows;
    const auto isCoveredStrip = [&](const PreviewWindowDescriptor& strip) {
        // A descriptor without a frame, or of any other shape, is kept. As strips do not count as
        // covering windows below, two strips can never remove each other.
        if (!strip.frame || !isWideShortStrip(*strip.frame)) return false;
        const auto stripScreen = screen(*strip.frame);
        return std::any_of(windows.begin(), windows.end(), [&](const PreviewWindowDescriptor& other) {
            if (other.windowID == strip.windowID || !other.frame || isWideShortStrip(*other.frame))
                return false;
            const auto otherScreen = screen(*other.frame);
            // When the screen of either window is unknown they are not taken to share one, and the
            // strip is kept.
            if (!stripScreen || !otherScreen) return false;
            // Screens are compared by their rectangles, each value within 1 point, so small
            // rounding differences do not make one screen look like two.
            const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
            if (!near(stripScreen->minX(), otherScreen->minX()) ||
                !near(stripScreen->minY(), otherScreen->minY()) ||
                !near(stripScreen->width(), otherScreen->width()) ||
                !near(stripScreen->height(), otherScreen->height()))
                return false;
            const double otherArea = other.frame->width() * other.frame->height();
            const double stripArea = strip.frame->width() * strip.frame->height();
            // Frames that only touch still share an edge of that width.
            const bool meet = std::min(other.frame->maxY(), strip.frame->maxY()) >=
                              std::max(other.frame->minY(), strip.frame->minY());
            const double sharedWidth = meet ? overlapWidth(*other.frame, *strip.frame) : 0;
            // A strip of 1000 by 40 against a window of 1200 by 800 that meets it over the full
            // 1000 points: 960000 exceeds 3 * 40000, and 1000 exceeds 0.6 * 1000, so the strip
            // goes. The test for a positive width matters when a frame has zero width, since 0 >=
            // 0 would otherwise hold.
            return otherArea > 3 * stripArea && sharedWidth > 0 &&
                   sharedWidth >= 0.6 * std::min(other.frame->width(), strip.frame->width());
        });
    };
    // Every window is judged against the full list, which the lambda holds by reference. Erasing
    // from that list while judging would make the outcome depend on the order.
    std::vector<PreviewWindowDescriptor> kept;
    for (const auto& window : windows)
        if (!isCoveredStrip(window)) kept.push_back(window);
    return kept;
}

std::vector<PreviewWindowDescriptor> AppWindowToggleService::refreshPreviewDescriptors(
    const platform::RunningApplication& given) {
    const platform::RunningApplication application = keyed(given);
    const auto start = std::chrono::steady_clock::now();
    // Runs before the cache lock is taken, because resolvePreviewWindows takes that lock itself to
    // read the earlier descriptors.
    auto descriptors = resolvePreviewWindows(application);
    if (PerformanceDiagnostics::isEnabled()) {
        const std::size_t resolved = descriptors.size();
        PerformanceDiagnostics::recordDuration(
            "previewDescriptors.refresh", "PreviewCache", 25, seconds(start), [&] {
                return "pid=" + std::to_string(application.pid) +
                       " app=" + (application.name.empty() ? "Unknown" : application.name) +
                       " resolved=" + std::to_string(resolved);
            });
    }
    const std::lock_guard lock(previewDescriptorCacheLock_);
    if (descriptors.empty()) {
        // A build that found nothing keeps what was known.
        const auto cached = cachedPreviewDescriptorsByPID_.find(application.pid);
        return cached == cachedPreviewDescriptorsByPID_.end() ? descriptors : cached->second;
    }
    cachedPreviewDescriptorsByPID_[application.pid] = descriptors;
    return descriptors;
}

std::vector<PreviewWindowDescriptor> AppWindowToggleService::previewDescriptors(
    const platform::RunningApplication& application) {
    {
        // An empty cached list counts as a miss. A filled one is returned whatever its age, so
        // fresh data needs refreshPreviewDescriptors or a cleared cache. The block ends the lock
        // before the refresh, which takes it again.
        const int key = applicationKey(application.pid);
        const std::lock_guard lock(previewDescriptorCacheLock_);
        const auto cached = cachedPreviewDescriptorsByPID_.find(key);
        if (cached != cachedPreviewDescriptorsByPID_.end() && !cached->second.empty()) return cached->second;
    }
    return refreshPreviewDescriptors(application);
}

void AppWindowToggleService::refreshPreviewDescriptorsInBackground(
    const platform::RunningApplication& application) {
    // The application is copied into the job, as the caller's reference may be gone when it runs.
    // The token is held weakly, so a job that starts after it was released does nothing.
    collaborators_.snapshotQueue([this, application, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) refreshPreviewDescriptors(application);
    });
}

void AppWindowToggleService::invalidatePreviewCaches(int pid) {
    {
        // The two caches have separate locks, and the first is released before the second is
        // taken, so no order between them has to be kept here.
        const std::lock_guard lock(previewDescriptorCacheLock_);
        cachedPreviewDescriptorsByPID_.erase(pid);
    }
    const std::lock_guard lock(shareableWindowCacheLock_);
    cachedShareableWindowsByPID_.erase(pid);
}

}  // namespace wharfside
