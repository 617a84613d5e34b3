#include "ui/properties/DockPropertiesContent.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/MainQueue.h"
#include "platform/Notification.h"
#include "ui/management/DockManager.h"
#include "ui/properties/SettingsRows.h"

namespace wharfside {

namespace {

struct SectionInfo {
    const char* title;
    const char* symbol;
};
constexpr SectionInfo kSections[] = {{"Layout", "rectangle.topthird.inset.filled"},
                                     {"Appearance", "paintbrush"},
                                     {"Position", "arrow.up.left.and.arrow.down.right"},
                                     {"Behavior", "gearshape"},
                                     {"Shortcuts", "keyboard"},
                                     {"Effects", "sparkles"},
                                     {"Actions", "square.and.pencil"}};

}  // namespace

DockPropertiesContent::DockPropertiesContent(Collaborators collaborators, DockInfo currentDock,
                                             DockState& state, QWidget* parent)
    : QScrollArea(parent),
      c_(std::move(collaborators)),
      currentDock_(std::move(currentDock)),
      state_(state),
      alive_(&state) {
    setObjectName("dockProperties.content");
    screens_ = std::make_shared<ScreenTools>();
    screens_->registry = c_.screenRegistry;
    if (const ScreenResolving* resolving = c_.dock.environment.screens) {
        if (!screens_->registry) {
            screens_->connected = std::make_unique<ConnectedScreenRegistry>(*resolving);
            screens_->registry = screens_->connected.get();
        }
        screens_->assignments =
            std::make_unique<DockScreenAssignments>(c_.dock, *resolving, *screens_->registry);
    }
    build();

    connect(&state_, &DockState::changed, this, &DockPropertiesContent::stateChanged);
    connect(&c_.dockManager, &DockManager::docksChanged, this, &DockPropertiesContent::docksChanged);
    if (AppSettings* settings = c_.dock.services.appSettings)
        connect(settings, &AppSettings::didChange, this, &DockPropertiesContent::stateChanged);
    // Notifications may come from inside a change or from another thread: answered on a later turn.
    auto observe = [this](const char* name, void (DockPropertiesContent::*react)()) {
        QPointer<DockPropertiesContent> self(this);
        observers_.emplace_back(c_.notifications, c_.notifications.addObserver(
                                                      name, [self, react](const platform::Notification&) {
                                                          QMetaObject::invokeMethod(
                                                              self.data(),
                                                              [self, react] {
                                                                  if (self) (self.data()->*react)();
                                                              },
                                                              Qt::QueuedConnection);
                                                      }));
    };
    // Another notch dock moving changes the marks of the notch rows.
    observe(DockNotifications::dockConfigurationChanged, &DockPropertiesContent::stateChanged);
    observe(DockNotifications::screenRegistryChanged, &DockPropertiesContent::screensChanged);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto follow = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &DockPropertiesContent::screensChanged);
            connect(screen, &QScreen::availableGeometryChanged, this, &DockPropertiesContent::screensChanged);
        };
        for (QScreen* screen : QGuiApplication::screens()) follow(screen);
        connect(application, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
            follow(screen);
            screensChanged();
        });
        connect(application, &QGuiApplication::screenRemoved, this, &DockPropertiesContent::screensChanged);
        connect(application, &QGuiApplication::primaryScreenChanged, this,
                &DockPropertiesContent::screensChanged);
    }
}

DockPropertiesContent::~DockPropertiesContent() {
    // Released on the main queue behind the changes already queued there.
    platform::MainQueue::async([tools = std::move(screens_)] {});
}

void DockPropertiesContent::build() {
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(16);
    column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(page);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rebuildSections();
}

std::vector<SettingsSection*> DockPropertiesContent::sections() const {
    std::vector<SettingsSection*> shown;
    for (const auto& info : kSections)
        if (auto found = sections_.find(info.title); found != sections_.end() && found->second)
            shown.push_back(found->second);
    return shown;
}

SettingsSection* DockPropertiesContent::section(const QString& title) const {
    const auto found = sections_.find(title);
    return found == sections_.end() ? nullptr : found->second.data();
}

void DockPropertiesContent::rebuildSections() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    refreshers_.clear();
    sections_.clear();
    screensHost_ = nullptr;
    for (const auto& info : kSections) {
        const QString title = info.title;
        // A notch dock draws no background effects.
        if (title == "Effects" && state_.layoutMode() != DockLayoutMode::dock) continue;
        const bool open = expanded_.try_emplace(title, true).first->second;
        auto* section = new SettingsSection(title, info.symbol, open,
                                            [this, title](bool isOpen) { expanded_[title] = isOpen; });
        sections_[title] = section;
        column_->addWidget(section);
        if (title == "Layout")
            buildLayoutSection(section->contentLayout());
        else if (title == "Appearance")
            buildAppearanceSection(section->contentLayout());
        else if (title == "Position")
            buildPositionSection(section->contentLayout());
        else if (title == "Behavior")
            buildBehaviorSection(section->contentLayout());
        else if (title == "Shortcuts")
            buildShortcutsSection(section->contentLayout());
        else if (title == "Effects")
            buildEffectsSection(section->contentLayout());
        else
            buildActionsSection(section->contentLayout());
    }
    column_->addStretch();
    shape_ = rowShape();
    screensShape_.clear();
    refreshScreens();
}

