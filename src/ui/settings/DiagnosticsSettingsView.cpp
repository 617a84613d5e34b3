/*
 * Builds a settings page of three export rows and keeps the status line under each one in step
 * with the export model. A button press starts an export in the model, the model announces a phase
 * change, and showPhases then redraws every row from the model's phases. The rows hold no outcome
 * of their own. Rows and phases are matched by position, so the order in which the constructor
 * adds rows matters.
 */
#include "DiagnosticsSettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/SettingsRow.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace {

const QColor kRed(255, 59, 48);

}  // namespace

// Turns a phase into the line shown under a row. A phase that is neither saved nor failed gives an
// empty string, which showPhases takes as the sign to hide the line.
QString diagnosticsStatusText(const DiagnosticsExportPhase& phase) {
    if (const auto* saved = std::get_if<DiagnosticsExportPhase::Saved>(&phase.value))
        return "Saved to " + QString::fromStdString(saved->file.string());
    if (const auto* failed = std::get_if<DiagnosticsExportPhase::Failed>(&phase.value))
        return "Export failed: " + QString::fromStdString(failed->message);
    return {};
}

DiagnosticsSettingsView::DiagnosticsSettingsView(DiagnosticsExportActions actions, QWidget* parent)
    : SettingsPage("Diagnostics", "Export support information that helps us investigate Wharfside problems.",
                   std::nullopt, parent),
      model_(new DiagnosticsExportModel(std::move(actions), this)) {
    setObjectName("settings.diagnostics");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* section =
        addSection("Support Exports", "Choose the report that matches the problem you are seeing.");
    auto* content = section->content()->parentWidget();
    // The constructor's argument has already been moved into the model, so the actions are read
    // back from there. An action that tests false leaves its row visible with a disabled button.
    const auto& a = model_->actions();
    // The three rows must be added in the order docks, screens, logs, because showPhases pairs
    // them with the phases by index.
    section->addContent(addRow(content, "Dock diagnostics",
                               "Settings and runtime state for every existing dock in one text file.",
                               QString::fromUtf8("Export All Dock Diagnostics\u2026"), bool(a.exportAllDocks),
                               [this] { model_->runAllDocksExport(); }));
    section->addContent(divider(content));
    section->addContent(
        addRow(content, "Screen diagnostics",
               "Screen identities, topology, registry state, and each dock's assignment result.",
               QString::fromUtf8("Export Screen Diagnostics\u2026"), bool(a.exportScreens),
               [this] { model_->runScreensExport(); }));
    section->addContent(divider(content));
    section->addContent(addRow(
        content, "Logs", "Recent Wharfside log messages, including activation and performance diagnostics.",
        QString::fromUtf8("Export Logs\u2026"), bool(a.exportLogs), [this] { model_->runLogsExport(); }));

    // The note under the section, before the column's closing stretch.
    auto* note = new QWidget(widget());
    auto* noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(6);
    noteLayout->addWidget(new SymbolView("hand.raised", 11, SettingsStyle::secondary(*this), 14, note), 0,
                          Qt::AlignTop);
    noteLayout->addWidget(
        SettingsStyle::label(
            "Exports are saved only where you choose and are never sent automatically. They may "
            "contain dock names, display identifiers, file names, or paths, so review them "
            "before sharing.",
            SettingsStyle::TextStyle::caption, QFont::Normal, SettingsStyle::secondary(*this), note),
        1);
    auto* column = qobject_cast<QVBoxLayout*>(widget()->layout());
    // Needs the page's column to be a QVBoxLayout that already ends in the stretch. With three
    // items in it, the note goes in at index 2 and the stretch moves to 3.
    column->insertWidget(column->count() - 1, note);

    connect(model_, &DiagnosticsExportModel::phasesChanged, this, &DiagnosticsSettingsView::showPhases);
    // The signal reports later changes only, so the first state is drawn by hand, once all rows
    // exist.
    showPhases();
}

// Builds one row and records its parts in rows_, where showPhases and exportRow find them. The
// returned block still has to be added to a section by the caller.
QWidget* DiagnosticsSettingsView::addRow(QWidget* content, const QString& title, const QString& subtitle,
                                         const QString& buttonLabel, bool enabled,
                                         const std::function<void()>& run) {
    // The row and its status line, 10 points apart; the section places the block.
    auto* block = new QWidget(content);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* button = new QPushButton(buttonLabel);
    button->setIcon(QIcon::fromTheme("document-export"));
    button->setEnabled(enabled);
    connect(button, &QPushButton::clicked, this, run);
    layout->addWidget(new SettingsRow(title, std::nullopt, subtitle, button, block));

    Row row;
    row.button = button;
    row.status = new QWidget(block);
    auto* statusLayout = new QHBoxLayout(row.status);
    statusLayout->setContentsMargins(2, 0, 0, 0);
    statusLayout->setSpacing(6);
    row.statusSymbol = new SymbolView("checkmark.circle.fill", 11, SettingsStyle::green(), 14, row.status);
    statusLayout->addWidget(row.statusSymbol, 0, Qt::AlignTop);
    row.statusText = SettingsStyle::label({}, SettingsStyle::TextStyle::caption, QFont::Normal,
                                          SettingsStyle::green(), row.status);
    // Lets the user select and copy the saved path or the error message.
    row.statusText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    statusLayout->addWidget(row.statusText, 1);
    // Hidden from the start, so an idle row takes no space for a status line.
    row.status->setVisible(false);
    layout->addWidget(row.status);
    rows_.emplace_back(title, row);
    return block;
}

const DiagnosticsSettingsView::Row& DiagnosticsSettingsView::exportRow(const QString& title) const {
    for (const auto& [name, row] : rows_)
        if (name == title) return row;
    // The function returns a reference, so the fallback must outlive the call. All its pointers
    // are null, and callers asking for an unknown title have to check them.
    static const Row none;
    return none;
}

void DiagnosticsSettingsView::showPhases() {
    const DiagnosticsExportPhase* phases[] = {&model_->docksPhase(), &model_->screensPhase(),
                                              &model_->logsPhase()};
    // Bounded by both lists, so neither is read past its end if their lengths differ.
    for (std::size_t i = 0; i < rows_.size() && i < 3; ++i) {
        const auto& phase = *phases[i];
        const Row& row = rows_[i].second;
        const bool failed = std::holds_alternative<DiagnosticsExportPhase::Failed>(phase.value);
        const QString text = diagnosticsStatusText(phase);
        row.status->setVisible(!text.isEmpty());
        const QColor tint = failed ? kRed : SettingsStyle::green();
        row.statusSymbol->setSymbol(failed ? "exclamationmark.triangle.fill" : "checkmark.circle.fill", tint);
        row.statusText->setText(text);
        // The label's text colour lives in its palette, so it is changed there to match the
        // symbol: red for a failure, green otherwise.
        QPalette palette = row.statusText->palette();
        palette.setColor(QPalette::WindowText, tint);
        row.statusText->setPalette(palette);
        // Gives screen readers a full sentence, since they can't convey the symbol or its colour.
        // For a saved file the first nine characters are cut and replaced: "Saved to /tmp/a.txt"
        // is read as "Export saved to /tmp/a.txt". An idle phase leaves the old name, but the line
        // is hidden then.
        if (failed)
            row.statusText->setAccessibleName(
                "Export failed. " +
                QString::fromStdString(std::get<DiagnosticsExportPhase::Failed>(phase.value).message));
        else if (!text.isEmpty())
            row.statusText->setAccessibleName("Export saved to " +
                                              text.mid(QStringLiteral("Saved to ").size()));
    }
}

}  // namespace wharfside
