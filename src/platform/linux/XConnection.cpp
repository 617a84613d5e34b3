#include "XConnection.h"

#include <sys/socket.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace wharfside::platform {

XConnection::XConnection(xcb_connection_t* connection, int screenNumber, bool owned)
    : connection_(connection), owned_(owned), screenNumber_(screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem) root_ = screens.data->root;
}

XConnection::~XConnection() {
    if (owned_) xcb_disconnect(connection_);
}

std::unique_ptr<XConnection> XConnection::open() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XConnection>(new XConnection(connection, screenNumber, true));
}

std::optional<std::string> XConnection::unreachableDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb") return std::nullopt;
    if (open()) return std::nullopt;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return std::string("cannot connect to the X display (DISPLAY is not set)");
    return "cannot connect to the X display " + std::string(display);
}

XConnection* XConnection::qt() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return nullptr;
    // Rebuilt when the application was replaced by one with another connection.
    static std::unique_ptr<XConnection> borrowed;
    if (!borrowed || borrowed->raw() != x11->connection()) {
        const char* display = std::getenv("DISPLAY");
        int screenNumber = 0;
        char* host = nullptr;
        int displayNumber = 0;
        if (display && xcb_parse_display(display, &host, &displayNumber, &screenNumber)) std::free(host);
        borrowed.reset(new XConnection(x11->connection(), screenNumber, false));
    }
    return borrowed.get();
}

void XConnection::holdUnreadRequests(int bytes) {
    const int socket = xcb_get_file_descriptor(connection_);
    int held = 0;
    socklen_t length = sizeof held;
    // The kernel reports twice the room it was asked for; a larger one is left as it is.
    if (socket < 0 || getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &held, &length) != 0 || held >= 2 * bytes)
        return;
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void XConnection::unmapApplicationWindows() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle()) xcb_unmap_window(connection_, static_cast<xcb_window_t>(window->winId()));
    flush();
}

int XConnection::socket() const {
    return xcb_get_file_descriptor(connection_);
}

xcb_atom_t XConnection::atom(const std::string& name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    preloadAtoms({name});
    return atoms_[name];
}

void XConnection::preloadAtoms(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, xcb_intern_atom_cookie_t>> cookies;
    for (const auto& name : names)
        if (!atoms_.contains(name))
            cookies.emplace_back(name, xcb_intern_atom(connection_, 0, name.size(), name.c_str()));
    for (const auto& [name, cookie] : cookies) {
        auto reply = ownReply(xcb_intern_atom_reply(connection_, cookie, nullptr));
        atoms_[name] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
}

std::vector<std::uint32_t> XConnection::property32(xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type) {
    auto reply = ownReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<std::string> XConnection::propertyBytes(xcb_window_t window, xcb_atom_t property,
                                                      xcb_atom_t type) {
    auto reply = ownReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 8 || reply->type != type) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, xcb_get_property_value_length(reply.get()));
}

void XConnection::setProperty32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                const std::vector<std::uint32_t>& values) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, 32, values.size(),
                        values.data());
}

void XConnection::deleteProperty(xcb_window_t window, xcb_atom_t property) {
    xcb_delete_property(connection_, window, property);
}

void XConnection::sendToWindowManager(xcb_window_t window, xcb_atom_t messageType,
                                      std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = messageType;
    for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

bool XConnection::windowManagerSupports(const std::string& name) {
    const auto supported = property32(root_, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const xcb_atom_t wanted = atom(name);
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

std::pair<int, int> XConnection::rootSize() {
    auto reply = ownReply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    if (!reply) return {0, 0};
    return {reply->width, reply->height};
}

void XConnection::flush() {
    xcb_flush(connection_);
}

void XConnection::flushSoon() {
    if (flushPending_) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        flush();
        return;
    }
    flushPending_ = true;
    QMetaObject::invokeMethod(
        application,
        [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            flushPending_ = false;
            flush();
        },
        Qt::QueuedConnection);
}

void XConnection::sync() {
    auto reply = ownReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace wharfside::platform
