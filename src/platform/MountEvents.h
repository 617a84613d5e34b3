#pragma once

#include <QObject>

namespace wharfside::platform {

// Volumes being mounted or unmounted anywhere this process can see.
class MountEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~MountEvents() override;

  signals:
    // The mount table changed: something was mounted, unmounted or moved.
    void mountsChanged();
};

}  // namespace wharfside::platform
