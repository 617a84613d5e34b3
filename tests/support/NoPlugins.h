#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <string>

namespace wharfside::testing {

// While it lives, the program looks for its plugins in an empty folder: as an installation that
// lacks them.
class NoPlugins {
  public:
    NoPlugins() : saved_(qgetenv("WHARFSIDE_PLUGIN_DIR")) {
        qputenv("WHARFSIDE_PLUGIN_DIR", empty_.path().toUtf8());
    }
    ~NoPlugins() { qputenv("WHARFSIDE_PLUGIN_DIR", saved_); }
    NoPlugins(const NoPlugins&) = delete;
    NoPlugins& operator=(const NoPlugins&) = delete;
    std::string folder() const { return empty_.path().toStdString(); }

  private:
    QTemporaryDir empty_;
    QByteArray saved_;
};

}  // namespace wharfside::testing
