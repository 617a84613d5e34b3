#pragma once

#include <QCheckBox>
#include <QDialog>
#include <functional>
#include <set>
#include <vector>

#include "platform/Uuid.h"
#include "ui/management/DockInfo.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class StyledButton;

// One dock of the support sheet: a checkbox whose label is the dock's colour ring, its name with a
// "Visible" or "Hidden" badge, and "<screen> • <position>"; the whole row takes clicks.
class SupportDockSelectionRow : public QCheckBox {
    Q_OBJECT

  public:
    SupportDockSelectionRow(const DockInfo& dock, bool selected, QWidget* parent = nullptr);
    const Uuid& dockID() const { return id_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    QSize sizeHint() const override;

  private:
    Uuid id_;
    QColor color_;
};

// The sheet the Support button opens: every dock with a checkbox, the count of the chosen ones, and
// the two ways on, with or without their diagnostics. The chosen set is the host's: the sheet reads
// and writes it and never closes itself. Main thread.
class SupportDiagnosticsSheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 540;

    // `selected` is the host's set; it must outlive the sheet.
    SupportDiagnosticsSheet(std::vector<DockInfo> docks, std::set<Uuid>& selected,
                            std::function<void()> onContinueWithoutDiagnostics,
                            std::function<void()> onContinueWithDiagnostics, QWidget* parent = nullptr);

    // "No docks selected", "1 dock selected", "<n> docks selected".
    static std::string selectionSummary(std::size_t count);
    // Follows a changed dock list; the chosen set is kept as it is.
    void setDocks(std::vector<DockInfo> docks);

    QLabel* summaryBadge() const { return summary_; }
    QPushButton* continueButton() const;
    QPushButton* withoutDiagnosticsButton() const;
    std::vector<SupportDockSelectionRow*> rows() const;

  private:
    void setSelected(const Uuid& dock, bool selected);
    void refresh();

    std::set<Uuid>& selected_;
    std::function<void()> onWithout_;
    std::function<void()> onWith_;
    QVBoxLayout* list_;
    QLabel* summary_;
    StyledButton* continue_;
    StyledButton* without_;
};

}  // namespace wharfside
