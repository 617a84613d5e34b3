/*
 * Builds the widget's settings page and keeps its controls in step with a configuration held
 * behind a binding. A control calls its setter, the setter goes through edit, and edit writes the
 * binding, reports the change and calls refresh, which sets the controls from the binding again.
 * The window access notice stands apart from that loop: it follows the accessibility manager and
 * shows or hides itself. Its delayed checks hold a guarded pointer, so they do nothing once the
 * notice is gone.
 */
#include "widgets/spaces/SpaceAwarenessConfigView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/SettingsRow.h"
#include "controls/TextStyle.h"
#include "platform/AccessibilityManager.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// A rounded panel filled and outlined in one colour, at the two opacities.
class SpacePanel final : public QWidget {
  public:
    SpacePanel(QColor colour, double fill, double outline, QWidget* parent)
        : QWidget(parent), colour_(colour), fill_(fill), outline_(outline) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Two copies, because fill and outline need different opacities of the same colour.
        QColor fill = colour_, line = colour_;
        fill.setAlphaF(float(fill_));
        line.setAlphaF(float(outline_));
        painter.setPen(QPen(line, 1));
        painter.setBrush(fill);
        // A pen one wide is centred on its path, so the half-pixel inset keeps the whole outline
        // inside the widget. At a width of 100 the path runs from 0.5 to 99.5 and the line covers
        // 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

  private:
    QColor colour_;
    // Opacities from 0 to 1, the range setAlphaF takes.
    double fill_;
    double outline_;
};

// Kept opaque: the notice's symbol and title use it as it is, and paintEvent lowers the opacity on
// copies.
const QColor kSpaceNoticeOrange(255, 149, 0);

QWidget* spaceSummaryPanel(QWidget* parent) {
    const ControlPalette colours{parent->palette()};
    auto* panel = new SpacePanel(colours.accent(), 0.08, 0.18, parent);
    panel->setObjectName("spaceAwarenessConfig.summary");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Stretch 0 here and 1 for the title give the title all the spare width, so the symbol stays
    // beside it at the left.
    header->addWidget(new SettingsSymbolView("rectangle.stack", colours.accent(), 16, panel), 0,
                      Qt::AlignVCenter);
    header->addWidget(
        styledLabel("Current Desktop", TextStyle::headline, QFont::Normal, colours.primary(), panel), 1,
        Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(
        styledLabel("Only apps with windows on this desktop appear here. Window access improves "
                    "window selection and enables minimize, restore, and focus controls.",
                    TextStyle::caption, QFont::Normal, colours.secondary(), panel));
    return panel;
}

}  // namespace

// The manager may be null. Access then counts as missing, so the notice is shown and its button
// only schedules another check.
SpaceAwarenessAccessibilityNotice::SpaceAwarenessAccessibilityNotice(
    platform::AccessibilityManager* accessibility, platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), accessibility_(accessibility), scheduler_(scheduler) {
    setObjectName("spaceAwarenessConfig.accessibilityNotice");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    const ControlPalette colours{palette()};
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SettingsSymbolView("exclamationmark.shield.fill", kSpaceNoticeOrange, 14, this), 0,
                      Qt::AlignVCenter);
    header->addWidget(styledLabel("Window Access Needed", TextStyle::subheadline, QFont::DemiBold,
                                  kSpaceNoticeOrange, this),
                      1, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(
        styledLabel("Visible apps can still appear without window access. A window manager that lists "
                    "app windows (_NET_CLIENT_LIST) improves window selection and enables window controls.",
                    TextStyle::caption, QFont::Normal, colours.secondary(), this));
    auto* button = new QPushButton(settingsSymbolIcon("hand.tap", this), "Check Window Access", this);
    button->setObjectName("spaceAwarenessConfig.grantAccessibility");
    button->setFont(textStyleFont(*button, TextStyle::caption));
    const QColor accent = colours.accent();
    // Each arg call fills the lowest-numbered place left, so the order must stay red, green, blue:
    // an accent of 10, 120, 250 becomes rgb(10, 120, 250).
    button->setStyleSheet(QString("QPushButton { color: white; background: rgb(%1, %2, %3); border: none;"
                                  " border-radius: 6px; padding: 6px 12px; }")
                              .arg(accent.red())
                              .arg(accent.green())
                              .arg(accent.blue()));
    connect(button, &QPushButton::clicked, this, [this] { requestAccessibilityPermission(); });
    column->addSpacing(2);
    column->addWidget(button, 0, Qt::AlignLeft);
    grant_ = button;
    // Sets the first visibility from the current state, so the notice does not wait for a show
    // event to know whether it is needed.
    refreshAccessibilityState();
}

void SpaceAwarenessAccessibilityNotice::refreshAccessibilityState() {
    hasAccessibility_ = accessibility_ && accessibility_->isTrusted();
    // Granted, it takes no room on the page.
    setVisible(!hasAccessibility_);
}

