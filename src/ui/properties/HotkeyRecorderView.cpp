/*
 * Turns a key press into a shortcut stored under a name. Starting a recording grabs the keyboard
 * for the record button, whose events pass through eventFilter first; recordKey then cancels,
 * clears, beeps or stores what shortcutFor makes of the press. recording_ decides whether the
 * filter acts and what refresh shows. The store is not owned and must outlive the view.
 */
#include "ui/properties/HotkeyRecorderView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace wharfside {

namespace {

// The X keysym of a key as Qt reports it; 0 for one without.
std::uint32_t keysymOf(int key) {
    // Qt names letters by their capitals, the keysym wanted here is the small letter: Key_C
    // becomes 'a' + 2 = 'c'. Shift travels in the modifiers instead.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::uint32_t('a' + (key - Qt::Key_A));
    // The function keysyms are consecutive, so F3 is 0xffbe + 2 = 0xffc0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return std::uint32_t(0xffbe + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0xff0d;
        case Qt::Key_Tab:
            return 0xff09;
        case Qt::Key_Backspace:
            return 0xff08;
        case Qt::Key_Escape:
            return 0xff1b;
        case Qt::Key_Left:
            return 0xff51;
        case Qt::Key_Up:
            return 0xff52;
        case Qt::Key_Right:
            return 0xff53;
        case Qt::Key_Down:
            return 0xff54;
        default:
            break;
    }
    // Digits, space and the unshifted punctuation are their own keysyms.
    if (key >= 0x20 && key < 0x7f) return std::uint32_t(key);
    // Delete and Home, among others, end here, so no shortcut can be made with them.
    return 0;
}

}  // namespace

HotkeyRecorderView::HotkeyRecorderView(platform::KeyboardShortcuts* shortcuts, std::string name, QWidget* parent)
    : QWidget(parent), shortcuts_(shortcuts), name_(std::move(name)) {
    setObjectName("dockProperties.hotkeyRecorder");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    record_ = new QPushButton;
    record_->setAccessibleName("Shortcut");
    record_->setMinimumWidth(160);
    // The grab sends keys to the button, not to this view, so the view has to filter the button's
    // events.
    record_->installEventFilter(this);
    clear_ = new QToolButton;
    clear_->setText(QString::fromUtf8("\u2715"));
    clear_->setToolTip("Clear shortcut");
    clear_->setAccessibleName("Clear shortcut");
    layout->addWidget(record_);
    layout->addWidget(clear_);
    layout->addStretch();
    connect(record_, &QPushButton::clicked, this, [this] { recording_ ? stopRecording() : startRecording(); });
    connect(clear_, &QToolButton::clicked, this, [this] {
        stopRecording();
        if (shortcuts_) shortcuts_->setShortcut(name_, std::nullopt);
        // stopRecording does nothing when no recording runs, so the cleared shortcut needs its own
        // refresh.
        refresh();
    });
    record_->setEnabled(shortcuts_ != nullptr);
    refresh();
}

HotkeyRecorderView::~HotkeyRecorderView() {
    // Gives the keyboard back without stopRecording, which would also update widgets about to be
    // destroyed. The button, a child, still exists at this point.
    if (recording_) record_->releaseKeyboard();
}

void HotkeyRecorderView::refresh() {
    if (recording_) {
        record_->setText(kRecordingPrompt);
        clear_->setVisible(false);
        return;
    }
    const auto shortcut = shortcuts_ ? shortcuts_->shortcut(name_) : std::nullopt;
    record_->setText(shortcut ? QString::fromStdString(platform::displayText(*shortcut)) : QString(kPlaceholder));
    clear_->setVisible(shortcut.has_value());
}

void HotkeyRecorderView::startRecording() {
    // recordKey uses the store without a check and relies on this one.
    if (!shortcuts_ || recording_) return;
    recording_ = true;
    // The button needs the focus so that losing it later arrives as FocusOut and ends the
    // recording.
    record_->setFocus(Qt::OtherFocusReason);
    record_->grabKeyboard();
    refresh();
}

void HotkeyRecorderView::stopRecording() {
    if (!recording_) return;
    // Cleared first, so that refresh shows the shortcut instead of the prompt and a nested call
    // returns at once.
    recording_ = false;
    record_->releaseKeyboard();
    refresh();
}

std::optional<platform::KeyboardShortcut> HotkeyRecorderView::shortcutFor(int qtKey,
                                                                         Qt::KeyboardModifiers modifiers) {
    const std::uint32_t keysym = keysymOf(qtKey);
    if (!keysym) return std::nullopt;
    const platform::ShortcutKey* key = nullptr;
    // The shortcut stores the table's code, not the keysym. If entries share a keysym, the last
    // one wins.
    for (const auto& candidate : platform::shortcutKeys())
        if (candidate.keysym == keysym) key = &candidate;
    if (!key) return std::nullopt;
    platform::KeyboardShortcut shortcut{key->code, {}};
    shortcut.modifiers.control = modifiers.testFlag(Qt::ControlModifier);
    shortcut.modifiers.option = modifiers.testFlag(Qt::AltModifier);
    shortcut.modifiers.shift = modifiers.testFlag(Qt::ShiftModifier);
    shortcut.modifiers.command = modifiers.testFlag(Qt::MetaModifier);
    const bool functionKey = qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12;
    const auto& m = shortcut.modifiers;
    // Shift alone does not count, as Shift+K is ordinary typing. Control+K and a bare F5 pass.
    if (!functionKey && !m.control && !m.option && !m.command) return std::nullopt;
    return shortcut;
}

// Returns true on every path, so the button sees no press while recording; Space, for one, would
// otherwise click it.
bool HotkeyRecorderView::recordKey(const QKeyEvent& event) {
    const int key = event.key();
    // Without the keypad flag, a key on the number pad can still compare equal to "no modifier"
    // below.
    const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // A modifier on its own is swallowed and recording goes on, waiting for the key it will be
    // held with.
    if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
        key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr)
        return true;
    // Only a bare Escape cancels; with Control held it goes on to shortcutFor like other keys.
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        shortcuts_->setShortcut(name_, std::nullopt);
        stopRecording();
        return true;
    }
    const auto shortcut = shortcutFor(key, modifiers);
    if (!shortcut) {
        // Recording continues after the beep, so another combination can be tried straight away.
        QApplication::beep();
        return true;
    }
    // Store first, then stop: stopRecording refreshes the button from the store and would
    // otherwise show the old shortcut.
    shortcuts_->setShortcut(name_, *shortcut);
    stopRecording();
    return true;
}

bool HotkeyRecorderView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == record_ && recording_) {
        if (event->type() == QEvent::KeyPress) return recordKey(static_cast<QKeyEvent&>(*event));
        // Accepting the override makes Qt deliver the key as a normal KeyPress instead of firing a
        // shortcut of the application.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Ending here releases the keyboard when the button loses focus or is hidden. The event
        // itself still goes on to the base class.
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) stopRecording();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace wharfside