void DockPropertiesContent::addRow(QVBoxLayout* section, const QString& label,
                                   const std::optional<QString>& help, QWidget* control) {
    section->addWidget(new SettingsRow(label, help, control));
}

void DockPropertiesContent::stateChanged() {
    if (!alive_) return;
    if (rowShape() != shape_) {
        rebuildSections();
        return;
    }
    refreshControls();
    if (screensShape() != screensShape_) refreshScreens();
}

void DockPropertiesContent::refreshControls() {
    // A refresher may run the event loop (a colour dialog); the list may be rebuilt meanwhile.
    const auto refreshers = refreshers_;
    for (const auto& refresh : refreshers) refresh();
}

void DockPropertiesContent::docksChanged() {
    // The dock's state is gone when every dock was rebuilt (an import, a restore): the tab makes a new
    // editor for the new state, and this one is only waiting to be deleted.
    if (!alive_) return;
    const auto& docks = c_.dockManager.docks();
    const auto entry =
        std::find_if(docks.begin(), docks.end(), [this](const DockInfo& d) { return d.id == currentDock_.id; });
    if (entry == docks.end()) return;
    currentDock_ = *entry;
    refreshControls();
}

void DockPropertiesContent::screensChanged() {
    ++screenRefreshToken_;
    refreshScreens();
}

void DockPropertiesContent::refreshScreens() {
    if (!screensHost_ || !alive_) return;
    while (QLayoutItem* item = screensHost_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    screensHost_->addWidget(makeAllowedScreensColumn());
    screensShape_ = screensShape();
}

void DockPropertiesContent::requestRemoveDock() {
    presentAlert(ActiveAlert::removeDock);
}

void DockPropertiesContent::requestForgetScreen(const KnownScreen& screen) {
    pendingForgottenScreenLabel_ = QString::fromStdString(screen.label);
    pendingForgottenScreenFingerprint_ = screen.fingerprint;
    pendingForgottenScreenDockNames_ = screens_->assignments
                                           ? screens_->assignments->dockNames(screen.fingerprint)
                                           : std::vector<std::string>{};
    presentAlert(ActiveAlert::forgetScreen);
}

QString DockPropertiesContent::forgetMessage(const QString& label,
                                             const std::vector<std::string>& dockNames) {
    const QString start = QString::fromUtf8("This will remove \u201c") + label +
                          QString::fromUtf8("\u201d from your saved screens list.\n\n");
    if (dockNames.empty()) return start + "No docks are currently assigned to this screen.";
    QStringList names;
    for (const auto& name : dockNames) names << QString::fromStdString(name);
    return start +
           "Any docks assigned to this screen will lose that screen assignment.\n\nCurrently attached to:\n" +
           names.join("\n") + "\n\nNo docks or items will be deleted.";
}

void DockPropertiesContent::presentAlert(ActiveAlert alert, const QString&) {
    activeAlert_ = alert;
    DockAlert shown;
    shown.style = DockAlert::Style::warning;
    if (alert == ActiveAlert::removeDock) {
        shown.message = "Remove Dock?";
        shown.informativeText = "Are you sure you want to remove this dock? This action cannot be undone.";
        shown.buttons = {"Remove", "Cancel"};
    } else {
        shown.message = "Forget This Screen?";
        shown.informativeText =
            forgetMessage(pendingForgottenScreenLabel_, pendingForgottenScreenDockNames_).toStdString();
        shown.buttons = {"Forget Screen", "Cancel"};
    }
    QPointer<DockPropertiesContent> self(this);
    const int answer = c_.alerts.runModal(shown);
    if (!self) return;
    activeAlert_.reset();
    if (answer != 0) return;
    if (alert == ActiveAlert::removeDock) {
        c_.dockManager.removeDock(currentDock_);
        return;
    }
    if (screens_->assignments) screens_->assignments->forgetScreen(pendingForgottenScreenFingerprint_);
    if (screens_->registry) screens_->registry->autoRegisterConnectedScreens();
    ++screenRefreshToken_;
    refreshScreens();
}

void DockPropertiesContent::writeMagnification(
    const std::function<void(DockMagnificationSettings&)>& change) {
    DockMagnificationSettings magnification = state_.magnification();
    change(magnification);
    state_.setMagnification(magnification);
    magnification.userConfigured = true;
    state_.setMagnification(magnification);
    if (DockAppDelegate* delegate = c_.dock.delegate) delegate->scheduleSaveDocks(true);
    const auto window = c_.dock.settings().dockWindow(state_.id());
    c_.notifications.post(DockNotifications::dockConfigurationChanged, window.get(),
                          nlohmann::json{{"dockId", state_.id().toString()}});
}

}  // namespace wharfside
