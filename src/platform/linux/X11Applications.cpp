/*
 * Tracks the running applications by the windows the window manager lists on the root window, tied
 * to processes by the pid each window names. A change of the root's properties wakes readEvents(),
 * which has refreshClients() rebuild windows_ and feed tracked_, then refreshActive() compare the
 * active window's pid. A process leaves through ended(), called when its descriptor reports the
 * exit or, where it has none, when its last window goes. Requests such as activate() and hide()
 * act on the windows of all processes grouped with the pid and only send messages, which the
 * window manager carries out in its own time.
 */
#include "X11Applications.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/DesktopEntriesCatalogue.h"
#include "platform/DesktopExec.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace wharfside::platform {

namespace {

const Log& log() {
    static const Log instance("com.wharfSide", "Applications");
    return instance;
}

// Reads up to the end of the stream, since files in /proc give no useful size beforehand. A file
// that cannot be opened gives an empty string.
std::string readProcFile(int pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A closing NUL adds no empty part, but one between two others is kept: "a\0\0b\0" gives "a", ""
// and "b".
std::vector<std::string> splitNul(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\0', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Works for a process that is gone or belongs to another user too: what cannot be read stays
// empty, and the window's instance and class are still there to match by.
ProcessFacts readProcess(int pid, const std::string& instance, const std::string& wmClass) {
    ProcessFacts facts;
    facts.wmInstance = instance;
    facts.wmClass = wmClass;
    std::error_code ec;
    facts.executable = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    facts.commandLine = splitNul(readProcFile(pid, "cmdline"));
    // Readable only for our own processes; others go without.
    static const std::string kLaunched = "GIO_LAUNCHED_DESKTOP_FILE=";
    for (const auto& variable : splitNul(readProcFile(pid, "environ")))
        if (variable.starts_with(kLaunched)) facts.launchedDesktopFile = variable.substr(kLaunched.size());
    return facts;
}

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int openPidfd(int pid) {
#ifdef SYS_pidfd_open
    // The descriptor stays bound to this very process, even if its number is later given to
    // another one.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// The zero timeout makes this a question, not a wait. A failed poll counts as still running.
bool hasEnded(int pidfd) {
    pollfd entry{pidfd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

X11Applications::Options X11Applications::defaultOptions() {
    Options options;
    options.launcher = ApplicationLauncher::defaultOptions();
    return options;
}

X11Applications::X11Applications(Options options, QObject* parent)
    : Applications(parent), options_(std::move(options)), launcher_(options_.launcher) {
    // A loader given by the caller replaces the shared catalogue and its change signal alike; the
    // folder watches below then remain as the source of catalogChanged().
    if (!options_.loadCatalog) {
        auto& catalogue = DesktopEntriesCatalogue::shared();
        options_.loadCatalog = [&catalogue] {
            return ApplicationCatalog(*catalogue.entries(), messagesLocale());
        };
        connect(&catalogue, &DesktopEntriesCatalogue::changed, this, &X11Applications::catalogChanged);
    }
    for (const auto& folder : options_.applicationFolders)
        if (std::filesystem::is_directory(folder))
            folderWatcher_.addPath(QString::fromStdString(folder.string()));
    connect(&folderWatcher_, &QFileSystemWatcher::directoryChanged, this, &X11Applications::catalogChanged);

    // Without a server x_ stays null, so public methods that talk to it test it first. The
    // catalogue and launching work all the same, being set up before this point.
    x_ = XConnection::open();
    if (!x_) {
        log().notice("No X server: running applications are not tracked");
        return;
    }
    x_->preloadAtoms({"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_WM_PID",
                      "_NET_CLOSE_WINDOW"});
    // Asked for before the first reading of the lists, so that a change made in between leaves an
    // event behind instead of going unseen.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x_->raw(), x_->root(), XCB_CW_EVENT_MASK, &mask);
    eventNotifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x_->raw()), QSocketNotifier::Read);
    connect(eventNotifier_.get(), &QSocketNotifier::activated, this, &X11Applications::readEvents);
    // Clients come first, because refreshActive() finds the active window's pid in windows_. Until
    // starting_ is cleared, what already runs is taken up without launch or activation signals.
    refreshClients();
    refreshActive();
    starting_ = false;
    x_->flush();
}

X11Applications::~X11Applications() {
    // The notifier goes before its descriptor is closed, so that it does not watch a number that
    // is no longer its own.
    for (auto& [pid, tracked] : tracked_) {
        tracked.exitNotifier.reset();
        if (tracked.pidfd >= 0) ::close(tracked.pidfd);
    }
}

// Loaded on first use and kept until catalogChanged() drops it. The reference ends with that, so
// it must not be held across a return to the event loop.
const ApplicationCatalog& X11Applications::catalog() const {
    if (!catalog_) catalog_ = options_.loadCatalog();
    return *catalog_;
}

// Tries again to match the processes that have no desktop entry yet, such as a program whose entry
// was installed while it ran. Those already matched keep their id, name and icon, even if their
// entry has changed since.
void X11Applications::catalogChanged() {
    catalog_.reset();
    bool named = false;
    for (auto& [pid, tracked] : tracked_) {
        RunningApplication& application = tracked.application;
        if (application.desktopId) continue;
        // Zero is no window's id, so a process without windows finds nothing here and is matched
        // with an empty instance name.
        const auto window = windows_.find(tracked.windows.empty() ? 0 : tracked.windows.front());
        const ProcessFacts facts = readProcess(
            pid, window == windows_.end() ? std::string() : window->second.instance, application.wmClass);
        application.desktopId = catalog().matchProcess(facts);
        if (!application.desktopId) continue;
        named = true;
        if (const auto installed = catalog().find(*application.desktopId)) {
            application.name = installed->name;
            application.icon = installed->icon;
        }
    }
    if (named) emit runningApplicationsChanged();
}

std::vector<InstalledApplication> X11Applications::installedApplications() const {
    return catalog().applications();
}

std::optional<InstalledApplication> X11Applications::installedApplication(const std::string& id) const {
    return catalog().find(id);
}

// Listed in the order the processes were taken up, by sequence, and then grouped, so the result
// can be used as application records rather than bare entries of tracked_.
std::vector<RunningApplication> X11Applications::runningApplications() const {
    std::vector<const Tracked*> order;
    for (const auto& [pid, tracked] : tracked_) order.push_back(&tracked);
    std::sort(order.begin(), order.end(),
              [](const Tracked* a, const Tracked* b) { return a->sequence < b->sequence; });
    std::vector<RunningApplication> result;
    for (const Tracked* tracked : order) result.push_back(tracked->application);
    groupApplicationProcesses(result);
    return result;
}

// Looks in the grouped list, not in tracked_, so that the record carries what the grouping filled
// in. A pid with no record there gives an empty one.
RunningApplication X11Applications::recordOf(int pid) const {
    for (auto& application : runningApplications())
        if (application.pid == pid) return application;
    return {};
}

// An untracked pid stands for itself alone. windowsOf() then finds no windows for it, which is how
// activate(), requestQuit() and hide() come to return false.
std::vector<int> X11Applications::processesOf(int pid) const {
    if (!tracked_.contains(pid)) return {pid};
    return applicationProcesses(recordOf(pid));
}

std::vector<int> X11Applications::launch(const std::string& id, const std::vector<std::string>& targets) {
    const auto entry = catalog().entry(id);
    if (!entry)
        throw LaunchError(LaunchError::Code::unknownApplication, "No application is installed as " + id);
    return launcher_.launch(*entry, targets, catalog().locale());
}

void X11Applications::open(const std::vector<std::string>& targets) {
    launcher_.open(targets);
}

void X11Applications::reveal(const std::filesystem::path& path) {
    launcher_.reveal(path);
}

void X11Applications::readEvents() {
    // A lost connection leaves the socket readable, so the notifier would fire without end if it
    // stayed enabled. The applications tracked so far remain, and their process descriptors still
    // report their exit.
    if (xcb_connection_has_error(x_->raw())) {
        log().error("Lost the connection to the X server");
        eventNotifier_->setEnabled(false);
        return;
    }
    const xcb_atom_t clientList = x_->atom("_NET_CLIENT_LIST");
    const xcb_atom_t activeWindow = x_->atom("_NET_ACTIVE_WINDOW");
    // The replies read while refreshing can bring events along that the socket no longer signals,
    // so the queue is read again until a pass finds nothing to do.
    for (;;) {
        bool clientsChanged = false, activeChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(x_->raw())) {
            // The top bit only marks an event sent by another client: 156 & 0x7F is 28, a property
            // notice like any other.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == x_->root()) {
                    clientsChanged = clientsChanged || notify->atom == clientList;
                    activeChanged = activeChanged || notify->atom == activeWindow;
                }
            }
            std::free(event);
        }
        if (!clientsChanged && !activeChanged) break;
        if (clientsChanged) refreshClients();
        // Done after a change of the client list alone as well: a window made active before it was
        // listed had no entry in windows_ and counted as pid 0 until now.
        refreshActive();
    }
}

// Brings windows_ and tracked_ in line with the window manager's list. The facts of a window are
// read once, when it first appears, and carried over from then on, so a pid or class set later is
// not noticed while the window stays listed.
void X11Applications::refreshClients() {
    const auto clients = x_->property32(x_->root(), x_->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    std::map<xcb_window_t, WindowFacts> windows;
    std::vector<std::pair<xcb_window_t, std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>>>
        asked;
    for (xcb_window_t window : clients) {
        if (auto known = windows_.find(window); known != windows_.end()) {
            windows.insert(*known);
            continue;
        }
        // All questions go out before the first answer is awaited, so fifty new windows cost about
        // one round trip instead of a hundred. The lengths count units of four bytes: 1 is the
        // single pid, 256 allows up to 1024 bytes of class.
        asked.push_back(
            {window,
             {xcb_get_property(x_->raw(), 0, window, x_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
              xcb_get_property(x_->raw(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256)}});
    }
    for (const auto& [window, cookies] : asked) {
        WindowFacts facts;
        // A window closed in the meantime gives no reply; its facts stay empty, with pid 0, and it
        // is left out of the grouping below.
        if (auto* reply = xcb_get_property_reply(x_->raw(), cookies.first, nullptr)) {
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                facts.pid =
                    static_cast<int>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply)));
            std::free(reply);
        }
        if (auto* reply = xcb_get_property_reply(x_->raw(), cookies.second, nullptr)) {
            // WM_CLASS holds two NUL-terminated strings, the instance and then the class:
            // "editor\0Editor\0" gives "editor" and "Editor".
            const auto parts = splitNul(std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                                    xcb_get_property_value_length(reply)));
            if (!parts.empty()) facts.instance = parts[0];
            if (parts.size() > 1) facts.wmClass = parts[1];
            std::free(reply);
        }
        windows[window] = facts;
    }
    windows_ = std::move(windows);

