#include "XEventReader.h"

#include <xcb/xcbext.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdlib>
#include <utility>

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

void XEventReader::whenAnswered(unsigned int sequence, Answered answered) {
    questions_.push_back({sequence, std::move(answered)});
    connection_->flush();
}

void XEventReader::drain(bool queuedOnly) {
    xcb_connection_t* c = connection_->raw();
    if (xcb_connection_has_error(c)) {
        // The server went away: nothing more will come.
        notifier_->setEnabled(false);
        for (auto& question : std::exchange(questions_, {})) question.answered(nullptr);
        return;
    }
    while (xcb_generic_event_t* event = queuedOnly ? xcb_poll_for_queued_event(c) : xcb_poll_for_event(c)) {
        // Errors of requests sent without waiting (a window already gone) carry response type 0.
        if (event->response_type != 0) handler_(*event);
        std::free(event);
    }
    handAnswers();
}

void XEventReader::handAnswers() {
    xcb_connection_t* c = connection_->raw();
    // Reading events reads the replies that came with them; each is handed on once.
    while (!questions_.empty()) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, questions_.front().sequence, &reply, &error)) return;
        std::free(error);
        Answered answered = std::move(questions_.front().answered);
        questions_.pop_front();
        // The answer may ask again, which appends to the list.
        answered(reply);
    }
}

}  // namespace wharfside::platform
