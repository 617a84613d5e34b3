#include "dock/items/AppWindowToggleService.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/PerformanceDiagnostics.h"
#include "platform/AccessibilityManager.h"
#include "platform/CanonicalText.h"
#include "platform/Clock.h"
#include "platform/JsonText.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/WindowActions.h"

namespace wharfside {

namespace {

std::string lowercased(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

// A desktop file ID without its ".desktop", as the bundle-like names of the lists are written.
std::string applicationIdentifier(const std::string& desktopId) {
    std::string id = lowercased(desktopId);
    constexpr std::string_view suffix = ".desktop";
    if (id.size() > suffix.size() && id.ends_with(suffix)) id.resize(id.size() - suffix.size());
    return id;
}

bool isSubstantial(const Rect& frame) {
    return frame.width() >= AppWindowToggleService::minimumPreviewWindowSize &&
           frame.height() >= AppWindowToggleService::minimumPreviewWindowSize;
}

}  // namespace

double overlapWidth(const Rect& a, const Rect& b) {
    return std::max(0.0, std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX()));
}

double overlapHeight(const Rect& a, const Rect& b) {
    return std::max(0.0, std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY()));
}

const std::vector<std::string> AppWindowToggleService::browserBundleIdentifierFragments = {
    "com.apple.Safari",         "com.apple.Safari.WebApp", "com.google.Chrome",
    "com.google.Chrome.canary", "org.chromium.Chromium",   "org.mozilla.firefox",
    "com.brave.Browser",        "com.microsoft.edgemac",   "com.microsoft.edge",
    "com.vivaldi.Vivaldi",      "com.operasoftware.Opera", "company.thebrowser.Browser"};

const std::set<std::string> AppWindowToggleService::builtInPublicActivationOnlyBundleIdentifiers = {
    "com.microsoft.teams2"};

AppWindowToggleService::AppWindowToggleService(platform::Applications& applications)
    : AppWindowToggleService(Collaborators{applications}) {}

AppWindowToggleService::AppWindowToggleService(Collaborators collaborators)
    : applications_(collaborators.applications), collaborators_(std::move(collaborators)) {
    if (!collaborators_.snapshotQueue) {
        ownSnapshotQueue_ = std::make_unique<QThreadPool>();
        ownSnapshotQueue_->setMaxThreadCount(1);
        collaborators_.snapshotQueue = [pool = ownSnapshotQueue_.get()](std::function<void()> work) {
            pool->start(std::move(work));
        };
    }
    if (!collaborators_.isMainThread)
        collaborators_.isMainThread = [] { return platform::MainQueue::isMainThread(); };
    terminationWatch_ = std::make_unique<QObject>();
    rememberProcessGroups();
    QObject::connect(&applications_, &platform::Applications::applicationLaunched, terminationWatch_.get(),
                     [this] { rememberProcessGroups(); });
    QObject::connect(&applications_, &platform::Applications::applicationTerminated, terminationWatch_.get(),
                     [this](const platform::RunningApplication& application) {
                         forgetApplication(application.pid);
                         rememberProcessGroups();
                     });
    if (collaborators_.screens) {
        rememberScreenFrames();
        QObject::connect(collaborators_.screens, &platform::Screens::screensChanged, terminationWatch_.get(),
                         [this] { rememberScreenFrames(); });
    }
    // A first snapshot is under way from the start.
    if (collaborators_.windows) scheduleWindowSnapshotRefresh();
}

AppWindowToggleService::~AppWindowToggleService() {
    if (ownSnapshotQueue_) {
        ownSnapshotQueue_->clear();
        ownSnapshotQueue_->waitForDone();
    }
}

bool AppWindowToggleService::isRunning(int pid) const {
    const auto running = applications_.runningApplications();
    return std::any_of(running.begin(), running.end(), [pid](const auto& a) { return a.pid == pid; });
}

bool AppWindowToggleService::isTrusted() const {
    return !collaborators_.accessibility || collaborators_.accessibility->isTrusted();
}

bool AppWindowToggleService::onMainThread() const {
    return collaborators_.isMainThread();
}

double AppWindowToggleService::now() const {
    const platform::Clock& clock = collaborators_.clock ? *collaborators_.clock : platform::Clock::system();
    return clock.now().secondsSinceReferenceDate;
}

// ---- Applications of several processes ----

