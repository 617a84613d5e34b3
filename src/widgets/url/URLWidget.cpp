/*
 * Connects the URL widget to the dock: its metadata, its view and its reaction to a tap. A tap
 * reaches `open`, which normalises the configured text and passes it on to openWidgetURL, where
 * the opening rules apply.
 */
#include "widgets/url/URLWidget.h"

#include <iostream>

#include "platform/Log.h"
#include "widgets/url/URLOpening.h"
#include "widgets/url/URLWidgetView.h"

namespace wharfside {

const WidgetMetadata& URLWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.url",
                                         "URL",
                                         "Add a URL shortcut to open websites or links",
                                         "link",
                                         "Utility",
                                         "1.0.0"};
    return metadata;
}

void URLWidget::handleAction(const WidgetAction& action) const {
    // The host turns a click on the widget into this tap: the click's one way to the address.
    if (action.kind == WidgetAction::Kind::tap) open();
}

QWidget* URLWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new URLWidgetView(*this, dockState, parent);
}

// Text that cannot be parsed is reported on the console and answered with false at once.
void URLWidget::open(std::function<void(bool)> done) const {
    const auto url = configuration.normalizedURL();
    if (!url) {
        platform::writeConsoleLine("[URLWidget] Error: Invalid URL: " + configuration.url);
        if (done) done(false);
        return;
    }
    // No context object ties the answer to a lifetime, so whatever `done` captures must last until
    // it is called.
    openWidgetURL(*url, URLWidgetEnvironment::shared(), nullptr, std::move(done));
}

}  // namespace wharfside