    // Windows 5, 6 and 7 with pids 100, 100 and 0 become one entry, 100 with 5 and 6. Window 7
    // stays in windows_ but belongs to no application.
    std::map<int, std::vector<xcb_window_t>> byPid;
    for (xcb_window_t window : clients)
        if (const int pid = windows_[window].pid; pid > 0) byPid[pid].push_back(window);
    for (auto& [pid, list] : byPid) {
        if (auto it = tracked_.find(pid); it != tracked_.end())
            it->second.windows = std::move(list);
        else {
            // The first window in the list's order speaks for the whole process: its instance and
            // class decide the match and the fallback name.
            const WindowFacts first = windows_[list.front()];
            track(pid, first, std::move(list));
        }
    }
    // A process with a descriptor stays tracked without windows until it exits; without one,
    // losing the last window is the only sign of its end. The pids are collected first because
    // ended() erases from tracked_, which this loop is walking.
    std::vector<int> windowless;
    for (auto& [pid, tracked] : tracked_)
        if (!byPid.contains(pid)) {
            tracked.windows.clear();
            if (tracked.pidfd < 0) windowless.push_back(pid);
        }
    for (int pid : windowless) ended(pid);
}

// Takes up a process seen with a window for the first time. When it returns early nothing is
// recorded, so the next refreshClients() tries the pid again if its windows are still listed.
void X11Applications::track(int pid, const WindowFacts& window, std::vector<xcb_window_t> windows) {
    const int pidfd = openPidfd(pid);
    // A window can outlive its process for a moment; such a process is not taken up.
    if (pidfd >= 0 && hasEnded(pidfd)) {
        ::close(pidfd);
        return;
    }
    Tracked tracked;
    tracked.sequence = nextSequence_++;
    tracked.windows = std::move(windows);
    tracked.pidfd = pidfd;
    const ProcessFacts facts = readProcess(pid, window.instance, window.wmClass);
    RunningApplication& application = tracked.application;
    application.pid = pid;
    application.executable = facts.executable;
    application.wmClass = window.wmClass;
    application.desktopId = catalog().matchProcess(facts);
    // The name comes from the installed application, else from the window's class, else from the
    // executable's file name. An id without an installed record falls through in the same way.
    std::optional<InstalledApplication> installed;
    if (application.desktopId) installed = catalog().find(*application.desktopId);
    if (installed) {
        application.name = installed->name;
        application.icon = installed->icon;
    } else if (!window.wmClass.empty()) {
        application.name = window.wmClass;
    } else {
        application.name = facts.executable.filename();
    }
    if (pidfd >= 0) {
        // The handler holds the pid rather than a reference, because the record is moved into the
        // map below. The notifier itself stays at its address in that move, so the connection
        // holds.
        tracked.exitNotifier = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
        connect(tracked.exitNotifier.get(), &QSocketNotifier::activated, this, [this, pid] { ended(pid); });
    }
    // Stored before the signal, since recordOf() finds the process through tracked_.
    tracked_.emplace(pid, std::move(tracked));
    if (!starting_) emit applicationLaunched(recordOf(pid));
}