void AppWindowToggleService::rememberProcessGroups() {
    std::map<int, std::vector<int>> groups;
    for (const auto& application : applications_.runningApplications())
        groups[application.pid] = platform::applicationProcesses(application);
    const std::lock_guard lock(processGroupsLock_);
    processGroups_ = std::move(groups);
}

std::vector<int> AppWindowToggleService::processesOf(int pid) const {
    const std::lock_guard lock(processGroupsLock_);
    const auto found = processGroups_.find(pid);
    if (found == processGroups_.end() || found->second.empty()) return {pid};
    return found->second;
}

int AppWindowToggleService::applicationKey(int pid) const {
    return processesOf(pid).front();
}

platform::RunningApplication AppWindowToggleService::keyed(
    const platform::RunningApplication& application) const {
    platform::RunningApplication result = application;
    result.pid = applicationKey(application.pid);
    return result;
}

// ---- Clicks and menus ----

std::vector<PreviewWindowDescriptor> AppWindowToggleService::cachedPreviewWindows(
    const platform::RunningApplication& application) {
    std::vector<PreviewWindowDescriptor> cached;
    {
        const std::lock_guard lock(previewDescriptorCacheLock_);
        if (const auto found = cachedPreviewDescriptorsByPID_.find(applicationKey(application.pid));
            found != cachedPreviewDescriptorsByPID_.end())
            cached = found->second;
    }
    return uniquePreviewDescriptors(cached);
}

void AppWindowToggleService::forgetApplication(int pid) {
    lastFocusedWindowNumberByPID.erase(pid);
    lastDockClickWindowNumberByPID.erase(pid);
    removeCachedAXWindowElements(pid);
    invalidatePreviewCaches(pid);
}

// ---- Window-list snapshots ----

std::optional<std::vector<platform::WindowListEntry>> AppWindowToggleService::readWindowList() const {
    if (!collaborators_.windows) return std::nullopt;
    return collaborators_.windows->windowList();
}

std::set<int> AppWindowToggleService::onScreenNumbers(const std::vector<platform::WindowListEntry>& windows) {
    std::set<int> numbers;
    for (const auto& window : windows)
        if (window.isOnscreen) numbers.insert(static_cast<int>(window.number));
    return numbers;
}

std::vector<platform::WindowListEntry> AppWindowToggleService::allWindowsSnapshot() {
    std::optional<std::vector<platform::WindowListEntry>> stale;
    {
        const std::lock_guard lock(cgWindowSnapshotLock_);
        if (cgWindowSnapshot_) {
            if (now() - cgWindowSnapshot_->timestamp < cgWindowSnapshotTTL) return cgWindowSnapshot_->windows;
            stale = cgWindowSnapshot_->windows;
        }
    }
    if (stale && onMainThread()) {
        scheduleWindowSnapshotRefresh();
        return *stale;
    }
    auto windows = readWindowList();
    // A failed read keeps the previous snapshot and its time: an application is not taken for one
    // without windows because the list could not be read once.
    if (!windows) return stale.value_or(std::vector<platform::WindowListEntry>{});
    const std::lock_guard lock(cgWindowSnapshotLock_);
    cgWindowSnapshot_ = Snapshot{now(), *windows};
    return std::move(*windows);
}

std::set<int> AppWindowToggleService::onScreenWindowNumberSnapshot() {
    std::optional<std::set<int>> stale;
    {
        const std::lock_guard lock(cgWindowSnapshotLock_);
        if (cgOnScreenSnapshot_) {
            if (now() - cgOnScreenSnapshot_->timestamp < cgWindowSnapshotTTL)
                return cgOnScreenSnapshot_->windowIDs;
            stale = cgOnScreenSnapshot_->windowIDs;
        }
    }
    if (stale && onMainThread()) {
        scheduleWindowSnapshotRefresh();
        return *stale;
    }
    const auto windows = readWindowList();
    if (!windows) return stale.value_or(std::set<int>{});
    auto numbers = onScreenNumbers(*windows);
    const std::lock_guard lock(cgWindowSnapshotLock_);
    cgOnScreenSnapshot_ = OnScreenSnapshot{now(), numbers};
    return numbers;
}

void AppWindowToggleService::scheduleWindowSnapshotRefresh() {
    {
        const std::lock_guard lock(cgWindowSnapshotLock_);
        if (cgWindowRefreshInFlight_) return;
        cgWindowRefreshInFlight_ = true;
    }
    collaborators_.snapshotQueue([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) refreshWindowSnapshots();
    });
}

