/*
 * Builds the controls of the pane once and afterwards only updates them. The constructor wires the
 * controls to the methods; these act on the service, the clipboard, the applications or the skill
 * installer, store their result in a member, and end in refresh(), which writes the state back
 * into the widgets. The service's changed signal leads to the same refresh(), so a bridge that
 * fails to start shows up without a further call. The access switch shows enabled_, the pane's own
 * copy, which is taken from the service when the pane is shown.
 */
#include "assistant/WharfsideMCPSettingsContent.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "assistant/WharfsideMCPService.h"
#include "platform/Applications.h"
#include "platform/Clipboard.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;
namespace Skill = bridge::WharfsideAssistantSkill;

QLabel* text(const QString& value, TextStyle style, QWidget* parent) {
    return SettingsStyle::label(value, style, QFont::Normal, SettingsStyle::secondary(*parent), parent);
}

// The margins are zero so that the surrounding column alone sets the distances. Callers reach the
// layout through holder->layout() and cast it back to QHBoxLayout where they need addStretch(),
// which QLayout does not have.
QWidget* row(QWidget* parent, int spacing = 8) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return holder;
}

// A switch with its title before it.
SettingsSwitch* switchRow(const QString& title, QVBoxLayout* column, QWidget* parent) {
    auto* holder = row(parent, 12);
    auto* label =
        SettingsStyle::label(title, TextStyle::body, QFont::Normal, SettingsStyle::primary(*parent), holder);
    label->setWordWrap(false);
    auto* toggle = new SettingsSwitch(holder);
    toggle->setAccessibleName(title);
    // The switch is added first and so stands at the leading edge with the title behind it; the
    // stretch takes the remaining width and keeps the two together.
    holder->layout()->addWidget(toggle);
    holder->layout()->addWidget(label);
    qobject_cast<QHBoxLayout*>(holder->layout())->addStretch(1);
    column->addWidget(holder);
    return toggle;
}

// The holder must already have a layout, as the ones from row() do; the button is its child and is
// deleted with it.
QPushButton* button(const QString& title, QWidget* holder) {
    auto* made = new QPushButton(title, holder);
    holder->layout()->addWidget(made);
    return made;
}

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

