#pragma once

#include <QImage>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dock/views/IconPicker.h"
#include "platform/sim/SimApplications.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/stacks/StackSettings.h"

namespace wharfside::testing {

// Icon pickers asked for, kept to answer them.
struct RecordingIconPicker final : IconPickerPresenting {
    void present(IconPickerRequest request) override { requests.push_back(std::move(request)); }
    std::vector<IconPickerRequest> requests;
};

// The sheet's side of a stack's settings page: what the binding holds, every write and every report,
// and the page's services on stand-ins; every chooser answers `chosen` and keeps what it was asked.
template <class Page, class Configuration>
struct StackPageHost {
    Configuration held;
    int writes = 0;
    std::vector<Configuration> reports;
    // Whether each report came after its own write, with what the binding held.
    bool reportedAfterWrite = true;
    std::vector<StackChooserRequest> requests;
    std::optional<std::vector<std::filesystem::path>> chosen;
    platform::SimApplications applications;
    RecordingIconPicker picker;
    std::optional<QImage> customIcon;
    std::unique_ptr<Page> page;

    explicit StackPageHost(Configuration start = {}) : held(std::move(start)) {
        StackSettingsServices services;
        services.applications = &applications;
        services.iconPicker = &picker;
        services.loadCustomIcon = [this](const Uuid&) { return customIcon; };
        services.chooseItems = services.chooseFolders =
            services.chooseApplication = [this](const StackChooserRequest& request, QWidget*) {
                requests.push_back(request);
                return chosen;
            };
        page = std::make_unique<Page>(
            ConfigurationBinding<Configuration>{[this] { return held; },
                                                [this](const Configuration& c) {
                                                    held = c;
                                                    ++writes;
                                                }},
            [this](const Configuration& c) {
                reportedAfterWrite = reportedAfterWrite && c == held && writes == int(reports.size()) + 1;
                reports.push_back(c);
            },
            services);
        page->resize(560, 1600);
        page->show();
    }
};

}  // namespace wharfside::testing
