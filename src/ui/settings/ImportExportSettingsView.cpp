#include "ImportExportSettingsView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "backup/WharfsideBackupBundleService.h"
#include "controls/CountedText.h"
#include "controls/SettingsRow.h"
#include "dock/views/DockAlerts.h"
#include "model/DockLayoutBounds.h"
#include "platform/Clock.h"
#include "platform/KnownPaths.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

QDateTime localTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date.unixSeconds() * 1000)),
                                          Qt::UTC)
        .toLocalTime();
}

QPushButton* actionButton(const QString& label, std::string_view symbol, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setIcon(SettingsStyle::symbolIcon(symbol));
    return button;
}

// A Local Backup row: the title, then the button at the right of a 260-point column.
QWidget* localRow(const QString& title, QPushButton* button, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = boxOn<QHBoxLayout>(row, 16, {0, 0, 0, 0});
    layout->addWidget(SettingsStyle::label(title, SettingsStyle::TextStyle::title3, QFont::DemiBold,
                                           SettingsStyle::primary(*parent), row));
    layout->addStretch(1);
    auto* column = new QWidget(row);
    column->setFixedWidth(SettingsRow::kControlColumnWidth);
    auto* columnLayout = new QHBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addStretch(1);
    button->setParent(column);
    columnLayout->addWidget(button);
    layout->addWidget(column);
    return row;
}

}  // namespace

ImportExportSettingsView::ImportExportSettingsView(ImportExportServices services, QWidget* parent)
    : SettingsPage("Import / Export",
                   "Move your Wharfside setup between installs, or prepare docks for sharing.", std::nullopt,
                   parent),
      s_(std::move(services)) {
    setObjectName("settings.importExport");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    buildLocalBackup();
    buildAutomaticBackups();
    buildMoorpost();
    setProcessing(false);
}

bool ImportExportSettingsView::canWork() const {
    return s_.backups && s_.persistence && s_.alerts;
}

void ImportExportSettingsView::buildLocalBackup() {
    auto* section =
        addSection("Local Backup", "Export a full backup of Wharfside, or import one to restore your docks.");
    auto* content = section->content()->parentWidget();
    exportButton_ = actionButton("Export...", "square.and.arrow.up", content);
    exportButton_->setAccessibleName("Export backup");
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportBackup(); });
    importButton_ = actionButton("Import...", "square.and.arrow.down", content);
    importButton_->setAccessibleName("Import backup");
    connect(importButton_, &QPushButton::clicked, this, [this] {
        if (s_.openImportWizard) s_.openImportWizard();
    });
    section->addContent(localRow("Export", exportButton_, content));
    section->addContent(divider(content));
    section->addContent(localRow("Import", importButton_, content));
}

void ImportExportSettingsView::buildAutomaticBackups() {
    auto* section =
        addSection("Automatic Backups",
                   "Wharfside keeps one local dock configuration snapshot per day for the last 7 days.");
    auto* content = section->content()->parentWidget();

    auto* header = new QWidget(content);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    countLabel_ = SettingsStyle::label({}, SettingsStyle::TextStyle::title3, QFont::DemiBold,
                                       SettingsStyle::primary(*this), header);
    headerLayout->addWidget(countLabel_);
    headerLayout->addStretch(1);
    refreshButton_ = new QPushButton(header);
    refreshButton_->setIcon(SettingsStyle::symbolIcon("arrow.clockwise"));
    refreshButton_->setToolTip("Refresh backups");
    refreshButton_->setAccessibleName("Refresh backups");
    connect(refreshButton_, &QPushButton::clicked, this, [this] { refreshAutomaticBackups(); });
    revealButton_ = actionButton("Reveal", "folder", header);
    connect(revealButton_, &QPushButton::clicked, this, [this] { revealBackupsFolder(); });
    headerLayout->addWidget(refreshButton_);
    headerLayout->addSpacing(8);
    headerLayout->addWidget(revealButton_);
    section->addContent(header);

    rowsHolder_ = new QWidget(content);
    rowsLayout_ = new QVBoxLayout(rowsHolder_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    section->addContent(rowsHolder_);
    emptyLabel_ = SettingsStyle::label(
        "Backups will appear here after Wharfside saves your dock configuration.",
        SettingsStyle::TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), content);
    emptyLabel_->setWordWrap(true);
    section->addContent(emptyLabel_);
    showBackupRows();
}

