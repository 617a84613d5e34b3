/*
 * Shows the settings page of one widget and carries its edits back to the creator. Loading finds
 * the widget's family by identifier, copies the configuration into that family's state and builds
 * the page over it. Live changes go through forwardLive_, which notes that there is something to
 * take back; Save or Cancel settles that note before asking to be dismissed. families_ and states_
 * run in parallel, so one index serves both. A creator callback may destroy the sheet, hence the
 * weak pointers and the copied callbacks.
 */
#include "widgets/core/WidgetConfigSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "model/DockState.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log sheetLog{"WidgetConfigSheet"};

}  // namespace

Color dockPlatePreviewColor(const DockState& state) {
    // A glass plate shows its frosting; the others their colour at their opacity over the desktop.
    if (state.isLiquidGlassActive()) return {0.36, 0.36, 0.38, 1};
    // Each component is mixed with a desktop grey of 0.12: at opacity 0.5, a component of 1.0
    // gives 0.5 + 0.06 = 0.56. The clamp keeps both weights between 0 and 1.
    const Color colour = state.backgroundColor();
    const double opacity = std::clamp(state.backgroundOpacity() * colour.alpha, 0.0, 1.0);
    constexpr double desktop = 0.12;
    const auto over = [&](double component) { return component * opacity + desktop * (1 - opacity); };
    return {over(colour.red), over(colour.green), over(colour.blue), 1};
}

WidgetConfigSheet::WidgetConfigSheet(AnyDockWidget widget, Uuid widgetId, Uuid dockId,
                                     Callback onConfigChange, Callback onSave,
                                     const WidgetConfigFamilies& families, QWidget* parent)
    : QWidget(parent),
      widget_(std::move(widget)),
      widgetId_(widgetId),
      dockId_(dockId),
      onConfigChange_(std::move(onConfigChange)),
      onSave_(std::move(onSave)),
      families_(families.rows()) {
    // Pages may outlive a call into the creator that lets go of the sheet: they reach it weakly.
    forwardLive_ = [alive = QPointer<WidgetConfigSheet>(this)](const std::any& configuration) {
        if (!alive) return;
        // Noted before the call, since the callback may delete the sheet; from then on Cancel or
        // closing has something to take back.
        alive->liveChanged_ = true;
        // The local copy keeps the callable alive while it runs, even if the sheet that holds the
        // original goes away.
        if (const Callback onChange = alive->onConfigChange_) onChange(configuration);
    };
    // One separate holder per family, at the family's index. Pages share the holder, so its
    // content is assigned later and the pointer itself is never replaced.
    for (std::size_t index = 0; index < families_.size(); ++index)
        states_.push_back(std::make_shared<std::any>());
    setMinimumSize(500, 400);
    const ControlPalette colours{palette()};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName("widgetConfig.header");
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->addWidget(
        styledLabel(tr("Configure Widget"), TextStyle::title3, QFont::DemiBold, colours.primary(), header));
    headerRow->addStretch(1);
    cancelButton_ = new QPushButton(tr("Cancel"), header);
    cancelButton_->setAutoDefault(false);
    saveButton_ = new QPushButton(tr("Save"), header);
    saveButton_->setDefault(true);
    headerRow->addWidget(cancelButton_);
    headerRow->addWidget(saveButton_);
    connect(cancelButton_, &QPushButton::clicked, this, &WidgetConfigSheet::cancel);
    connect(saveButton_, &QPushButton::clicked, this, &WidgetConfigSheet::saveConfiguration);
    column->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, colours.separator());
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    pageArea_ = new QVBoxLayout;
    pageArea_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pageArea_, 1);

    // The sheet's keys wherever the focus is inside it.
    const auto shortcut = [this](QKeySequence keys, void (WidgetConfigSheet::*action)()) {
        auto* key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::Key_Escape), &WidgetConfigSheet::cancel);
    shortcut(QKeySequence(Qt::Key_Return), &WidgetConfigSheet::saveConfiguration);
    shortcut(QKeySequence(Qt::Key_Enter), &WidgetConfigSheet::saveConfiguration);

    // All states are still empty here, so this puts up a text; the page comes with the first show.
    showContent();
}

