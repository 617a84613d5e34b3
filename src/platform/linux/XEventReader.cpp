#include "XEventReader.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdlib>

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

std::unique_ptr<XEventReader> XEventReader::open(Handler handler) {
    auto connection = XConnection::open();
    if (!connection) return nullptr;
    return std::unique_ptr<XEventReader>(new XEventReader(std::move(connection), std::move(handler)));
}

XEventReader::XEventReader(std::unique_ptr<XConnection> connection, Handler handler)
    : connection_(std::move(connection)), handler_(std::move(handler)) {
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->raw()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(false); });
}

XEventReader::~XEventReader() = default;

void XEventReader::drainQueued() {
    // Handled on a later turn, so that the caller's work is not interrupted by the handler's.
    QMetaObject::invokeMethod(
        notifier_.get(), [this] { drain(true); }, Qt::QueuedConnection);
}

void XEventReader::drain(bool queuedOnly) {
    xcb_connection_t* c = connection_->raw();
    if (xcb_connection_has_error(c)) {
        // The server went away: nothing more will come.
        notifier_->setEnabled(false);
        return;
    }
    while (xcb_generic_event_t* event = queuedOnly ? xcb_poll_for_queued_event(c) : xcb_poll_for_event(c)) {
        // Errors of requests sent without waiting (a window already gone) carry response type 0.
        if (event->response_type != 0) handler_(*event);
        std::free(event);
    }
}

}  // namespace wharfside::platform