void ImportExportSettingsView::buildMoorpost() {
    auto* card = new RoundedPlate(14, SettingsStyle::controlBackground(*this),
                                  SettingsStyle::withOpacity(SettingsStyle::accent(*this), 0.35), widget());
    card->setObjectName("settings.importExport.moorpost");
    auto* layout = boxOn<QVBoxLayout>(card, 16, {20, 20, 20, 20});

    auto* intro = new QWidget(card);
    auto* introLayout = boxOn<QVBoxLayout>(intro, 6, {0, 0, 0, 0});
    auto* title = new QWidget(intro);
    auto* titleLayout = boxOn<QHBoxLayout>(title, 10, {0, 0, 0, 0});
    titleLayout->addWidget(new SymbolView("globe", 20, SettingsStyle::accent(*this), 24, title));
    titleLayout->addWidget(SettingsStyle::label("Moorpost", SettingsStyle::TextStyle::title2, QFont::Bold,
                                                SettingsStyle::primary(*this), title));
    titleLayout->addStretch(1);
    introLayout->addWidget(title);
    auto* text = SettingsStyle::label(
        "Moorpost packages are meant for publishing and browsing shared dock layouts on Moorpost. They will "
        "use a "
        "share-safe format so personal paths and private widget data do not leak into public uploads.",
        SettingsStyle::TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), intro);
    text->setWordWrap(true);
    introLayout->addWidget(text);
    layout->addWidget(intro);
    layout->addWidget(divider(card));

    moorpostExportButton_ = actionButton("Export...", "square.and.arrow.up", card);
    moorpostExportButton_->setAccessibleName("Export for Moorpost");
    connect(moorpostExportButton_, &QPushButton::clicked, this, [this] { exportMoorpostPackage(); });
    moorpostImportButton_ = actionButton("Import...", "plus.rectangle.on.folder", card);
    moorpostImportButton_->setAccessibleName("Import shared dock");
    connect(moorpostImportButton_, &QPushButton::clicked, this, [this] {
        showInfoAlert(
            "Shared dock import is not ready yet",
            "Backup restore works now. Shared dock import needs dock ID remapping and the share-package "
            "schema before it can safely add docks without replacing your setup.");
    });
    layout->addWidget(new SettingsRow("Export for Moorpost", std::nullopt,
                                      "Create a public-safe package that Moorpost can render and publish.",
                                      moorpostExportButton_, card));
    layout->addWidget(divider(card));
    layout->addWidget(
        new SettingsRow("Import shared dock", std::nullopt,
                        "Add a Moorpost package as new dock content without replacing your backup.",
                        moorpostImportButton_, card));

    auto* column = qobject_cast<QVBoxLayout*>(widget()->layout());
    column->insertWidget(column->count() - 1, card);
}

void ImportExportSettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    refreshAutomaticBackups();
}

void ImportExportSettingsView::refreshAutomaticBackups() {
    automaticBackups_ =
        s_.persistence ? s_.persistence->listBackups() : std::vector<DockConfigurationBackup>{};
    showBackupRows();
}

QString ImportExportSettingsView::backupListDate(Date date) {
    const QLocale locale;
    // Hours and minutes only, in the locale's own form.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QStringLiteral(":ss"));
    return locale.toString(localTime(date), "d MMM yyyy, " + time);
}

QString ImportExportSettingsView::backupDetails(const DockConfigurationBackup& backup) {
    return countedText(backup.dockCount, "dock", "docks") + ", " +
           countedText(backup.elementCount, "element", "elements") + ", " +
           QLocale::c().formattedDataSize(backup.byteCount, 1, QLocale::DataSizeSIFormat);
}