void WidgetConfigSheet::showEvent(QShowEvent* event) {
    // Appearing again after the window was hidden loads again; a window merely restored does not.
    if (!event->spontaneous()) loadConfiguration();
    QWidget::showEvent(event);
}

void WidgetConfigSheet::loadConfiguration() {
    const auto family = WidgetConfigFamilies::findIn(families_, widget_.metadata().identifier);
    if (!family) return;
    // load gives an empty value for a configuration of another type; the state is then empty too,
    // and showContent says "Couldn't load settings."
    loaded_ = families_[*family].load(widget_.configuration());
    *states_[*family] = loaded_;
    liveChanged_ = false;
    showContent();
}

void WidgetConfigSheet::showContent() {
    if (content_) {
        pageArea_->removeWidget(content_);
        // Deleted later, not at once, so that a call still running inside the old page can return.
        content_->deleteLater();
        content_ = nullptr;
    }
    const std::string& identifier = widget_.metadata().identifier;
    const auto family = WidgetConfigFamilies::findIn(families_, identifier);
    if (family && states_[*family]->has_value()) {
        // The slot copies the plate colour, so a later setDockPlate shows only once a page is
        // built again.
        content_ = families_[*family].makePage(
            WidgetConfigSlot{states_[*family], forwardLive_, widgetId_, dockId_, identifier, dockPlate_});
        content_->setParent(this);
        pageArea_->addWidget(content_, 1);
        return;
    }
    auto* text = new QLabel(
        family ? tr("Couldn't load settings.") : tr("This widget doesn't have any settings."), this);
    text->setObjectName("widgetConfig.fallback");
    text->setAlignment(Qt::AlignCenter);
    QPalette textPalette = text->palette();
    textPalette.setColor(QPalette::WindowText, ControlPalette{palette()}.secondary());
    text->setPalette(textPalette);
    content_ = text;
    pageArea_->addWidget(content_, 1);
}

// Takes the first filled state, which is the one of the widget's own family, as loading fills no
// other.
void WidgetConfigSheet::saveConfiguration() {
    const QPointer<WidgetConfigSheet> alive(this);
    for (std::size_t index = 0; index < families_.size(); ++index) {
        const std::any& state = *states_[index];
        if (!state.has_value()) continue;
        const WidgetConfigFamily& family = families_[index];
        sheetLog.info(family.saveLine + family.describe(state));
        // Built as a value of its own: prepareSave may adjust it for the identifier while the
        // state stays as edited.
        const std::any configuration = family.prepareSave(state, widget_.metadata().identifier);
        // What the page handed on live is the widget's now, whatever comes next.
        liveChanged_ = false;
        // The creator may let go of the sheet while it takes the configuration.
        if (const Callback onSave = onSave_) onSave(configuration);
        if (alive) emit dismissRequested();
        return;
    }
    sheetLog.info("⚠️ No configuration to save");
    emit dismissRequested();
}

void WidgetConfigSheet::cancel() {
    const QPointer<WidgetConfigSheet> alive(this);
    // The changes go back before the dismissal; when that closes the window, the second revert
    // finds the flag cleared and does nothing.
    revertLiveChanges();
    if (alive) emit dismissRequested();
}

void WidgetConfigSheet::revertLiveChanges() {
    if (!liveChanged_ || !loaded_.has_value()) return;
    // Cleared before the callback runs, so that a close it triggers doesn't hand the configuration
    // back twice.
    liveChanged_ = false;
    if (const auto family = WidgetConfigFamilies::findIn(families_, widget_.metadata().identifier))
        *states_[*family] = loaded_;
    // The creator may let go of the sheet while it takes the configuration back.
    if (const Callback onChange = onConfigChange_) onChange(loaded_);
}

}  // namespace wharfside
