#pragma once

#include <QMetaObject>
#include <cstdint>

#include "platform/Clipboard.h"

namespace wharfside::platform {

// The clipboard through Qt: on X11 the CLIPBOARD selection, each type offered under its own name.
// Changes are counted from Qt's change signal, which also reports another program taking the
// selection; made after the QGuiApplication.
class QtClipboard final : public Clipboard {
  public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

    bool write(const std::vector<ClipboardEntry>& entries) override;
    std::optional<Bytes> data(const std::string& type) const override;
    std::int64_t changeCount() const override { return changes_; }

  private:
    std::int64_t changes_ = 0;
    QMetaObject::Connection watch_;
};

}  // namespace wharfside::platform