WharfsideMCPSettingsContent::WharfsideMCPSettingsContent(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), c_(std::move(collaborators)) {
    setObjectName("assistant.settings");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    access_ = switchRow("Allow AI assistants to configure Wharfside", column, this);
    connect(access_, &SettingsSwitch::toggled, this, [this](bool on) { setAccessEnabled(on); });
    column->addWidget(
        text("Connected assistants can read your docks and change layouts, apps, widgets, appearance, "
             "and behavior. Dock and item deletion asks for approval in Wharfside; choose Allow for "
             "This Session there to approve the rest of that chat. Credentials and the desktop's "
             "permissions stay in their own settings.",
             TextStyle::callout, this));
    yolo_ = switchRow("YOLO mode: skip approval prompts", column, this);
    // No copy of this choice is kept here: the service stores it, emits changed, and refresh()
    // reads it back.
    connect(yolo_, &SettingsSwitch::toggled, this, [this](bool on) { c_.service.setSkipsApproval(on); });
    column->addWidget(
        text("Assistants delete docks and items, quit apps and change Trash and Shelf contents without "
             "asking you first.",
             TextStyle::caption, this));

    auto* statusRow = row(this, 6);
    statusSymbol_ = new SymbolView("circle", 12, SettingsStyle::secondary(*this), 16, statusRow);
    statusRow->layout()->addWidget(statusSymbol_);
    status_ = SettingsStyle::label(QString(), TextStyle::callout, QFont::Normal,
                                   SettingsStyle::primary(*this), statusRow);
    status_->setObjectName("assistant.settings.status");
    qobject_cast<QHBoxLayout*>(statusRow->layout())->addWidget(status_, 1);
    column->addWidget(statusRow);

    auto* pickerRow = row(this);
    auto* pickerLabel = SettingsStyle::label("Install assistant skill for", TextStyle::body, QFont::Normal,
                                             SettingsStyle::primary(*this), pickerRow);
    pickerLabel->setWordWrap(false);
    pickerRow->layout()->addWidget(pickerLabel);
    picker_ = new QComboBox(pickerRow);
    picker_->setAccessibleName("Install assistant skill for");
    // Each entry carries the client's raw value as its data, and skillClient() turns that back
    // into a client, so the shown title plays no part in the choice.
    for (const Skill::Client client : allCases<Skill::Client>())
        picker_->addItem(QString::fromStdString(Skill::title(client)),
                         QString::fromUtf8(toRaw(client).data()));
    pickerRow->layout()->addWidget(picker_);
    qobject_cast<QHBoxLayout*>(pickerRow->layout())->addStretch(1);
    column->addWidget(pickerRow);
    // Connected only after the entries are in: the first addItem() moves the current index from -1
    // to 0, and a refresh() at that moment would reach for destination_ and other labels that are
    // not yet created.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });

    auto* installRow = row(this);
    install_ = button("Install or Update Skill", installRow);
    connect(install_, &QPushButton::clicked, this, [this] { installSkill(); });
    qobject_cast<QHBoxLayout*>(installRow->layout())->addStretch(1);
    column->addWidget(installRow);

    destination_ = text(QString(), TextStyle::caption2, this);
    QFont mono = destination_->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily("monospace");
    destination_->setFont(mono);
    destination_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    destination_->setObjectName("assistant.settings.destination");
    column->addWidget(destination_);
    // Empty until the first installation, and refresh() hides it as long as it is.
    feedback_ = text(QString(), TextStyle::caption, this);
    feedback_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    feedback_->setObjectName("assistant.settings.feedback");
    column->addWidget(feedback_);

    // While access is on: what connects a client.
    commands_ = new QWidget(this);
    auto* commandsColumn = new QVBoxLayout(commands_);
    commandsColumn->setContentsMargins(0, 0, 0, 0);
    commandsColumn->setSpacing(12);
    auto* copyRow = row(commands_);
    codex_ = button("Copy Codex Command", copyRow);
    connect(codex_, &QPushButton::clicked, this, [this] { copyCodexCommand(); });
    claudeCode_ = button("Copy Claude Code Command", copyRow);
    connect(claudeCode_, &QPushButton::clicked, this, [this] { copyClaudeCodeCommand(); });
    qobject_cast<QHBoxLayout*>(copyRow->layout())->addStretch(1);
    commandsColumn->addWidget(copyRow);
    auto* configRow = row(commands_);
    configuration_ = button("Copy MCP Configuration", configRow);
    connect(configuration_, &QPushButton::clicked, this, [this] { copyMCPConfiguration(); });
    editor_ = button("Add to Editor", configRow);
    // QPushButton::setMenu() does not take ownership, so the button is made the menu's parent to
    // have it deleted along with it.
    auto* editors = new QMenu(editor_);
    editors->setObjectName("assistant.settings.editors");
    editors->addAction("Cursor", this, [this] { openCursorLink(); });
    editors->addAction("Visual Studio Code", this, [this] { openVSCodeLink(); });
    editor_->setMenu(editors);
    retry_ = button("Retry Connection", configRow);
    // Goes to start() directly and not through setEnabled(), so the stored choice stays as it is
    // and no approval is forgotten.
    connect(retry_, &QPushButton::clicked, this, [this] { c_.service.start(); });
    qobject_cast<QHBoxLayout*>(configRow->layout())->addStretch(1);
    commandsColumn->addWidget(configRow);
    commandsColumn->addWidget(
        text("Paste the command into Terminal, or merge the configuration into your client's MCP "
             "settings. Restart the client afterward. Wharfside 4 and Wharfside 5 use separate "
             "connections.",
             TextStyle::caption, commands_));
    copiedLabel_ = SettingsStyle::label(QString(), TextStyle::caption, QFont::Normal,
                                        SettingsStyle::primary(*this), commands_);
    copiedLabel_->setObjectName("assistant.settings.copied");
    commandsColumn->addWidget(copiedLabel_);
    column->addWidget(commands_);

    column->addWidget(
        text("Start a new assistant chat after installing the skill. AI access stays off until you "
             "enable it above.",
             TextStyle::caption, this));

    connect(&c_.service, &WharfsideMCPService::changed, this, [this] { refresh(); });
    // Gives the empty labels their first content. enabled_ is still false here, so the switch
    // shows off and the command rows stay hidden until showEvent() has asked the service.
    refresh();
}

bridge::MCPClientConfiguration WharfsideMCPSettingsContent::clientConfiguration() const {
    return {bridge::MCPAppIdentity::v4, (c_.applicationFolder / kToolName).string()};
}

// Falls back to codex when the current entry yields no known client, for instance when nothing is
// selected.
Skill::Client WharfsideMCPSettingsContent::skillClient() const {
    return fromRaw<Skill::Client>(picker_->currentData().toString().toStdString())
        .value_or(Skill::Client::codex);
}

void WharfsideMCPSettingsContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, such as when a minimised window is
    // restored; the pane was not opened anew then, so enabled_ is left alone.
    if (event->spontaneous()) return;
    // Mirrors the service's choice; the service is not called for it.
    enabled_ = c_.service.isEnabled();
    refresh();
}

// enabled_ must be set before the service is called. setEnabled() emits changed while it runs,
// once from stop(), once after storing and once more when a start succeeds or fails, and each time
// refresh() sets the switch from enabled_. With the old value there, the switch would jump back in
// between. The comparison keeps an unchanged choice from restarting a running bridge.
void WharfsideMCPSettingsContent::setAccessEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled_ != c_.service.isEnabled()) c_.service.setEnabled(enabled_);
    // Needed when the service already agreed and therefore emitted nothing.
    refresh();
}

void WharfsideMCPSettingsContent::copy(const std::string& value, const QString& name) {
    // Whether the clipboard took it is not shown.
    (void)c_.clipboard.write({{platform::Clipboard::kTextType, bytesFromString(value)}});
    // Stays until the next copy replaces it: "Codex command" shows as "Copied Codex command." in
    // the label.
    copied_ = name;
    refresh();
}

void WharfsideMCPSettingsContent::copyCodexCommand() {
    copy(clientConfiguration().codexCommand(), "Codex command");
}

void WharfsideMCPSettingsContent::copyClaudeCodeCommand() {
    copy(clientConfiguration().claudeCodeCommand(), "Claude Code command");
}

void WharfsideMCPSettingsContent::copyMCPConfiguration() {
    copy(clientConfiguration().clientJSON(), "MCP configuration");
}

// A missing link and a missing opener both end here quietly, so the callers pass on the optional
// as they got it.
void WharfsideMCPSettingsContent::open(const std::optional<std::string>& link) {
    if (!link || !c_.applications) return;
    try {
        c_.applications->open({*link});
    } catch (const platform::LaunchError&) {
        // No application takes the editor's scheme: nothing to show.
    }
}

void WharfsideMCPSettingsContent::openCursorLink() {
    open(clientConfiguration().cursorInstallURL());
}

void WharfsideMCPSettingsContent::openVSCodeLink() {
    open(clientConfiguration().vsCodeInstallURL());
}

// The installer's message and the text of an exception share skillFeedback_, so the latest attempt
// replaces the earlier one, whether it succeeded or failed. The label has no separate look for
// errors.
void WharfsideMCPSettingsContent::installSkill() {
    try {
        skillFeedback_ = QString::fromStdString(Skill::install(skillClient(), c_.applicationFolder, c_.home));
    } catch (const std::exception& error) {
        skillFeedback_ = QString::fromUtf8(error.what());
    }
    refresh();
}

// Takes everything it shows from enabled_, the service, the picker, skillFeedback_ and copied_,
// and changes none of them. It can therefore run repeatedly within one action, as it does during
// setAccessEnabled().
void WharfsideMCPSettingsContent::refresh() {
    {
        // Without the blockers setChecked() could emit toggled and run the handlers for a user's
        // click, which call the service, whose changed signal leads back here. They end with this
        // block, so later clicks are heard again.
        const QSignalBlocker blockAccess(access_);
        access_->setChecked(enabled_);
        const QSignalBlocker blockApproval(yolo_);
        yolo_->setChecked(c_.service.skipsApproval());
    }
    // With access off the approval switch cannot be operated, but it still shows the stored
    // choice.
    yolo_->setEnabled(enabled_);
    const bool running = c_.service.isRunning();
    statusSymbol_->setSymbol(running ? "checkmark.circle" : "circle", SettingsStyle::primary(*this));
    status_->setText(QString::fromStdString(c_.service.status()));
    status_->setAccessibleName(status_->text());
    // Follows the picker, so the user sees the target before installing.
    destination_->setText(pathText(Skill::destination(skillClient(), c_.home)));
    feedback_->setText(skillFeedback_);
    feedback_->setVisible(!skillFeedback_.isEmpty());
    commands_->setVisible(enabled_);
    // The button lies inside commands_, so it appears only while access is on and the bridge is
    // not running, as after a failed start.
    retry_->setVisible(!running);
    copiedLabel_->setText(copied_.isEmpty() ? QString() : "Copied " + copied_ + ".");
    copiedLabel_->setAccessibleName(copied_.isEmpty() ? QString() : "Copied " + copied_);
    copiedLabel_->setVisible(!copied_.isEmpty());
}

}  // namespace wharfside