void ImportExportSettingsView::showBackupRows() {
    while (auto* item = rowsLayout_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    restoreButtons_.clear();
    const auto count = static_cast<std::int64_t>(automaticBackups_.size());
    countLabel_->setText(countedText(count, "backup", "backups") + " available");
    for (const auto& backup : automaticBackups_) {
        auto* row = new QWidget(rowsHolder_);
        auto* layout = boxOn<QHBoxLayout>(row, 16, {0, 10, 0, 10});
        auto* lines = new QWidget(row);
        auto* linesLayout = boxOn<QVBoxLayout>(lines, 4, {0, 0, 0, 0});
        linesLayout->addWidget(SettingsStyle::label(backupListDate(backup.createdAt),
                                                    SettingsStyle::TextStyle::title3, QFont::DemiBold,
                                                    SettingsStyle::primary(*this), lines));
        linesLayout->addWidget(SettingsStyle::label(backupDetails(backup), SettingsStyle::TextStyle::body,
                                                    QFont::Normal, SettingsStyle::secondary(*this), lines));
        layout->addWidget(lines, 1);
        auto* restore = actionButton("Restore", "clock.arrow.circlepath", row);
        restore->setAccessibleName("Restore " + backupListDate(backup.createdAt));
        connect(restore, &QPushButton::clicked, this, [this, backup] { restoreAutomaticBackup(backup); });
        layout->addWidget(restore);
        restoreButtons_.push_back(restore);
        rowsLayout_->addWidget(row);
        if (backup.url != automaticBackups_.back().url) rowsLayout_->addWidget(divider(rowsHolder_));
    }
    rowsHolder_->setVisible(!automaticBackups_.empty());
    emptyLabel_->setVisible(automaticBackups_.empty());
    setProcessing(isProcessing_);
}

void ImportExportSettingsView::setProcessing(bool processing) {
    isProcessing_ = processing;
    const bool enabled = !processing && canWork();
    for (auto* button :
         {exportButton_, refreshButton_, revealButton_, moorpostExportButton_, moorpostImportButton_})
        if (button) button->setEnabled(enabled);
    if (importButton_) importButton_->setEnabled(enabled && bool(s_.openImportWizard));
    for (auto* button : restoreButtons_) button->setEnabled(enabled);
}

QString ImportExportSettingsView::defaultBackupFileName(Date date) {
    return QString::fromStdString("wharfside-backup-" + diagnosticsFileDateStamp(date));
}

std::optional<fs::path> ImportExportSettingsView::defaultExportDirectory() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // By what a question thread learnt of it: the folder may be on a share that does not answer.
    if (downloads.isEmpty() || !platform::KnownPaths::shared().isFolder(downloads.toStdString()))
        return std::nullopt;
    return fs::path(downloads.toStdString());
}

void ImportExportSettingsView::showInfoAlert(const QString& title, const QString& message) {
    if (s_.alerts)
        s_.alerts->runModal(
            {title.toStdString(), message.toStdString(), {"OK"}, DockAlert::Style::informational});
}

void ImportExportSettingsView::showErrorAlert(const QString& title, const std::exception& error) {
    if (s_.alerts)
        s_.alerts->runModal({title.toStdString(), error.what(), {"OK"}, DockAlert::Style::critical});
}

void ImportExportSettingsView::exportBackup() {
    if (!canWork() || isProcessing_ || !s_.chooseSaveLocation) return;
    const Date now = (s_.clock ? *s_.clock : platform::Clock::system()).now();
    DiagnosticsSaveRequest request{"Export Wharfside Backup",
                                   defaultBackupFileName(now).toStdString(),
                                   {"Wharfside Backup (*.wharfsidebackup)"},
                                   defaultExportDirectory()};
    const auto location = s_.chooseSaveLocation(request);
    if (!location || location->empty()) return;
    setProcessing(true);
    // The archive is written on a worker of the chosen folder's disk: the page answers meanwhile.
    s_.backups->exportBackupInBackground(
        *location, [self = QPointer(this)](WharfsideBackupBundleService::ExportOutcome outcome) {
            if (!self) return;
            try {
                if (const auto* error = std::get_if<std::exception_ptr>(&outcome))
                    std::rethrow_exception(*error);
                const auto& result = std::get<WharfsideBackupBundleService::OperationResult>(outcome);
                self->refreshAutomaticBackups();
                self->showInfoAlert("Backup Exported",
                                    "Exported " + countedText(result.dockCount, "dock", "docks") + ", " +
                                        countedText(result.elementCount, "element", "elements") + " and " +
                                        countedText(result.iconCount, "custom icon", "custom icons") + ".");
            } catch (const std::exception& error) {
                self->showErrorAlert("Export Failed", error);
            }
            if (self) self->setProcessing(false);
        });
}

