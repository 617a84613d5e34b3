#pragma once

#include <QWidget>
#include <functional>

#include "diagnostics/DiagnosticsExport.h"
#include "ui/settings/SettingsPage.h"

class QLabel;
class QPushButton;

namespace wharfside {

class SymbolView;

// The Diagnostics page: three support exports (every dock, the screens, the recent logs), each a
// row with its button and, under it, where the last export was saved or why it failed. Nothing is
// exported until a button is pressed. One model lives as long as the page.
class DiagnosticsSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    explicit DiagnosticsSettingsView(DiagnosticsExportActions actions, QWidget* parent = nullptr);

    DiagnosticsExportModel& model() { return *model_; }

    // A row's parts, for its title ("Dock diagnostics", "Screen diagnostics", "Logs").
    struct Row {
        QPushButton* button = nullptr;
        QWidget* status = nullptr;
        QLabel* statusText = nullptr;
        SymbolView* statusSymbol = nullptr;
    };
    const Row& exportRow(const QString& title) const;

  private:
    // The row with its status line under it.
    QWidget* addRow(QWidget* content, const QString& title, const QString& subtitle, const QString& buttonLabel,
                bool enabled, const std::function<void()>& run);
    void showPhases();

    DiagnosticsExportModel* model_;
    std::vector<std::pair<QString, Row>> rows_;
};

// The text under a row for an outcome: empty when idle, "Saved to <path>" or "Export failed: <message>".
QString diagnosticsStatusText(const DiagnosticsExportPhase& phase);

}  // namespace wharfside
