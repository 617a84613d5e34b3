/*
 * Keeps one dock's editor in step with the manager's list. Each docksChanged runs showDock, which
 * looks up the list entry and the window's state, then swaps editor and placeholder only if that
 * state is not the one shown. The destruction of a shown state queues another look, so a rebuilt
 * dock is picked up too.
 */
#include "ui/properties/DockPropertiesTab.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "dock/context/DockContext.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/window/CustomWindow.h"
#include "model/DockOptions.h"
#include "model/DockState.h"
#include "platform/JsonText.h"
#include "platform/SystemDockPreferences.h"
#include "ui/management/DockManager.h"
#include "ui/management/ManagementContext.h"
#include "ui/properties/DockPropertiesContent.h"

namespace wharfside {

DockPropertiesTab::DockPropertiesTab(const Uuid& dockId, ManagementContext& context, Options options,
                                     QWidget* parent)
    : QWidget(parent), dockId_(dockId), c_(context), options_(std::move(options)) {
    placeholder_ = new QLabel("No dock selected");
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QPalette secondary = placeholder_->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    placeholder_->setPalette(secondary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(placeholder_);
    connect(&c_.dockManager, &DockManager::docksChanged, this, &DockPropertiesTab::showDock);
    showDock();
}

DockPropertiesContent* DockPropertiesTab::content() const {
    return content_;
}

std::optional<double> DockPropertiesTab::tileSize(platform::SystemDockPreferences& preferences) {
    // Synchronizing comes first so that the value read is the current one. An integer 48 gives
    // 48.0; 0, -1, a string or a missing entry gives none.
    preferences.synchronize();
    const auto value = preferences.value("tilesize");
    if (value && value->is_number() && value->get<double>() > 0) return value->get<double>();
    return std::nullopt;
}

void DockPropertiesTab::showDock() {
    const auto& docks = c_.dockManager.docks();
    const auto entry =
        std::find_if(docks.begin(), docks.end(), [&](const DockInfo& d) { return d.id == dockId_; });
    DockState* state = nullptr;
    // A state is found only through a valid entry, so the code after the null check below may
    // dereference entry.
    if (entry != docks.end())
        if (const auto window = dockWindowWithId(c_.dock, dockId_)) state = &window->dockState();
    // An unchanged state keeps its editor, along with any half-typed text. shownState_ turns null
    // when its state dies, so a new state at the same address still counts as different.
    if (state ? state == shownState_.data() && content_ : !content_) return;
    if (content_) {
        // The old editor leaves the layout now but is deleted from the event loop, since the list
        // change may have started in one of its own handlers.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    shownState_ = state;
    placeholder_->setVisible(!state);
    if (!state) return;
    // Captures the pointer rather than the tab, so the editor's reader does not depend on this
    // object.
    auto tile = [dock = options_.systemDock]() -> std::optional<double> {
        return dock ? tileSize(*dock) : systemDockTileSize();
    };
    content_ = new DockPropertiesContent(
        {c_.dock, c_.dockManager, c_.alerts, c_.notifications, options_.screenRegistry, tile}, *entry,
        *state);
    layout()->addWidget(content_);
    // Rebuilding every dock (an import, a restore) replaces the state under an unchanged list: the
    // editor follows the new one once its window exists.
    connect(state, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { showDock(); }); });
}

}  // namespace wharfside