void AppWindowToggleService::refreshWindowSnapshots() {
    // One read serves both lists: the on-screen windows are those of the whole list on screen.
    const auto windows = readWindowList();
    const double timestamp = now();
    const std::lock_guard lock(cgWindowSnapshotLock_);
    if (windows) {
        cgWindowSnapshot_ = Snapshot{timestamp, *windows};
        cgOnScreenSnapshot_ = OnScreenSnapshot{timestamp, onScreenNumbers(*windows)};
    }
    cgWindowRefreshInFlight_ = false;
}

// ---- Readers of window-list records ----

std::optional<std::uint32_t> AppWindowToggleService::windowNumber(const platform::WindowListEntry& record) {
    if (record.number == 0) return std::nullopt;
    return record.number;
}

std::optional<std::string> AppWindowToggleService::windowServerTitle(std::uint32_t window) const {
    if (!collaborators_.windows) return std::nullopt;
    return collaborators_.windows->title(window);
}

std::string AppWindowToggleService::windowTitle(const platform::WindowListEntry& record,
                                                bool allowWindowServerTitle) const {
    std::string title = trimmedText(record.name);
    if (!title.empty()) return title;
    if (allowWindowServerTitle)
        if (const auto number = windowNumber(record))
            if (const auto serverTitle = windowServerTitle(*number)) return trimmedText(*serverTitle);
    return "";
}

std::optional<Rect> AppWindowToggleService::windowBounds(const platform::WindowListEntry& record) {
    return record.topLeftFrame;
}

bool AppWindowToggleService::isWindowOnscreen(const platform::WindowListEntry& record) {
    return record.isOnscreen;
}

bool AppWindowToggleService::isUsableWindowCandidate(const platform::WindowListEntry& record,
                                                     bool requireOnscreen) const {
    const auto frame = windowBounds(record);
    if (!frame || !isSubstantial(*frame)) return false;
    if (requireOnscreen) return record.isOnscreen;
    if (record.isOnscreen) return true;
    if (!windowTitle(record, true).empty() || record.alpha < 0.01) return true;
    const auto number = windowNumber(record);
    return number && !spaceIDs(*number).empty();
}

std::optional<CGWindowPresenceCandidate> AppWindowToggleService::presenceCandidate(
    const platform::WindowListEntry& record, bool isMinimized, bool allowWindowServerTitle) const {
    const auto frame = windowBounds(record);
    if (!frame) return std::nullopt;
    return CGWindowPresenceCandidate{windowNumber(record),
                                     *frame,
                                     record.isOnscreen,
                                     record.alpha,
                                     windowTitle(record, allowWindowServerTitle),
                                     isMinimized};
}

std::optional<CGWindowActivationFallbackCandidate> AppWindowToggleService::fallbackCandidate(
    const platform::WindowListEntry& record) const {
    const auto number = windowNumber(record);
    const auto frame = windowBounds(record);
    if (!number || !frame || !isSubstantial(*frame) || record.alpha < 0.01) return std::nullopt;
    CGWindowActivationFallbackCandidate candidate{
        static_cast<int>(*number), *frame, record.isOnscreen, record.alpha, windowTitle(record, true), false};
    if (!candidate.isOnscreen && trimmedText(candidate.title).empty())
        candidate.hasKnownSpace = !spaceIDs(*number).empty();
    return candidate;
}

std::optional<int> AppWindowToggleService::bestFallbackWindowNumber(
    const std::vector<platform::WindowListEntry>& records) const {
    std::vector<CGWindowActivationFallbackCandidate> candidates;
    for (const auto& record : records) {
        auto candidate = fallbackCandidate(record);
        if (!candidate) continue;
        if (!isSubstantial(candidate->frame) || candidate->alpha < 0.01) continue;
        if (candidate->isOnscreen || !trimmedText(candidate->title).empty() || candidate->hasKnownSpace)
            candidates.push_back(std::move(*candidate));
    }
    if (candidates.empty()) return std::nullopt;
    if (candidates.size() == 1) return candidates.front().windowNumber;
    const auto score = [](const CGWindowActivationFallbackCandidate& c) {
        double value = c.frame.width() * c.frame.height();
        if (!trimmedText(c.title).empty()) value += 10'000'000;
        if (c.isOnscreen) value += 5'000'000;
        if (c.hasKnownSpace) value += 1'000'000;
        return value;
    };
    const CGWindowActivationFallbackCandidate* best = &candidates.front();
    double bestScore = score(*best);
    for (const auto& candidate : candidates) {
        const double value = score(candidate);
        if (value > bestScore) {
            best = &candidate;
            bestScore = value;
        }
    }
    return best->windowNumber;
}

