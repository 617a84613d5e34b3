// The Allowed Screens list of the properties editor's Position section.
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "ui/properties/DockPropertiesContent.h"
#include "ui/properties/PropertiesControls.h"
#include "ui/properties/ScreenAssignmentRow.h"

namespace wharfside {

namespace {

// Draws the text in the palette's placeholder colour so it reads as secondary. The label has no
// parent yet, so the caller must put it in a widget's layout.
QLabel* plainText(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(systemFont(13, QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

// A pending screen can be listed but not used: it is never ticked, assigned or offered as a
// replacement, and its menu entry is disabled.
bool isPending(const KnownScreen& screen) {
    return screen.registrationState == KnownScreenRegistrationState::pending;
}

}  // namespace

QString DockPropertiesContent::screenMenuTitle(const KnownScreen& screen) {
    // A green circle marks a connected screen, a white one a screen that is known but not
    // connected.
    QString title =
        screen.isConnected ? QString::fromUtf8("\U0001F7E2 ") : QString::fromUtf8("\u26AA\uFE0F ");
    // While pending, the status comes first and the label goes in parentheses; the detail is left
    // out.
    if (isPending(screen))
        return title + QString::fromStdString(screen.statusText.value_or("Identifying screen...")) + " (" +
               QString::fromStdString(screen.label) + ")";
    title += QString::fromStdString(screen.label);
    // An empty detail counts as none, so the title does not end in "()". Label "Desk" with detail
    // "Left" gives "Desk (Left)" after the circle.
    if (screen.detail && !screen.detail->empty())
        title += " (" + QString::fromStdString(*screen.detail) + ")";
    return title;
}

// One gives "1 assigned screen is ...", three gives "3 assigned screens are ...".
QString DockPropertiesContent::missingAssignmentsText(int count) {
    return QString::number(count) + " assigned screen" + (count == 1 ? " is" : "s are") +
           " disconnected / unrecognized";
}

// Without an assignments service the list is empty, so the column shows no rows even if the dock
// has assignments.
std::vector<ScreenAssignmentDiagnostic> DockPropertiesContent::screenAssignmentDiagnostics() const {
    return screens_->assignments ? screens_->assignments->diagnostics(state_)
                                 : std::vector<ScreenAssignmentDiagnostic>{};
}

// Matches by fingerprint first, and by instance key only where several screens share that
// fingerprint.
bool DockPropertiesContent::isScreenAssigned(const KnownScreen& screen) const {
    if (isPending(screen)) return false;
    const auto positions = state_.screenAssignments(screen.fingerprint);
    if (positions.empty()) return false;
    // With no twin, or no key to tell twins apart, the fingerprint alone decides.
    if (!screen.hasDuplicateIdentity || !screen.instanceKey) return true;
    // Two twins have keys A and B: an assignment preferring A ticks A, while B is ticked only if
    // another assignment or the dock's own preferred key names B.
    for (const std::size_t i : positions)
        if (state_.screenAssignments()[i].preferredInstanceKey == screen.instanceKey) return true;
    return state_.preferredScreenInstanceKey == screen.instanceKey;
}

void DockPropertiesContent::setScreen(const KnownScreen& screen, bool assigned) {
    if (isPending(screen) || !screens_->assignments) return;
    if (assigned) {
        screens_->assignments->assignScreen(state_.id(), screen.fingerprint, screen.label,
                                            screen.instanceKey);
        return;
    }
    // The positions index the current assignment list and go stale once an entry is removed, so
    // the loop returns after the first removal.
    for (const std::size_t i : state_.screenAssignments(screen.fingerprint)) {
        // These are the conditions isScreenAssigned tests, so a ticked screen has an entry to
        // remove.
        if (!screen.hasDuplicateIdentity || !screen.instanceKey ||
            state_.screenAssignments()[i].preferredInstanceKey == screen.instanceKey ||
            state_.preferredScreenInstanceKey == screen.instanceKey) {
            screens_->assignments->removeScreenAssignment(std::ptrdiff_t(i), state_.id());
            return;
        }
    }
}

std::vector<KnownScreen> DockPropertiesContent::replacementScreens(
    const ScreenAssignmentDiagnostic& diagnostic, const std::vector<KnownScreen>& knownScreens) const {
    std::vector<KnownScreen> offered;
    for (const auto& screen : knownScreens) {
        if (!screen.isConnected || isPending(screen)) continue;
        const auto positions = state_.screenAssignments(screen.fingerprint);
        // all_of is true for an empty list, so an unassigned screen is offered. For a diagnostic
        // at index 1, positions {} and {1} pass, {0} and {0, 1} do not: a screen held by another
        // row is not offered twice.
        if (std::all_of(positions.begin(), positions.end(),
                        [&](std::size_t i) { return i == diagnostic.index; }))
            offered.push_back(screen);
    }
    return offered;
}

// Sets the registry's label first, then the label stored in the docks' assignments. Without a
// delegate only the registry is changed.
void DockPropertiesContent::renameScreen(const std::string& fingerprint, const std::string& name) {
    if (screens_->registry) screens_->registry->setUserLabel(name, fingerprint);
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) return;
    // Every dock's assignments to the screen take the name, not only this dock's.
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        DockState& dock = window->dockState();
        // This is a copy; it is written back only if a label was set, so docks that don't use the
        // screen are left alone.
        auto assignments = dock.screenAssignments();
        bool renamed = false;
        for (auto& a : assignments)
            if (a.fingerprint == fingerprint) {
                a.label = name;
                renamed = true;
            }
        if (renamed) dock.setScreenAssignments(std::move(assignments));
    }
    delegate->scheduleSaveDocks(true);
}

// Joins what the list is built from into one string, so that a change in the list can be told by
// comparing strings. A new value the column depends on must be added here too.
QString DockPropertiesContent::screensShape() const {
    QStringList shape;
    // Token 4, one connected assignment F labelled Desk and no preferred keys give
    // "4|0||F/Desk/|1". Missing optionals become empty text but keep their place.
    shape << QString::number(screenRefreshToken_) << QString::number(state_.showOnAllScreens())
          << QString::fromStdString(state_.preferredScreenInstanceKey.value_or(""));
    for (const auto& a : state_.screenAssignments())
        shape << QString::fromStdString(a.fingerprint + "/" + a.label.value_or("") + "/" +
                                        a.preferredInstanceKey.value_or(""));
    shape << QString::number(state_.connectedAssignmentCount());
    return shape.join('|');
}

// Builds the column from the state as it is now. Nothing in it registers a refresher, so later
// changes show only in a newly built column.
QWidget* DockPropertiesContent::makeAllowedScreensColumn() {
    auto* column = new QWidget;
    column->setObjectName("dockProperties.allowedScreens");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto known = screens_->registry ? screens_->registry->knownScreens() : std::vector<KnownScreen>{};
    const bool allScreens = state_.showOnAllScreens();
    if (allScreens) {
        layout->addWidget(plainText("Appears on every connected screen"));
    } else if (state_.screenAssignments().empty()) {
        layout->addWidget(plainText("Can appear on any screen"));
    } else {
        // Counts only the missing status; assignments with another status still get a row.
        int missing = 0;
        for (const auto& diagnostic : screenAssignmentDiagnostics()) {
            if (diagnostic.status == ScreenAssignmentDiagnosticStatus::missing) ++missing;
            const std::size_t index = diagnostic.index;
            const Uuid id = state_.id();
            // The row's callbacks hold the tools weakly: they don't keep them alive, and a click
            // after they are gone does nothing. The index is a position at build time, valid while
            // the assignment list stays as it is.
            std::weak_ptr<ScreenTools> tools = screens_;
            ScreenAssignmentRow::Actions actions{
                [tools, index, id](const KnownScreen& replacement) {
                    if (auto t = tools.lock(); t && t->assignments)
                        t->assignments->repairScreenAssignment(
                            std::ptrdiff_t(index), id, replacement.fingerprint, replacement.instanceKey);
                },
                [tools, index, id] {
                    if (auto t = tools.lock(); t && t->assignments)
                        t->assignments->removeScreenAssignment(std::ptrdiff_t(index), id);
                },
                [this, fingerprint = diagnostic.assignment.fingerprint](const std::string& name) {
                    // Goes by fingerprint, not index, because the name is applied across all
                    // docks.
                    renameScreen(fingerprint, name);
                }};
            layout->addWidget(
                new ScreenAssignmentRow(diagnostic, replacementScreens(diagnostic, known), actions));
        }
        if (missing > 0) layout->addWidget(makeCaption(missingAssignmentsText(missing)));
        auto* hides = makeCaption("Hides when no assigned screen is connected");
        QFont italic = hides->font();
        italic.setItalic(true);
        hides->setFont(italic);
        layout->addWidget(hides);
    }
    if (!allScreens && state_.connectedAssignmentCount() >= 2)
        layout->addWidget(new ScreenAssignmentWarningBanner(
            "This dock can only appear on one screen at a time.",
            "Turn on Show on All Screens to mirror this dock on every connected display."));
    // Looks at all connected screens, not just the ones assigned to this dock.
    const bool duplicates = std::any_of(known.begin(), known.end(), [](const KnownScreen& screen) {
        return screen.isConnected && screen.hasDuplicateIdentity;
    });
    if (duplicates && !allScreens) {
        auto* note = makeCaption(QString::fromUtf8("\u26A0 ") +
                                 "Identical connected monitors detected. Wharfside will use live connection "
                                 "details to keep them separate.");
        note->setObjectName("dockProperties.duplicateMonitors");
        layout->addWidget(note);
    }
    layout->addWidget(makeAddScreenMenu(known), 0, Qt::AlignLeft);
    return column;
}

QWidget* DockPropertiesContent::makeAddScreenMenu(const std::vector<KnownScreen>& known) {
    auto* button = new QToolButton;
    button->setObjectName("dockProperties.addScreen");
    button->setText("Add Screen");
    button->setIcon(namedSymbolIcon("plus", button));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(button);
    if (known.empty()) {
        menu->addAction("No screens discovered yet")->setEnabled(false);
    } else {
        for (const auto& screen : known) {
            QAction* toggle = menu->addAction(screenMenuTitle(screen));
            toggle->setCheckable(true);
            toggle->setChecked(isScreenAssigned(screen));
            toggle->setEnabled(!isPending(screen));
            // The screen is captured by value because the list is gone by the time of the click.
            // triggered is not emitted by setChecked, so setting the tick above assigns nothing.
            connect(toggle, &QAction::triggered, this, [this, screen](bool on) { setScreen(screen, on); });
        }
        menu->addSeparator();
        QMenu* forget = menu->addMenu(QString::fromUtf8("Forget Screen\u2026"));
        for (const auto& screen : known) {
            const QString label = QString::fromStdString(screen.label);
            // Tested before the connection, so a built-in screen gets the built-in reason even
            // while connected.
            if (screen.isBuiltIn) {
                forget->addAction(label + " (Cannot forget built-in screen)")->setEnabled(false);
            } else if (screen.isConnected) {
                forget->addAction(label + " (Cannot forget connected screen)")->setEnabled(false);
            } else {
                // The alert runs its own loop: leave the menu's first.
                connect(forget->addAction(label), &QAction::triggered, this, [this, screen] {
                    // With this object as context, Qt drops the queued call if the object is
                    // destroyed first.
                    QMetaObject::invokeMethod(
                        this, [this, screen] { requestForgetScreen(screen); }, Qt::QueuedConnection);
                });
            }
        }
    }
    button->setMenu(menu);
    // The list is ignored while the dock shows on all screens, so it can't be edited then.
    button->setEnabled(!state_.showOnAllScreens());
    return button;
}

}  // namespace wharfside
