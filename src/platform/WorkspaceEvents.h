#pragma once

#include <QObject>

namespace wharfside::platform {

// Changes of the desktop's workspaces (virtual desktops) that the docks react to.
class WorkspaceEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~WorkspaceEvents() override;

  signals:
    // Another workspace became the current one.
    void activeWorkspaceChanged();
};

}  // namespace wharfside::platform
