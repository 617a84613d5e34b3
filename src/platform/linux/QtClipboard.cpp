/*
 * Puts typed entries on the system clipboard and reads them back, with a counter that tells
 * callers something changed. Both write() and Qt's change signal raise the counter, so one write
 * may add more than one: compare counts for being different, not for a step of one.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace wharfside::platform {

QtClipboard::QtClipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        watch_ = QObject::connect(clipboard, &QClipboard::changed, [this](QClipboard::Mode mode) {
            // The mouse selection has a mode of its own and does not count.
            if (mode == QClipboard::Clipboard) ++changes_;
        });
}

QtClipboard::~QtClipboard() {
    // The lambda holds a bare this and has no context object, so the connection must end before
    // this object does.
    QObject::disconnect(watch_);
}

bool QtClipboard::write(const std::vector<ClipboardEntry>& entries) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    auto* mime = new QMimeData;
    for (const auto& entry : entries) {
        const QByteArray bytes(reinterpret_cast<const char*>(entry.data.data()),
                               qsizetype(entry.data.size()));
        if (entry.type == kTextType)
            mime->setText(QString::fromUtf8(bytes));
        else
            mime->setData(QString::fromStdString(entry.type), bytes);
    }
    // The clipboard takes ownership of mime here.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    // Counted here too: the signal of our own write is not promised on every platform.
    ++changes_;
    return true;
}

std::optional<Bytes> QtClipboard::data(const std::string& type) const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return std::nullopt;
    const QMimeData* mime = clipboard->mimeData(QClipboard::Clipboard);
    if (!mime) return std::nullopt;
    if (type == kTextType) {
        if (!mime->hasText()) return std::nullopt;
        return bytesFromString(mime->text().toStdString());
    }
    const QString format = QString::fromStdString(type);
    // Tells a type that is not offered from one offered with no bytes.
    if (!mime->hasFormat(format)) return std::nullopt;
    const QByteArray bytes = mime->data(format);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace wharfside::platform
