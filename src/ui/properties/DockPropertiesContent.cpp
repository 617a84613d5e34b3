/*
 * Builds and maintains the scrolling settings editor of one dock, as a column of collapsible
 * sections that mirrors the live DockState. Model changes arrive in stateChanged, which compares a
 * text describing the rows with the one stored at the last build: if it differs the sections are
 * rebuilt, otherwise the stored refreshers update the existing controls. A rebuild makes each
 * section afresh but swaps it in only when its visible signature differs, then restores scroll
 * position and focus. Display and registry changes take a separate path that renews only the
 * screens list. The model can go before the editor does, so the slots that react to changes check
 * alive_ before touching state_.
 */
#include "ui/properties/DockPropertiesContent.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "controls/SettingsRow.h"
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
#include "platform/VisibleName.h"
#include "ui/management/DockManager.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

// The title is more than a caption: it is the key for the open state, the section widget and the
// section's refreshers, and it selects the builder in makeSection.
struct SectionInfo {
    const char* title;
    const char* symbol;
};
// The order here is the order in the column. A title that makeSection does not compare by name
// gets the rows of the Actions section.
constexpr SectionInfo kSections[] = {{"Layout", "rectangle.topthird.inset.filled"},
                                     {"Appearance", "paintbrush"},
                                     {"Position", "arrow.up.left.and.arrow.down.right"},
                                     {"Behavior", "gearshape"},
                                     {"Shortcuts", "keyboard"},
                                     {"Effects", "sparkles"},
                                     {"Actions", "square.and.pencil"}};

}  // namespace