// No answer is taken from the request itself; the state is read again once, after kRecheckDelay.
// Access that arrives later than that is noticed at the next click or show event.
void SpaceAwarenessAccessibilityNotice::requestAccessibilityPermission() {
    if (accessibility_) accessibility_->requestPermission();
    scheduler_.after(kRecheckDelay, [notice = QPointer<SpaceAwarenessAccessibilityNotice>(this)] {
        if (notice) notice->refreshAccessibilityState();
    });
}

void SpaceAwarenessAccessibilityNotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is updated at once and only the hiding waits. The delayed call reads the state
    // afresh, so if access is lost in between, the notice stays visible. Without access nothing is
    // scheduled, as the widget is already being shown.
    hasAccessibility_ = accessibility_ && accessibility_->isTrusted();
    // Hidden from inside its own show, after the show has finished.
    if (hasAccessibility_)
        scheduler_.after(0, [notice = QPointer<SpaceAwarenessAccessibilityNotice>(this)] {
            if (notice) notice->refreshAccessibilityState();
        });
}

void SpaceAwarenessAccessibilityNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same panel shape as SpacePanel, painted by the notice itself because it is the widget
    // that holds the layout.
    QColor fill = kSpaceNoticeOrange, line = kSpaceNoticeOrange;
    fill.setAlphaF(0.08f);
    line.setAlphaF(0.2f);
    painter.setPen(QPen(line, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Any action other than toggleWindowState gets the second text. A new action needs its own case
// here, in actionDescription and in the constructor's choice of symbol, or it will carry the
// wording and picture of moving a window to the front.
QString SpaceAwarenessConfigView::actionTitle(SpaceAwarenessLeftClickAction action) {
    return action == SpaceAwarenessLeftClickAction::toggleWindowState ? "Minimize / Restore"
                                                                      : "Move Window to Front";
}

QString SpaceAwarenessConfigView::actionDescription(SpaceAwarenessLeftClickAction action) {
    return action == SpaceAwarenessLeftClickAction::toggleWindowState
               ? "Click minimizes visible windows and restores minimized ones"
               : "Click brings the app window forward without minimizing it";
}

// Builds the controls first and fills in their values with the refresh at the end, so no
// configuration value is read while the page is put together.
SpaceAwarenessConfigView::SpaceAwarenessConfigView(
    ConfigurationBinding<SpaceAwarenessConfiguration> configuration, OnChange onChange,
    platform::AccessibilityManager* accessibility, platform::Scheduler& scheduler, IconLoader loadIcon,
    QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      loadIcon_(std::move(loadIcon)) {
    const ControlPalette colours{palette()};
    QVBoxLayout* column = widgetSettingsPageColumn(*this, nullptr, 24);
    // Sections take the widget that holds the column as their parent, whichever one the helper
    // laid it on, rather than assuming it is this view.
    QWidget* content = column->parentWidget();

    column->addWidget(spaceSummaryPanel(content));

    QWidget* spacingContent = spacing_.build(content, "spaceAwarenessConfig.iconSpacing",
                                             [this](double spacing) { setIconSpacing(spacing); });
    column->addWidget(new WidgetSettingsSection("Icon Spacing", spacingContent, content));

    QVBoxLayout* actionColumn = nullptr;
    QWidget* actionContent = liveSectionContent(content, &actionColumn);
    actionColumn->addWidget(styledLabel("Choose what a click does to a window on this desktop",
                                        TextStyle::caption, QFont::Normal, colours.secondary(),
                                        actionContent));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    // One card per entry of the enum's case table, so a new action gets a row without a change to
    // this loop.
    for (const auto& [action, raw] : EnumTraits<SpaceAwarenessLeftClickAction>::cases) {
        const char* symbol = action == SpaceAwarenessLeftClickAction::toggleWindowState
                                 ? "arrow.down.forward.and.arrow.up.backward"
                                 : "rectangle.on.rectangle";
        // The action is copied into the callback, so a click does not depend on the loop's
        // binding. Which card is selected is left to refresh.
        auto* row = new OptionCard(
            {actionTitle(action), actionDescription(action), {}, symbol}, false,
            [this, a = action] { selectAction(a); }, actionContent);
        // The raw name is passed with its length, so it need not end in a null character.
        row->setObjectName("spaceAwarenessConfig.action." +
                           QString::fromUtf8(raw.data(), qsizetype(raw.size())));
        // Kept so that refresh can mark the selected card and actionRow can find one by its
        // action.
        actionRows_.emplace_back(action, row);
        rows->addWidget(row);
    }
    actionColumn->addLayout(rows);
    column->addWidget(new WidgetSettingsSection("Left Click Action", actionContent, content));

    overlayToggle_ = new QCheckBox;
    overlayToggle_->setObjectName("spaceAwarenessConfig.showMinimizedAppOverlay");
    overlayToggle_->setAccessibleName("Show minimized app overlay");
    // This signal also fires when code changes the box, not only on a click, which is why refresh
    // blocks it.
    connect(overlayToggle_, &QCheckBox::toggled, this, [this](bool on) { setShowMinimizedAppOverlay(on); });
    column->addWidget(new WidgetSettingsSection(
        "Display",
        new SettingsRow("Show minimized app overlay", std::nullopt,
                        "Dim minimized apps with a gray treatment so they stand out from active windows on "
                        "this desktop.",
                        overlayToggle_),
        content));

    QWidget* hiddenContent =
        hidden_.build(content, "No hidden items.", "spaceAwarenessConfig.showAllItems",
                      {[this](const std::string& id) { showEntry(id); }, [this] { showAllEntries(); }});
    column->addWidget(new WidgetSettingsSection("Hidden Items", hiddenContent, content));

    // The notice decides its own visibility, and refresh does not touch it. As the last widget in
    // the column it leaves the sections above in place when it hides.
    notice_ = new SpaceAwarenessAccessibilityNotice(accessibility, scheduler, content);
    column->addWidget(notice_);
    // Takes up the spare height, so the sections stay together at the top of a tall page.
    column->addStretch(1);
    // Must come after all the building above: refresh uses the spacing controls, the action rows,
    // the overlay box and the hidden list.
    refresh();
}

// Null when the action has no row, so callers must check the result.
OptionCard* SpaceAwarenessConfigView::actionRow(SpaceAwarenessLeftClickAction action) const {
    for (const auto& [rowAction, row] : actionRows_)
        if (rowAction == action) return row;
    return nullptr;
}

// The setters below all come through here. The callback may be empty. Refresh runs after it, so
// the page also shows whatever the callback itself changed in the configuration. An edit that
// changes nothing is still written and reported.
void SpaceAwarenessConfigView::edit(const std::function<void(SpaceAwarenessConfiguration&)>& change) {
    // Read whole, change one field, write whole, then report what the binding holds.
    SpaceAwarenessConfiguration configuration = configuration_.get();
    change(configuration);
    configuration_.set(configuration);
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

void SpaceAwarenessConfigView::setIconSpacing(double spacing) {
    // The value stored is the stepped one, which can differ from what the control sent; the
    // refresh in edit then puts the stored value back into the control.
    edit([&](SpaceAwarenessConfiguration& c) { c.iconSpacing = LiveSpacingControls::stepped(spacing); });
}

void SpaceAwarenessConfigView::selectAction(SpaceAwarenessLeftClickAction action) {
    edit([&](SpaceAwarenessConfiguration& c) { c.leftClickAction = action; });
}

void SpaceAwarenessConfigView::setShowMinimizedAppOverlay(bool on) {
    edit([&](SpaceAwarenessConfiguration& c) { c.showMinimizedAppOverlay = on; });
}

void SpaceAwarenessConfigView::showEntry(const std::string& stableID) {
    edit([&](SpaceAwarenessConfiguration& c) {
        // Removes every entry with this id, so duplicates go together; an unknown id leaves the
        // list as it was.
        std::erase_if(c.hiddenItems,
                      [&](const SpaceAwarenessHiddenItem& h) { return h.stableID == stableID; });
    });
}

void SpaceAwarenessConfigView::showAllEntries() {
    edit([](SpaceAwarenessConfiguration& c) { c.hiddenItems.clear(); });
}

// Takes one copy of the configuration, so all controls show the same state even though they are
// set one after another.
void SpaceAwarenessConfigView::refresh() {
    const SpaceAwarenessConfiguration configuration = configuration_.get();
    spacing_.show(configuration.iconSpacing);
    for (const auto& [action, row] : actionRows_) row->setSelected(action == configuration.leftClickAction);
    {
        // Without the blocker, a changed check mark would emit toggled and run
        // setShowMinimizedAppOverlay, so showing a value would write it back, report it and enter
        // refresh again. The inner scope ends the blocking straight after.
        const QSignalBlocker blocker(overlayToggle_);
        overlayToggle_->setChecked(configuration.showMinimizedAppOverlay);
    }
    std::vector<LiveHiddenEntryRow> rows;
    for (const SpaceAwarenessHiddenItem& entry : configuration.hiddenItems) {
        LiveHiddenEntryRow row{entry.stableID, entry.name, "app.dashed", "Application", {}};
        // Without a loader the row has no picture callback and keeps just its symbol. The callback
        // holds copies of the entry and the loader, because the configuration here is local and
        // would be gone if the picture were asked for after this function returns.
        if (loadIcon_)
            row.picture = [entry, load = loadIcon_](QObject* context, std::function<void(QImage)> arrived) {
                load(entry, context, std::move(arrived));
            };
        rows.push_back(std::move(row));
    }
    // The whole list is handed over each time, in the configuration's order and also when empty,
    // so entries shown again disappear from the page without being tracked one by one.
    hidden_.show(rows);
}

}  // namespace wharfside
