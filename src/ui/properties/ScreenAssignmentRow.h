#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "dock/screens/DockScreenAssignments.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace wharfside {

// One of a dock's screen assignments in the Allowed Screens list: the screen's name with a display
// symbol coloured by its state, a status badge, a menu of replacements while the assigned screen is
// missing or ambiguous, and a button that removes the assignment. It changes nothing itself: the
// owner carries out a replacement or removal.
class ScreenAssignmentRow final : public QWidget {
    Q_OBJECT
  public:
    struct Actions {
        std::function<void(const KnownScreen&)> replace;
        std::function<void()> remove;
        // With the new name, trimmed and not empty.
        std::function<void(const std::string&)> rename;
    };
    ScreenAssignmentRow(ScreenAssignmentDiagnostic diagnostic, std::vector<KnownScreen> replacementScreens,
                        Actions actions, QWidget* parent = nullptr);

    const ScreenAssignmentDiagnostic& diagnostic() const { return diagnostic_; }
    QString name() const;
    // Empty when the state shows none.
    QString badgeText() const;
    // The tooltip of the badge: the resolution reason ("unknown" without one), then ": " and the detail.
    QString statusHelpText() const;
    // None while the assignment needs no replacement.
    QToolButton* replaceMenuButton() const { return replace_; }
    QToolButton* removeButton() const { return remove_; }

    static QString replacementTitle(const KnownScreen& screen);

    // The name editor: opened with the current name; Return or the check button stores a name that
    // is not blank, Escape drops what was typed.
    bool isEditing() const { return editing_; }
    QLineEdit* nameEditor() const { return editor_; }
    void beginEditing();
    void cancelEditing();
    void commitRename();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ScreenAssignmentDiagnostic diagnostic_;
    Actions actions_;
    void showEditing(bool editing);

    QLabel* name_;
    QToolButton* pencil_;
    QWidget* editorBox_;
    QLineEdit* editor_;
    QLabel* badge_ = nullptr;
    bool editing_ = false;
    QToolButton* replace_ = nullptr;
    QToolButton* remove_;
};

}  // namespace wharfside