// state_ is a plain reference and cannot tell when the model is destroyed; alive_ watches the same
// object and turns null then.
DockPropertiesContent::DockPropertiesContent(Collaborators collaborators, DockInfo currentDock,
                                             DockState& state, QWidget* parent)
    : QScrollArea(parent),
      c_(std::move(collaborators)),
      currentDock_(std::move(currentDock)),
      state_(state),
      alive_(&state) {
    setObjectName("dockProperties.content");
    // Shared ownership lets the destructor hand the tools to a queued block instead of destroying
    // them along with the editor.
    screens_ = std::make_shared<ScreenTools>();
    screens_->registry = c_.screenRegistry;
    if (const ScreenResolving* resolving = c_.dock.environment.screens) {
        // A registry supplied by the caller is used as it is and stays the caller's. Only without
        // one is a registry of connected screens made, owned by ScreenTools. Without a screen
        // resolver there are no assignments, so later code tests that pointer.
        if (!screens_->registry) {
            screens_->connected = std::make_unique<ConnectedScreenRegistry>(*resolving);
            screens_->registry = screens_->connected.get();
        }
        screens_->assignments =
            std::make_unique<DockScreenAssignments>(c_.dock, *resolving, *screens_->registry);
    }
    // Comes before the connections because column_ has no value until build() sets it, and the
    // slots connected below can lead to rebuildSections, which uses it.
    build();

    connect(&state_, &DockState::changed, this, &DockPropertiesContent::stateChanged);
    connect(&c_.dockManager, &DockManager::docksChanged, this, &DockPropertiesContent::docksChanged);
    if (AppSettings* settings = c_.dock.services.appSettings)
        connect(settings, &AppSettings::didChange, this, &DockPropertiesContent::stateChanged);
    // Notifications may come from inside a change or from another thread: answered on a later turn.
    auto observe = [this](const char* name, void (DockPropertiesContent::*react)()) {
        QPointer<DockPropertiesContent> self(this);
        // The registration is kept in observers_, so the observation is tied to the editor's
        // lifetime.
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
        // Geometry signals belong to the single QScreen, so this runs for the screens present now
        // and again for each one added later. Available geometry is followed as well, since it can
        // change while the full geometry stays the same.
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
    // The page follows the viewport's width, which is what lets the horizontal scroll bar stay
    // off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rebuildSections();
}

std::vector<SettingsSection*> DockPropertiesContent::sections() const {
    std::vector<SettingsSection*> shown;
    // Walks kSections rather than the map, which is sorted by title and would put "Actions" first.
    // Sections not shown at present are skipped.
    for (const auto& info : kSections)
        if (auto found = sections_.find(info.title); found != sections_.end() && found->second)
            shown.push_back(found->second);
    return shown;
}

SettingsSection* DockPropertiesContent::section(const QString& title) const {
    const auto found = sections_.find(title);
    return found == sections_.end() ? nullptr : found->second.data();
}

// The builders append to refreshers_, so the caller empties that list before the call and collects
// it afterwards. The section returned has no parent yet; the caller either inserts it or deletes
// it.
SettingsSection* DockPropertiesContent::makeSection(const QString& title, const char* symbol) {
    // try_emplace stores true only for a title not seen before. A section the user collapsed has
    // false stored, so it stays collapsed when it is rebuilt.
    const bool open = expanded_.try_emplace(title, true).first->second;
    auto* section =
        new SettingsSection(title, symbol, open, [this, title](bool isOpen) { expanded_[title] = isOpen; });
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
    return section;
}

QString DockPropertiesContent::sectionSignature(const QWidget& section) const {
    // What the user sees of a section's rows: their kinds and texts, in order. The screens list
    // has its own refresh and is left out.
    const QWidget* screens = screensHost_ ? screensHost_->parentWidget() : nullptr;
    QStringList parts;
    for (const QWidget* widget : section.findChildren<QWidget*>()) {
        // The widget holding the screens list still counts, only its descendants are skipped, so
        // the list appearing or vanishing changes the signature while its contents do not.
        if (screens && screens != widget && screens->isAncestorOf(widget)) continue;
        // A label reading "Size" gives "QLabel:Size". Slider positions and check marks are not
        // included: a difference in those alone needs no new rows.
        QString part = widget->metaObject()->className();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            part += ':' + label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            part += ':' + button->text();
        parts << part;
    }
    return parts.join('\n');
}

DockPropertiesContent::FocusedControl DockPropertiesContent::focusedControl() const {
    // The window's focus, also while another window is active.
    QWidget* focus = window()->focusWidget();
    if (!focus || !widget() || !widget()->isAncestorOf(focus)) return {};
    SettingsRow* row = nullptr;
    // Starts at the parent, so the result is the nearest row around the focused control, and the
    // control is certain to be among that row's descendants.
    for (QWidget* at = focus->parentWidget(); at && !row; at = at->parentWidget())
        row = qobject_cast<SettingsRow*>(at);
    if (!row) return {};
    for (const auto& [title, section] : sections_) {
        if (!section || !section->isAncestorOf(row)) continue;
        const auto controls = row->findChildren<QWidget*>();
        // The index counts all descendant widgets of the row, and restoreFocus looks it up in the
        // same kind of list. An index of -1, the default, means that no control in a row had the
        // focus.
        return {title, row->label(), static_cast<int>(controls.indexOf(focus)),
                row->mapTo(viewport(), QPoint(0, 0)).y()};
    }
    return {};
}

SettingsRow* DockPropertiesContent::restoreFocus(const FocusedControl& focus) {
    if (focus.index < 0) return nullptr;
    const auto found = sections_.find(focus.section);
    if (found == sections_.end() || !found->second) return nullptr;
    for (auto* row : found->second->findChildren<SettingsRow*>()) {
        if (row->label() != focus.rowLabel) continue;
        const auto controls = row->findChildren<QWidget*>();
        // The new row may hold fewer widgets or another kind at this place. The row is returned
        // even then, so the caller can still keep it at its old height in the view.
        if (focus.index < controls.size() && controls[focus.index]->focusPolicy() != Qt::NoFocus)
            controls[focus.index]->setFocus(Qt::OtherFocusReason);
        return row;
    }
    return nullptr;
}

void DockPropertiesContent::rebuildSections() {
    // Only the sections whose rows changed are made anew, so the view keeps its place and the
    // control just used keeps the focus.
    refreshControls();
    // Taken after the refresh, which also brings the texts of the old rows up to date, so that a
    // text a refresher can update does not count as a changed row.
    const FocusedControl focus = focusedControl();
    const int scrolled = verticalScrollBar()->value();
    // Hiding a focused control would hand the focus on, and the view would scroll after it.
    if (focus.index >= 0) setFocus(Qt::OtherFocusReason);
    // Refreshers belong to the widgets of one particular section. Each set is either put back with
    // the old section it serves or dropped together with it.
    std::map<QString, std::vector<Refresh>> kept = std::move(sectionRefreshers_);
    sectionRefreshers_.clear();
    // True on the first build, when no section exists yet, so that the screens list is filled
    // then.
    bool screensRebuilt = sections_.empty();
    int place = 0;
    for (const auto& info : kSections) {
        const QString title = info.title;
        // The lookup adds an empty entry for a title not shown so far; an empty pointer means
        // there is nothing to compare with or replace.
        QPointer<SettingsSection> old = sections_[title];
        // A notch dock draws no background effects.
        if (title == "Effects" && state_.layoutMode() != DockLayoutMode::dock) {
            if (old) {
                column_->removeWidget(old);
                old->hide();
                old->deleteLater();
            }
            // Takes out the entry the lookup above may just have added. place is not advanced,
            // since the section takes no slot in the column.
            sections_.erase(title);
            continue;
        }
        refreshers_.clear();
        QVBoxLayout* const screensBefore = screensHost_;
        SettingsSection* made = makeSection(title, info.symbol);
        QVBoxLayout* const screensMade = screensHost_;
        // sectionSignature finds the screens list through screensHost_, so it must point into the
        // old section during the comparison. It also must not be left pointing into a new section
        // that is about to be deleted.
        screensHost_ = screensBefore;
        if (old && sectionSignature(*old) == sectionSignature(*made)) {
            // Never shown or put into the layout, so it can go at once. The refreshers made for it
            // are cleared before the next section or after the loop.
            delete made;
            sectionRefreshers_[title] = std::move(kept[title]);
        } else {
            if (old) {
                // replaceWidget hands back the layout item of the old widget, which the caller
                // owns; the delete frees that item and not the section.
                delete column_->replaceWidget(old, made);
                old->hide();
                // Deferred, because the rebuild can be running inside a signal from a control of
                // this very section.
                old->deleteLater();
            } else {
                // Switching to the dock layout brings Effects back: the five sections before it
                // have advanced place to 5, so it lands ahead of Actions.
                column_->insertWidget(place, made);
            }
            // Shown now rather than on a later turn, so that the focus can return to it.
            if (widget() && widget()->isVisible()) made->show();
            sections_[title] = made;
            sectionRefreshers_[title] = std::move(refreshers_);
            if (screensMade != screensBefore) {
                screensHost_ = screensMade;
                screensRebuilt = true;
            }
        }
        ++place;
    }
    refreshers_.clear();
    // Holds only on the first build: seven sections give a count of 7 and place 7, and the stretch
    // is added. From then on the stretch makes the count one larger than place.
    if (column_->count() == place) column_->addStretch();
    shape_ = rowShape();
    if (screensRebuilt) {
        screensShape_.clear();
        refreshScreens();
    }
    // The page takes its new height now, so that the old place can be restored in it.
    for (int pass = 0; pass < 2; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    verticalScrollBar()->setValue(scrolled);
    // Rows above the one in use may have changed too: the row in use stays where it was in the view.
    if (SettingsRow* row = restoreFocus(focus)) {
        // Example: a row that was at 120 and is now at 160 gives 40; scrolling from 300 to 340
        // brings it back to 120.
        const int moved = row->mapTo(viewport(), QPoint(0, 0)).y() - focus.viewportY;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
    }
}

void DockPropertiesContent::addRow(QVBoxLayout* section, const QString& label,
                                   const std::optional<QString>& help, QWidget* control) {
    section->addWidget(new SettingsRow(label, help, control));
}

void DockPropertiesContent::stateChanged() {
    if (!alive_) return;
    // A rebuild refreshes the controls itself, so the light path below is for changes that leave
    // the set of rows as it was.
    if (rowShape() != shape_) {
        rebuildSections();
        return;
    }
    refreshControls();
    if (screensShape() != screensShape_) refreshScreens();
}

void DockPropertiesContent::refreshControls() {
    // A refresher may run the event loop (a colour dialog); the list may be rebuilt meanwhile.
    const auto sections = sectionRefreshers_;
    for (const auto& [title, refreshers] : sections)
        for (const auto& refresh : refreshers) refresh();
}

void DockPropertiesContent::docksChanged() {
    // The dock's state is gone when every dock was rebuilt (an import, a restore): the tab makes a new
    // editor for the new state, and this one is only waiting to be deleted.
    if (!alive_) return;
    const auto& docks = c_.dockManager.docks();
    const auto entry = std::find_if(docks.begin(), docks.end(),
                                    [this](const DockInfo& d) { return d.id == currentDock_.id; });
    // A dock missing from the list leaves the last snapshot in place.
    if (entry == docks.end()) return;
    currentDock_ = *entry;
    refreshControls();
}

void DockPropertiesContent::screensChanged() {
    // Counts the request even when refreshScreens returns early for want of a list to fill.
    ++screenRefreshToken_;
    refreshScreens();
}

void DockPropertiesContent::refreshScreens() {
    if (!screensHost_ || !alive_) return;
    // takeAt gives up the layout item but not the widget in it, so the two are disposed of
    // separately.
    while (QLayoutItem* item = screensHost_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Detached at once, so that searches through the section's children no longer find it
            // while its deletion is pending.
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    screensHost_->addWidget(makeAllowedScreensColumn());
    // Remembered so that stateChanged renews the list only when this description differs.
    screensShape_ = screensShape();
}

void DockPropertiesContent::requestRemoveDock() {
    presentAlert(ActiveAlert::removeDock);
}

void DockPropertiesContent::requestForgetScreen(const KnownScreen& screen) {
    // Label, fingerprint and dock names are copied because the alert runs modally: the screens
    // list, and with it the caller's screen, may be replaced before the answer comes.
    pendingForgottenScreenLabel_ = QString::fromStdString(screen.label);
    pendingForgottenScreenFingerprint_ = screen.fingerprint;
    pendingForgottenScreenDockNames_ = screens_->assignments
                                           ? screens_->assignments->dockNames(screen.fingerprint)
                                           : std::vector<std::string>{};
    presentAlert(ActiveAlert::forgetScreen);
}

QString DockPropertiesContent::forgetMessage(const QString& label,
                                             const std::vector<std::string>& dockNames) {
    const QString start = QString::fromUtf8("This will remove \u201c") + visibleName(label) +
                          QString::fromUtf8("\u201d from your saved screens list.\n\n");
    // Also the text shown when there is no assignments object, since requestForgetScreen then
    // passes an empty list.
    if (dockNames.empty()) return start + "No docks are currently assigned to this screen.";
    QStringList names;
    for (const auto& name : dockNames) names << QString::fromStdString(visibleName(name));
    return start +
           "Any docks assigned to this screen will lose that screen assignment.\n\nCurrently attached to:\n" +
           names.join("\n") + "\n\nNo docks or items will be deleted.";
}

void DockPropertiesContent::presentAlert(ActiveAlert alert, const QString&) {
    activeAlert_ = alert;
    const DockAlert shown =
        alert == ActiveAlert::removeDock
            ? DockAlert::destructive(
                  "Remove Dock?", "Are you sure you want to remove this dock? This action cannot be undone.",
                  {"Remove"})
            : DockAlert::destructive(
                  "Forget This Screen?",
                  forgetMessage(pendingForgottenScreenLabel_, pendingForgottenScreenDockNames_).toStdString(),
                  {"Forget Screen"});
    // runModal keeps events flowing, so the editor may be deleted before it returns; no member may
    // be touched until this pointer has been checked.
    QPointer<DockPropertiesContent> self(this);
    const int answer = c_.alerts.runModal(shown);
    if (!self) return;
    activeAlert_.reset();
    // Only the answer 0 goes ahead; every other answer leaves docks and screens unchanged.
    if (answer != 0) return;
    if (alert == ActiveAlert::removeDock) {
        // Returns straight afterwards without using a member, because removing the dock may take
        // this editor with it.
        c_.dockManager.removeDock(currentDock_);
        return;
    }
    if (screens_->assignments) screens_->assignments->forgetScreen(pendingForgottenScreenFingerprint_);
    // Has to follow the forgetting: a screen that is still connected is then registered anew, and
    // the list built below shows it again.
    if (screens_->registry) screens_->registry->autoRegisterConnectedScreens();
    ++screenRefreshToken_;
    refreshScreens();
}

void DockPropertiesContent::writeMagnification(
    const std::function<void(DockMagnificationSettings&)>& change) {
    // The change is applied to a copy, so the model sees only complete values passed to its
    // setter.
    DockMagnificationSettings magnification = state_.magnification();
    change(magnification);
    state_.setMagnification(magnification);
    // Set after the caller's change has run, so the flag ends up true whatever that change did to
    // it.
    magnification.userConfigured = true;
    state_.setMagnification(magnification);
    if (DockAppDelegate* delegate = c_.dock.delegate) delegate->scheduleSaveDocks(true);
    const auto window = c_.dock.settings().dockWindow(state_.id());
    // This editor observes the same notification, so stateChanged runs once more on a later turn.
    c_.notifications.post(DockNotifications::dockConfigurationChanged, window.get(),
                          nlohmann::json{{"dockId", state_.id().toString()}});
}

}  // namespace wharfside
