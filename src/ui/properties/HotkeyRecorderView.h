#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "platform/KeyboardShortcuts.h"

class QKeyEvent;
class QPushButton;
class QToolButton;

namespace wharfside {

// The recorder of one global shortcut: shows the shortcut stored under its name ("Record Shortcut"
// when there is none); a click starts recording, and the next key pressed with Control, Option or
// Command (or a function key alone) is stored under the name. Escape cancels, Delete or Backspace
// alone clears; the clear button clears too. While recording it holds the keyboard, so the desktop's
// own shortcuts do not take the keys. Main thread.
class HotkeyRecorderView final : public QWidget {
    Q_OBJECT
  public:
    // Without a store nothing can be recorded.
    HotkeyRecorderView(platform::KeyboardShortcuts* shortcuts, std::string name, QWidget* parent = nullptr);
    ~HotkeyRecorderView() override;

    static constexpr const char* kPlaceholder = "Record Shortcut";
    static constexpr const char* kRecordingPrompt = "Type Shortcut\u2026";

    bool isRecording() const { return recording_; }
    void startRecording();
    void stopRecording();
    // Reads the stored shortcut again.
    void refresh();
    QPushButton* recordButton() const { return record_; }
    QToolButton* clearButton() const { return clear_; }
    const std::string& name() const { return name_; }

    // The shortcut a key press names: none for a lone modifier, a key outside the shortcut keys or a
    // key without Control, Option or Command (function keys may stand alone).
    static std::optional<platform::KeyboardShortcut> shortcutFor(int qtKey, Qt::KeyboardModifiers modifiers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // True when the press was taken.
    bool recordKey(const QKeyEvent& event);

    platform::KeyboardShortcuts* shortcuts_;
    std::string name_;
    QPushButton* record_;
    QToolButton* clear_;
    bool recording_ = false;
};

}  // namespace wharfside