void ImportExportSettingsView::exportMoorpostPackage() {
    if (!canWork() || isProcessing_ || !s_.chooseSaveLocation) return;
    DiagnosticsSaveRequest request{"Export Moorpost Package",
                                   "Wharfside Moorpost.wharfsideshare",
                                   {"Moorpost Package (*.wharfsideshare)"}};
    const auto location = s_.chooseSaveLocation(request);
    if (!location || location->empty()) return;
    setProcessing(true);
    // The items' pictures are read on file readers and the archive written on a worker: the page
    // answers meanwhile.
    s_.backups->exportMoorpostPackageInBackground(
        *location, std::nullopt,
        [self = QPointer(this)](WharfsideBackupBundleService::ExportOutcome outcome) {
            if (!self) return;
            try {
                if (const auto* error = std::get_if<std::exception_ptr>(&outcome))
                    std::rethrow_exception(*error);
                const auto& result = std::get<WharfsideBackupBundleService::OperationResult>(outcome);
                QString summary = "Exported " + countedText(result.dockCount, "dock", "docks") + ", " +
                                  countedText(result.elementCount, "element", "elements") + " and " +
                                  countedText(result.iconCount, "icon asset", "icon assets") + ".";
                if (!result.unreadWidgetTypes.empty()) {
                    QStringList types;
                    for (const auto& type : result.unreadWidgetTypes) types << QString::fromStdString(type);
                    summary += " This version of Wharfside cannot read widgets of the type(s) " +
                               types.join(", ") + ": they are in the package without their settings.";
                }
                self->showInfoAlert("Moorpost Package Exported", summary);
            } catch (const std::exception& error) {
                self->showErrorAlert("Moorpost Export Failed", error);
            }
            self->setProcessing(false);
        });
}

void ImportExportSettingsView::restoreAutomaticBackup(const DockConfigurationBackup& backup) {
    if (!canWork() || isProcessing_) return;
    const int choice = s_.alerts->runModal(
        DockAlert::destructive("Restore Backup?",
                               "This will replace the current Wharfside dock configuration "
                               "with the selected automatic backup. Wharfside will make a "
                               "snapshot of the current configuration first.",
                               {"Restore"}));
    if (choice != 0) return;
    // The rows are rebuilt below, and this backup's copy with them.
    const Date createdAt = backup.createdAt;
    setProcessing(true);
    try {
        // A change still waiting for its save belongs to the configuration the restore keeps a copy of.
        if (auto* application = s_.backups->application()) application->flushPendingSave();
        DockDataV5 restored = s_.persistence->restoreBackup(backup.url);
        const auto dockCount = static_cast<std::int64_t>(restored.docks.size());
        const std::string notOpened = notOpenedSentence(restored);
        if (auto* application = s_.backups->application())
            application->applyImportedConfiguration(std::move(restored));
        refreshAutomaticBackups();
        showInfoAlert("Backup Restored",
                      "Restored " + countedText(dockCount, "dock", "docks") + " from " +
                          backupListDate(createdAt) + "." +
                          (notOpened.empty() ? QString() : " " + QString::fromStdString(notOpened)));
    } catch (const std::exception& error) {
        showErrorAlert("Restore Failed", error);
    }
    setProcessing(false);
}

void ImportExportSettingsView::revealBackupsFolder() {
    if (!s_.persistence) return;
    const fs::path folder = s_.persistence->backupService().backupDirectoryURL();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    if (s_.openFolder) s_.openFolder(folder);
}

}  // namespace wharfside