// Reached from the exit notifier and from refreshClients(); a pid already removed is ignored, so
// the end is reported once.
void X11Applications::ended(int pid) {
    auto it = tracked_.find(pid);
    if (it == tracked_.end()) return;
    // With the processes it had while it ran.
    const RunningApplication application = recordOf(pid);
    if (it->second.exitNotifier) {
        // Deletion waits for the event loop while the descriptor is closed just below, so the
        // notifier has to stop watching it first.
        it->second.exitNotifier->setEnabled(false);
        // This may run inside the notifier's own signal.
        it->second.exitNotifier.release()->deleteLater();
    }
    if (it->second.pidfd >= 0) ::close(it->second.pidfd);
    // All state about the pid is cleared before the signal goes out, so that a receiver asking for
    // the running applications no longer finds it.
    tracked_.erase(it);
    hiddenWindows_.erase(pid);
    if (activePid_ == pid) activePid_ = 0;
    emit applicationTerminated(application);
}

// Pid 0 stands for no active window, one not in windows_, or one that names no process. Moving
// between two windows of one process leaves the pid the same and emits nothing.
void X11Applications::refreshActive() {
    const auto active = x_->property32(x_->root(), x_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    int pid = 0;
    if (!active.empty())
        if (auto it = windows_.find(active.front()); it != windows_.end()) pid = it->second.pid;
    if (pid == activePid_) return;
    activePid_ = pid;
    if (tracked_.contains(pid) && !starting_) emit applicationActivated(recordOf(pid));
}

// Gathers the windows process by process, each in client list order, which says nothing about
// which one lies on top.
std::vector<xcb_window_t> X11Applications::windowsOf(int pid) const {
    std::vector<xcb_window_t> windows;
    for (const int process : processesOf(pid))
        if (auto it = tracked_.find(process); it != tracked_.end())
            windows.insert(windows.end(), it->second.windows.begin(), it->second.windows.end());
    return windows;
}

bool X11Applications::activate(int pid) {
    auto windows = windowsOf(pid);
    if (!x_ || windows.empty()) return false;
    // The topmost of its windows: the last of them in the stacking order.
    const auto stacking = x_->property32(x_->root(), x_->atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // Kept as the target if the stacking list is missing or names none of them. With stacking 7,
    // 3, 9, 5 from bottom to top and windows 3 and 7, the walk from the end passes 5 and 9 and
    // stops at 3.
    xcb_window_t target = windows.back();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (std::find(windows.begin(), windows.end(), *it) != windows.end()) {
            target = *it;
            break;
        }
    const auto active = x_->property32(x_->root(), x_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // Source 2: a pager, the user's own request, which window managers do not refuse as focus stealing.
    x_->sendToWindowManager(target, x_->atom("_NET_ACTIVE_WINDOW"),
                            {2, XCB_CURRENT_TIME, active.empty() ? 0 : active.front(), 0, 0});
    x_->flush();
    // True means that the request was sent, not that the window is active yet;
    // frontmostApplicationPid() shows when it is.
    return true;
}

// Asks for each window to be closed as its close button would, so the application may still ask
// about unsaved work or stay open. The message takes the time first and the source second, the
// reverse of the activation message.
bool X11Applications::requestQuit(int pid) {
    const auto windows = windowsOf(pid);
    if (!x_ || windows.empty()) return false;
    for (xcb_window_t window : windows)
        x_->sendToWindowManager(window, x_->atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, 2, 0, 0, 0});
    x_->flush();
    return true;
}

// Starts an entry by its file, which need not be in the catalogue. Entries of another type, such
// as links, are refused before the launcher sees them.
std::vector<int> X11Applications::launchFile(const std::filesystem::path& entryFile,
                                             const std::vector<std::string>& targets) {
    const auto entry = readDesktopEntryFile(entryFile);
    if (!entry || entry->value("Type") != "Application")
        throw LaunchError(LaunchError::Code::invalidCommand,
                          entryFile.filename().string() + " is no application");
    return launcher_.launch(*entry, targets, catalog().locale());
}

// Holds an entry that is already read to the same rule as launchFile().
std::vector<int> X11Applications::launchEntry(const DesktopEntry& entry,
                                              const std::vector<std::string>& targets) {
    if (entry.value("Type") != "Application")
        throw LaunchError(LaunchError::Code::invalidCommand,
                          entry.file.filename().string() + " is no application");
    return launcher_.launch(entry, targets, catalog().locale());
}

bool X11Applications::hide(int pid) {
    const auto windows = windowsOf(pid);
    if (!x_ || windows.empty()) return false;
    // WM_CHANGE_STATE with IconicState (3) asks the window manager to minimise the window.
    for (xcb_window_t window : windows)
        x_->sendToWindowManager(window, x_->atom("WM_CHANGE_STATE"), {3, 0, 0, 0, 0});
    x_->flush();
    // The windows of the whole group are kept under the one pid asked for, so isHidden() and
    // unhide() have to look under each process of the group. Hiding again replaces the list.
    hiddenWindows_[pid] = windows;
    return true;
}

bool X11Applications::isHidden(int pid) const {
    if (!x_) return false;
    // Hidden while one of the windows it minimised is still minimised; the user may have brought
    // them all back by other means.
    const xcb_atom_t minimized = x_->atom("_NET_WM_STATE_HIDDEN");
    for (const int process : processesOf(pid)) {
        const auto hidden = hiddenWindows_.find(process);
        if (hidden == hiddenWindows_.end()) continue;
        if (std::any_of(hidden->second.begin(), hidden->second.end(), [&](xcb_window_t window) {
                const auto states = x_->property32(window, x_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
                return std::find(states.begin(), states.end(), minimized) != states.end();
            }))
            return true;
    }
    return false;
}

// Brings back only what hide() recorded: an application minimised by other means gives false. The
// records are dropped as they are gathered, so a second call without another hide() gives false
// too.
bool X11Applications::unhide(int pid) {
    std::vector<xcb_window_t> windows;
    for (const int process : processesOf(pid))
        if (const auto hidden = hiddenWindows_.find(process); hidden != hiddenWindows_.end()) {
            windows.insert(windows.end(), hidden->second.begin(), hidden->second.end());
            hiddenWindows_.erase(hidden);
        }
    if (windows.empty() || !x_) return false;
    const auto current = windowsOf(pid);
    // Mapping an iconic window brings it back (ICCCM); windows that went away are left out.
    for (xcb_window_t window : windows)
        if (std::find(current.begin(), current.end(), window) != current.end())
            xcb_map_window(x_->raw(), window);
    x_->flush();
    return true;
}

std::optional<int> X11Applications::frontmostApplicationPid() const {
    if (!x_) return std::nullopt;
    // Read now rather than from the last notice, so that an activation just asked for counts once
    // the window manager carried it out.
    const auto active = x_->property32(x_->root(), x_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty()) return std::nullopt;
    // A window that is active but not yet taken into windows_ gives none, until readEvents() has
    // handled the new client list.
    const auto window = windows_.find(active.front());
    if (window == windows_.end() || window->second.pid <= 0) return std::nullopt;
    return window->second.pid;
}

// Signals this one process, not the others grouped with it. Zero and negative numbers are refused
// because kill() takes them as process groups or as every process it may reach. The record stays
// until the exit is noticed, as SIGTERM can be handled or ignored.
bool X11Applications::terminate(int pid, bool force) {
    if (pid <= 0 || !tracked_.contains(pid)) return false;
    return ::kill(pid, force ? SIGKILL : SIGTERM) == 0;
}

}  // namespace wharfside::platform