// ---- Screens and Spaces ----

std::optional<std::size_t> AppWindowToggleService::indexOfBestMatchingFrame(const Rect& rect,
                                                                            const std::vector<Rect>& frames) {
    if (frames.empty()) return std::nullopt;
    double bestArea = -std::numeric_limits<double>::max();
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double area = overlapWidth(frames[i], rect) * overlapHeight(frames[i], rect);
        if (area > bestArea) {
            bestArea = area;
            bestIndex = i;
        }
    }
    if (bestArea > 0) return bestIndex;
    if (frames.size() == 1) return 0;
    std::size_t nearest = 0;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double distance = std::hypot(frames[i].midX() - rect.midX(), frames[i].midY() - rect.midY());
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    return nearest;
}

void AppWindowToggleService::rememberScreenFrames() {
    std::vector<Rect> frames;
    const auto screens = collaborators_.screens->screens();
    double reference = 0;
    for (const auto& screen : screens)
        if (screen.isPrimary) reference = screen.frame.maxY();
    if (reference == 0 && !screens.empty()) reference = screens.front().frame.maxY();
    for (const auto& screen : screens) frames.push_back(platform::frameFromTopLeft(screen.frame, reference));
    const std::lock_guard lock(screenFramesLock_);
    screenFrames_ = std::move(frames);
}

std::vector<Rect> AppWindowToggleService::screenFrames() const {
    const std::lock_guard lock(screenFramesLock_);
    return screenFrames_;
}

std::optional<Rect> AppWindowToggleService::screen(const Rect& bestMatching) const {
    const auto frames = screenFrames();
    const auto index = indexOfBestMatchingFrame(bestMatching, frames);
    if (!index) return std::nullopt;
    return frames[*index];
}

bool AppWindowToggleService::isWideShortStrip(const Rect& rect) const {
    const auto screenFrame = screen(rect);
    if (!screenFrame || screenFrame->width() <= 0 || screenFrame->height() <= 0) return false;
    const double screenWidth = screenFrame->width(), screenHeight = screenFrame->height();
    return rect.width() / screenWidth >= 0.68 && rect.height() / screenHeight <= 0.26 &&
           (rect.width() * rect.height()) / (screenWidth * screenHeight) <= 0.24 &&
           rect.height() <= std::max(0.26 * screenHeight, 220.0);
}

std::optional<Rect> AppWindowToggleService::soleScreen() const {
    const auto frames = screenFrames();
    if (frames.size() != 1) return std::nullopt;
    return frames.front();
}

std::set<int> AppWindowToggleService::spaceIDs(std::uint32_t window) const {
    if (!collaborators_.windows) return {};
    std::set<int> spaces;
    for (const int desktop : collaborators_.windows->desktops(window)) spaces.insert(desktop + 1);
    return spaces;
}

std::set<int> AppWindowToggleService::currentSpaceIDs(
    const std::vector<platform::WindowListEntry>& records) const {
    std::set<int> spaces;
    for (const auto& record : records)
        if (record.layer == 0 && record.isOnscreen)
            if (const auto number = windowNumber(record)) spaces.merge(spaceIDs(*number));
    return spaces;
}

std::vector<WindowSpaceResolutionCandidate> AppWindowToggleService::spaceResolutionCandidates(
    const std::vector<platform::WindowListEntry>& records) const {
    std::vector<WindowSpaceResolutionCandidate> candidates;
    for (const auto& record : records) {
        const auto number = windowNumber(record);
        const auto frame = windowBounds(record);
        if (number && frame) candidates.push_back({static_cast<int>(*number), *frame, spaceIDs(*number)});
    }
    return candidates;
}

