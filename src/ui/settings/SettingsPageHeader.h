#pragma once

#include <QWidget>
#include <optional>

#include "ui/settings/SettingsSection.h"

namespace wharfside {

// The top of a settings page: the title in large bold type with an optional chip, the subtitle below.
class SettingsPageHeader : public QWidget {
    Q_OBJECT

  public:
    SettingsPageHeader(const QString& title, const QString& subtitle,
                       std::optional<SettingsSection::Badge> badge = {}, QWidget* parent = nullptr);
};

}  // namespace wharfside
