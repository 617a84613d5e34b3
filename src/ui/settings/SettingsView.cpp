/*
 * Puts a column of category buttons beside an area that shows one page at a time. Button clicks
 * and notification requests both end in select, which changes selected_, the button marks and the
 * page together. makePage builds a page anew at each change from the collaborators in c_, so
 * anything that must survive a change belongs there or in the view, not in a page. The
 * collaborators held by reference or pointer have to outlive the view.
 */
#include "SettingsView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/DockNotifications.h"
#include "model/NotificationSettings.h"
#include "platform/AccessibilityManager.h"
#include "platform/Notification.h"
#include "services/BrindleServicesCoordinator.h"
#include "ui/settings/AppPreviewsSettingsView.h"
#include "ui/settings/BehaviorSettingsView.h"
#include "ui/settings/BrindleServicesSettingsView.h"
#include "ui/settings/DiagnosticsSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/IntegrationsSettingsView.h"
#include "ui/settings/NotificationSettingsView.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SidebarButton.h"

namespace wharfside {

// screenRecording_ is built from c_ and, when no permission object was given, from
// defaultScreenRecording_. Members are built in the order of their declaration, so both have to
// stay declared before it.
SettingsView::SettingsView(Collaborators collaborators, QWidget* parent)
    : QWidget(parent),
      c_(collaborators),
      screenRecording_(c_.screenRecording ? *c_.screenRecording : defaultScreenRecording_, c_.notifications,
                       c_.scheduler, c_.windowList) {
    setObjectName("settings.view");
    setMinimumSize(850, 400);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName("settings.sidebar");
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setAutoFillBackground(true);
    // The change is made on a copy of the palette and set on the sidebar alone, so the page area
    // keeps its own background. The automatic fill paints with the Window role, which is why that
    // role is the one replaced.
    QPalette palette = sidebar->palette();
    palette.setColor(QPalette::Window, SettingsStyle::controlBackground(*this));
    sidebar->setPalette(palette);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // Three quarters of the free height above the entries, one below.
    column->addStretch(3);
    for (const SettingsCategory category : allCases<SettingsCategory>()) {
        auto* button = new SidebarButton(category, sidebar);
        // The category is captured by value because the loop variable is gone by the time of a
        // click. With this as the context, Qt drops the connection when the view is destroyed.
        connect(button, &SidebarButton::clicked, this, [this, category] { select(category); });
        column->addWidget(button);
        buttons_.push_back(button);
    }
    column->addStretch(1);
    layout->addWidget(sidebar);

    pageArea_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pageArea_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageArea_, 1);

    // The first page is made directly, as select would return at once for the category already in
    // selected_. pageArea_ has to exist by now because makePage uses it as the parent.
    page_ = makePage(selected_);
    pageLayout->addWidget(page_);
    for (auto* button : buttons_) button->setSelected(button->category() == selected_);

    // Registering comes last, so a request finds the buttons and the page in place. The handler
    // captures this, and request_ is the last member declared, so it is destroyed before the other
    // members.
    request_ = platform::ObserverRegistration(
        c_.notifications,
        c_.notifications.addObserver(DockNotifications::settingsCategoryRequested,
                                     [this](const platform::Notification& n) { handleCategoryRequest(n); }));
}

void SettingsView::select(SettingsCategory category) {
    if (category == selected_) return;
    selected_ = category;
    for (auto* button : buttons_) button->setSelected(button->category() == category);
    // The page left loses its state; it may be the sender of this request, so it goes later.
    page_->hide();
    // deleteLater removes the old page only once the event loop runs again. Taking it out of the
    // layout now leaves the place to the new page.
    pageArea_->layout()->removeWidget(page_);
    page_->deleteLater();
    page_ = makePage(category);
    pageArea_->layout()->addWidget(page_);
    // A widget created under a parent that is already visible starts hidden, so it is shown here.
    // The constructor's page needs no such call, as it appears together with the view.
    page_->show();
}

// A request that does not fit is dropped without a message: the payload must be an object whose
// "category" is a string that fromRaw recognises. A number there stops at the type test, which has
// to come before the string is read, and an unknown name stops at fromRaw.
void SettingsView::handleCategoryRequest(const platform::Notification& notification) {
    if (!notification.userInfo().is_object()) return;
    const auto found = notification.userInfo().find("category");
    if (found == notification.userInfo().end() || !found->is_string()) return;
    if (const auto category = fromRaw<SettingsCategory>(found->get<std::string>())) select(*category);
}

// The page belongs to pageArea_ from the start but is not yet in its layout; both callers add it
// themselves.
QWidget* SettingsView::makePage(SettingsCategory category) {
    switch (category) {
        case SettingsCategory::general:
            return new GeneralSettingsView(c_.settings, pageArea_);
        case SettingsCategory::behavior:
            // The trust state is asked for when the page is built, so leaving the page and coming
            // back passes a fresh answer.
            return new BehaviorSettingsView(
                c_.settings, c_.accessibility, c_.scheduler, c_.accessibility.isTrusted(),
                {LeftClickBehavior::normal, LeftClickBehavior::toggleMinimize}, pageArea_);
        case SettingsCategory::importExport:
            return new ImportExportSettingsView(c_.importExport, pageArea_);
        case SettingsCategory::appPreviews:
            // The chooser is made from a dereferenced pointer, so without applications an empty
            // Chooser is passed instead.
            return new AppPreviewsSettingsView(
                {c_.settings, c_.accessibility, screenRecording_, c_.notifications, c_.scheduler,
                 c_.applications ? ExcludedAppsPickerRow::installedApplicationsChooser(*c_.applications)
                                 : ExcludedAppsPickerRow::Chooser()},
                pageArea_);
        case SettingsCategory::notifications:
            return new NotificationSettingsView(
                {c_.notificationSettings ? *c_.notificationSettings : NotificationSettings::shared(),
                 c_.accessibility, c_.scheduler, c_.applications, c_.windowList},
                pageArea_);
        case SettingsCategory::integrations:
            return new IntegrationsSettingsView(c_.settings, c_.scheduler, c_.integrations, pageArea_);
        case SettingsCategory::diagnostics:
            return new DiagnosticsSettingsView(c_.diagnostics, pageArea_);
        case SettingsCategory::iconLibrary:
            return new IconLibrarySettingsView(
                {c_.customIcons ? *c_.customIcons : CustomIconManager::shared(), c_.scheduler,
                 c_.chooseIconFiles},
                pageArea_);
        case SettingsCategory::updates:
            return new UpdatesSettingsView(c_.updates, pageArea_);
        // The braces give the local variable its own scope, since the jump to the default label
        // may not cross its initialisation. c_.reveal is copied and not moved, because the page
        // may be built again later.
        case SettingsCategory::brindleServices: {
            auto download = BrindleServicesDiagnosticsDownload::standard();
            download.reveal = c_.reveal;
            return new BrindleServicesSettingsView(BrindleServicesCoordinator::shared(), std::move(download),
                                                   pageArea_);
        }
        default: {
            // The pages other parts bring: until they come, the slot shows the page's title only.
            const auto raw = toRaw(category);
            // Pointer and length are passed together, so the raw name needs no null byte at its
            // end.
            return new SettingsPage(QString::fromUtf8(raw.data(), qsizetype(raw.size())), QString(),
                                    std::nullopt, pageArea_);
        }
    }
}

}  // namespace wharfside