std::set<int> AppWindowToggleService::resolvedSpaceIDs(
    int window, const std::vector<WindowSpaceResolutionCandidate>& candidates,
    const std::vector<Rect>& screenFrames) {
    const auto own = std::find_if(candidates.begin(), candidates.end(),
                                  [window](const auto& c) { return c.windowNumber == window; });
    if (own == candidates.end()) return {};
    if (!own->spaceIDs.empty()) return own->spaceIDs;
    const auto screenIndex = indexOfBestMatchingFrame(own->frame, screenFrames);
    if (!screenIndex) return {};
    std::set<int> spaces;
    for (const auto& other : candidates)
        if (other.windowNumber != window && !other.spaceIDs.empty() &&
            indexOfBestMatchingFrame(other.frame, screenFrames) == screenIndex)
            spaces.insert(other.spaceIDs.begin(), other.spaceIDs.end());
    return spaces;
}

std::optional<int> AppWindowToggleService::targetSpaceID(const std::set<int>& spaces,
                                                         std::optional<int> currentSpace) {
    if (spaces.empty() || (currentSpace && spaces.contains(*currentSpace))) return std::nullopt;
    return *spaces.begin();
}

std::optional<int> AppWindowToggleService::currentSpaceID() const {
    if (!collaborators_.windows) return std::nullopt;
    const auto desktop = collaborators_.windows->currentDesktop();
    if (!desktop) return std::nullopt;
    return *desktop + 1;
}

bool AppWindowToggleService::switchToSpaceID(int space) {
    return space > 0 && collaborators_.windowActions &&
           collaborators_.windowActions->switchToDesktop(space - 1);
}

void AppWindowToggleService::waitForCurrentSpace(const std::set<int>& spaces, double timeout) {
    constexpr double slice = 0.02;
    const double deadline = now() + timeout;
    // Bounded by slices as well, so that a clock that stands still cannot hold the loop.
    for (int slices = static_cast<int>(std::ceil(timeout / slice)); slices >= 0 && now() < deadline;
         --slices) {
        const auto current = currentSpaceID();
        if (current && *current != 0 && spaces.contains(*current)) return;
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(slice * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// ---- Front process and public activation ----

bool AppWindowToggleService::activateFrontProcess(int windowNumber,
                                                  const platform::RunningApplication& application) {
    if (isPublicActivationOnly(application)) return false;
    const bool ok =
        windowNumber > 0 && collaborators_.windowActions &&
        collaborators_.windowActions->activateWindow(static_cast<platform::WindowHandle>(windowNumber));
    if (PerformanceDiagnostics::isEnabled())
        PerformanceDiagnostics::logEvent("activation.slpsFront", "Activation", [&] {
            return "pid=" + std::to_string(application.pid) + " window=" + std::to_string(windowNumber) +
                   " stage=setFront status=" + (ok ? "0" : "1") +
                   " keyPosted=false ok=" + (ok ? "true" : "false");
        });
    return ok;
}

bool AppWindowToggleService::isPublicActivationOnly(const platform::RunningApplication& application) const {
    if (!application.desktopId || application.desktopId->empty()) return false;
    const std::string id = applicationIdentifier(*application.desktopId);
    if (builtInPublicActivationOnlyBundleIdentifiers.contains(id)) return true;
    platform::UserDefaults& defaults =
        collaborators_.defaults ? *collaborators_.defaults : platform::UserDefaults::standard();
    const auto listed = defaults.object("WharfsidePublicActivationOnlyBundleIDs");
    if (!listed || !listed->is_array()) return false;
    // Read as a list of texts: a list holding anything else names nothing.
    if (!std::all_of(listed->begin(), listed->end(), [](const auto& entry) { return entry.is_string(); }))
        return false;
    return std::any_of(listed->begin(), listed->end(), [&id](const auto& entry) {
        return applicationIdentifier(entry.template get<std::string>()) == id;
    });
}

std::vector<PreviewWindowDescriptor> AppWindowToggleService::uniquePreviewDescriptors(
    const std::vector<PreviewWindowDescriptor>& descriptors) {
    std::vector<PreviewWindowDescriptor> unique;
    std::set<std::uint32_t> seen;
    for (const auto& descriptor : descriptors)
        if (seen.insert(descriptor.windowID).second) unique.push_back(descriptor);
    return unique;
}

std::string windowEntryLabel(const PreviewWindowDescriptor& window) {
    const std::string title = trimmedText(window.title);
    if (title.empty()) return window.state.isMinimized ? "Minimized Window" : "Window";
    return window.state.isMinimized ? title + " (Minimized)" : title;
}

}  // namespace wharfside
