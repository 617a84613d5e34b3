/*
 * Builds and drives a fixed-size modal dialog that reads a backup bundle, plans what to do with
 * its docks and applies the result. showStep throws the old page away, makes the one for step_ and
 * ends in refreshControls, which derives the header and the buttons from step_, isLoading_,
 * isImporting_ and dockPlans_. chooseBackupFile and performImport both send the reading to a file
 * reader and get the answer back in a callback. They share readGeneration_: each takes a new
 * number, and an answer carrying an old one is dropped. A failure goes into errorMessage_, which
 * presentError shows once the page has been refreshed.
 */
#include "WharfsideImportWizardView.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/PathChooser.h"
#include "dock/views/WindowModalRule.h"
#include "platform/DockWindow.h"
#include "platform/FileReaders.h"
#include "platform/ReadableFile.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"
#include "ui/settings/WharfsideImportWizardParts.h"

namespace wharfside {

using SettingsStyle::TextStyle;
using Step = WharfsideImportWizardStep;
using Action = WharfsideDockImportAction;

namespace {

// The numbered circle of the step indicator.
class StepCircle final : public QWidget {
  public:
    StepCircle(int number, QWidget* parent) : QWidget(parent), number_(number) { setFixedSize(30, 30); }
    // The colour is invalid until this is first called; the wizard's constructor gets here through
    // showStep and refreshControls, before the circle can be painted.
    void setFill(QColor fill) {
        fill_ = fill;
        update();
    }
    QColor fill() const { return fill_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.setFont(SettingsStyle::font(*this, TextStyle::callout, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

  private:
    int number_;
    QColor fill_;
};

}  // namespace

namespace importwizard {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace importwizard

namespace {

const PathChoice& kBackupFileChoice = PathChoices::add(
    {"backupFile", "Import Wharfside Backup", "Open", PathChoice::Mode::openFile, {".wharfsidebackup"}});

// An empty list from the chooser becomes nullopt, which chooseBackupFile takes as a cancelled
// choice. Only the first path is used.
std::optional<std::filesystem::path> chooseWithFileDialog(QWidget* parent) {
    const auto chosen = choosePaths(parent, kBackupFileChoice);
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

}  // namespace

// The order matters: makeHeader and makeNavigationBar create the buttons, circles and titles, and
// showStep ends in refreshControls, which uses them without null checks. contentHolder_ must exist
// by then too, since showStep adds the page to it.
WharfsideImportWizardView::WharfsideImportWizardView(Services services, QWidget* parent)
    : QDialog(parent), s_(std::move(services)) {
    setObjectName("importWizard");
    setWindowTitle("Import Backup");
    WindowModalRule::hold(*this);
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SettingsStyle::controlBackground(*this));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = boxOn<QVBoxLayout>(this, 0, {0, 0, 0, 0});
    layout->addWidget(makeHeader());
    layout->addWidget(importwizard::divider(this));
    contentHolder_ = new QVBoxLayout();
    contentHolder_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(contentHolder_, 1);
    layout->addWidget(makeNavigationBar());
    showStep();
}

// ---- Frame ----

QWidget* WharfsideImportWizardView::makeHeader() {
    auto* header = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(header, 16, {20, 20, 20, 20});
    auto* titleBar = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    titleBar->addWidget(SettingsStyle::label("Import Backup", TextStyle::title2, QFont::DemiBold,
                                             SettingsStyle::primary(*this), header));
    titleBar->addStretch(1);
    cancel_ = new QPushButton("Cancel", header);
    cancel_->setFlat(true);
    // Never the button Return presses: that would drop the plan.
    cancel_->setAutoDefault(false);
    cancel_->setFont(SettingsStyle::font(*this, TextStyle::body));
    connect(cancel_, &QPushButton::clicked, this, [this] { dismissWizard(); });
    titleBar->addWidget(cancel_);
    layout->addLayout(titleBar);

    auto* indicator = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    for (const Step step : allCases<Step>()) {
        auto* item = new QWidget(header);
        auto* itemLayout = boxOn<QHBoxLayout>(item, 10, {0, 0, 0, 0});
        // The enumerator's value plus one is the number in the circle, so value 0 shows 1.
        // refreshControls uses the same value as an index into stepCircles_ and stepTitles_, so
        // the steps must count up from 0 without gaps, in the order allCases lists them.
        auto* circle = new StepCircle(static_cast<int>(step) + 1, item);
        itemLayout->addWidget(circle);
        auto* title = SettingsStyle::label(importwizard::text(std::string(stepTitle(step))), TextStyle::body,
                                           QFont::DemiBold, SettingsStyle::primary(*this), item);
        title->setWordWrap(false);
        itemLayout->addWidget(title);
        itemLayout->addStretch(1);
        indicator->addWidget(item, 1);
        stepCircles_.push_back(circle);
        stepTitles_.push_back(title);
    }
    layout->addLayout(indicator);
    return header;
}

QWidget* WharfsideImportWizardView::makeNavigationBar() {
    auto* bar = new QWidget(this);
    auto* column = boxOn<QVBoxLayout>(bar, 0, {0, 0, 0, 0});
    column->addWidget(importwizard::divider(bar));
    auto* row = boxOn<QHBoxLayout>(nullptr, 8, {16, 16, 16, 16});
    back_ = new QPushButton("Back", bar);
    BorderedButtonStyleCompat::apply(*back_);
    connect(back_, &QPushButton::clicked, this, [this] { goToPreviousStep(); });
    next_ = new QPushButton("Next", bar);
    ProminentButtonStyleCompat::apply(*next_);
    connect(next_, &QPushButton::clicked, this, [this] { goToNextStep(); });
    import_ = new QPushButton("Import", bar);
    ProminentButtonStyleCompat::apply(*import_);
    connect(import_, &QPushButton::clicked, this, [this] { performImport(); });
    for (auto* button : {back_, next_, import_}) button->setFont(SettingsStyle::font(*this, TextStyle::body));
    row->addWidget(back_);
    // The stretch keeps Back at the left edge. Next and Import share the right edge:
    // refreshControls shows Import on the confirm step and Next on the others.
    row->addStretch(1);
    row->addWidget(next_);
    row->addWidget(import_);
    column->addLayout(row);
    return bar;
}

// Compares the enumerators by value, so their order is the order of the steps. With step_ at
// review, file is green, review has the accent, and options and confirm are faded.
QColor WharfsideImportWizardView::stepColor(Step step) const {
    if (step < step_) return SettingsStyle::green();
    if (step == step_) return SettingsStyle::accent(*this);
    return SettingsStyle::withOpacity(SettingsStyle::secondary(*this), 0.55);
}

bool WharfsideImportWizardView::canContinue() const {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return wharfside::canContinue(step_, preview_.has_value(), dockPlans_);
}

void WharfsideImportWizardView::showStep() {
    // The old step's controls may be the ones whose signal is being handled.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // These pointed into the old page, which is about to be deleted. They are cleared before the
    // switch because makeFileStep, for one, sets only chooseFile_ and busy_; a pointer left over
    // would dangle once the event loop has deleted the page.
    selectionCount_ = nullptr;
    chooseFile_ = nullptr;
    busy_ = nullptr;
    confirmSymbol_ = nullptr;
    confirmTitle_ = nullptr;
    confirmProblem_ = nullptr;
    optionRows_.clear();
    switch (step_) {
        case Step::file:
            content_ = makeFileStep();
            break;
        case Step::review:
            content_ = makeReviewStep();
            break;
        case Step::options:
            content_ = makeOptionsStep();
            break;
        case Step::confirm:
            content_ = makeConfirmStep();
            break;
    }
    contentHolder_->addWidget(content_);
    // At once: the layout would only show it on a later turn of the event loop.
    content_->show();
    refreshControls();
}

void WharfsideImportWizardView::refreshControls() {
    for (const Step step : allCases<Step>()) {
        const auto i = static_cast<std::size_t>(step);
        static_cast<StepCircle*>(stepCircles_[i])->setFill(stepColor(step));
        QPalette palette = stepTitles_[i]->palette();
        palette.setColor(QPalette::WindowText,
                         step <= step_ ? SettingsStyle::primary(*this) : SettingsStyle::secondary(*this));
        stepTitles_[i]->setPalette(palette);
    }
    cancel_->setEnabled(!isImporting_);
    back_->setVisible(step_ != Step::file);
    back_->setEnabled(!isImporting_);
    next_->setVisible(step_ != Step::confirm);
    next_->setEnabled(canContinue());
    import_->setVisible(step_ == Step::confirm);
    import_->setText(isImporting_ ? "Importing..." : "Import");
    const bool anyImporting =
        std::any_of(dockPlans_.begin(), dockPlans_.end(),
                    [](const WharfsideImportDockPlan& plan) { return plan.isImporting(); });
    // Three conditions: no import is running, at least one plan brings a dock in, and the plans
    // fit beside the docks counted when the backup was chosen.
    import_->setEnabled(!isImporting_ && anyImporting && importBounds(dockPlans_, currentDockCount_).fits());
    // chooseFile_ is set only on the file page, and makeFileStep sets busy_ along with it, so this
    // one test covers both. Text and icon go away while loading because the busy bar lies on the
    // button's face.
    if (chooseFile_) {
        chooseFile_->setEnabled(!isLoading_);
        chooseFile_->setText(isLoading_ ? QString() : "Choose File...");
        chooseFile_->setIcon(isLoading_ ? QIcon() : SettingsStyle::symbolIcon("folder"));
        busy_->setVisible(isLoading_);
    }
}

// When nextStep gives back the current step there is nowhere to go, and the page is not rebuilt.
// canContinue is not asked here; it acts through the enabled state of Next.
void WharfsideImportWizardView::goToNextStep() {
    const Step next = nextStep(step_);
    if (next == step_) return;
    step_ = next;
    showStep();
}

void WharfsideImportWizardView::goToPreviousStep() {
    const Step previous = previousStep(step_);
    if (previous == step_) return;
    step_ = previous;
    showStep();
}

// Refuses while an import is running, so the wizard stays until the import's callback has cleared
// isImporting_. Cancel comes straight here; Escape comes by way of the question in keyPressEvent.
void WharfsideImportWizardView::dismissWizard() {
    if (isImporting_) return;
    // A read still running is dropped when it ends.
    ++readGeneration_;
    isLoading_ = false;
    reject();
}

void WharfsideImportWizardView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (isImporting_) return;
        // With no preview there is nothing to lose and no question is asked. The answer 0 stands
        // for the first button, Discard; any other answer keeps the wizard open.
        if (preview_ &&
            s_.alerts.runModal({"Discard Import?",
                                "The backup you chose and the choices made for its docks will be lost.",
                                {"Discard", "Keep Editing"},
                                DockAlert::Style::warning}) != 0)
            return;
        dismissWizard();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs a modal alert, so callers finish their state changes and refresh the page before calling.
// The message is cleared afterwards, which makes a second call do nothing.
void WharfsideImportWizardView::presentError() {
    if (!errorMessage_) return;
    s_.alerts.runModal({"Import Error", *errorMessage_, {"OK"}, DockAlert::Style::critical});
    errorMessage_.reset();
}

std::vector<std::string> WharfsideImportWizardView::windowDockNames() const {
    std::vector<std::string> names;
    if (auto* application = s_.backups.application())
        for (const auto& shown : application->shownDocks()) names.push_back(shown.name);
    return names;
}

// ---- File ----

QWidget* WharfsideImportWizardView::makeFileStep() {
    auto* step = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(step, 18, {32, 32, 32, 32});
    layout->addStretch(1);
    layout->addWidget(new SymbolView("doc.badge.plus", 56, SettingsStyle::accent(*this), 64, step), 0,
                      Qt::AlignHCenter);
    auto* title = SettingsStyle::label("Choose a Wharfside backup", TextStyle::title2, QFont::DemiBold,
                                       SettingsStyle::primary(*this), step);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* explanation = SettingsStyle::label(
        "Select a .wharfsidebackup file to preview what it contains before anything changes.",
        TextStyle::title3, QFont::Normal, SettingsStyle::secondary(*this), step);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setMaximumWidth(500);
    // Centred by stretches, not by alignment: an aligned label gets no height for its wrapped lines.
    auto* explanationRow = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    explanationRow->addStretch(1);
    // The page is 760 wide with margins of 32, which leaves 696. The label's stretch of 100
    // against 1 and 1 would give it about 682, but its maximum is 500; the remaining 196 is split
    // into 98 on each side.
    explanationRow->addWidget(explanation, 100);
    explanationRow->addStretch(1);
    layout->addLayout(explanationRow);

    chooseFile_ = new QPushButton(step);
    ProminentButtonStyleCompat::apply(*chooseFile_);
    chooseFile_->setFont(SettingsStyle::font(*this, TextStyle::body));
    // A fixed width keeps the button from shrinking when refreshControls empties its text, and the
    // accessible name below still tells what it is during that time.
    chooseFile_->setFixedWidth(150);
    chooseFile_->setAccessibleName("Choose File...");
    // The label fades out behind a busy indicator while a file is read.
    auto* face = boxOn<QHBoxLayout>(chooseFile_, 0, {0, 0, 0, 0});
    auto* busy = new QProgressBar(chooseFile_);
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(60, 8);
    face->addWidget(busy, 0, Qt::AlignCenter);
    busy_ = busy;
    connect(chooseFile_, &QPushButton::clicked, this, [this] { chooseBackupFile(); });
    layout->addWidget(chooseFile_, 0, Qt::AlignHCenter);
    if (preview_) {
        auto* name =
            SettingsStyle::label(importwizard::text(platform::windowTitle(preview_->url.filename().string())),
                                 TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), step);
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
    }
    layout->addStretch(1);
    return step;
}

namespace {

// A bundle unpacked on a file reader, its folder removed with the last holder: a reading nobody
// takes any more (the wizard gave up on it or went) leaves nothing behind.
struct UnpackedBackup {
    WharfsideBackupBundleService::ReadBackup read;
    UnpackedBackup() = default;
    // A copy would let two destructors remove the same folder, so performImport passes the one
    // object around by shared_ptr.
    UnpackedBackup(const UnpackedBackup&) = delete;
    UnpackedBackup& operator=(const UnpackedBackup&) = delete;
    // The path is empty when reading threw before it was stored. performImport also clears it
    // after importReadBackup, whether that returned or threw, so nothing is removed here in those
    // cases.
    ~UnpackedBackup() {
        if (!read.folder.empty()) WharfsideBackupBundleService::removeItemQuietly(read.folder);
    }
};

}  // namespace

// The result is copied into work that runs on a file reader and may still be running when the
// wizard is gone, so the default one captures the backup service alone and not the wizard. The
// service has to outlive such a reading.
std::function<WharfsideBackupBundleService::ReadBackup(const std::filesystem::path&)>
WharfsideImportWizardView::bundleReader() const {
    if (s_.readBundle) return s_.readBundle;
    return [&backups = s_.backups](const std::filesystem::path& file) { return backups.readBackup(file); };
}

// A cancelled dialog or an empty path leaves everything as it was, including an earlier preview.
// Otherwise the outcome arrives in finishReading, whether the reading worked, failed or ran out of
// time.
void WharfsideImportWizardView::chooseBackupFile() {
    if (isLoading_) return;
    const auto chosen = s_.chooseFile ? s_.chooseFile() : chooseWithFileDialog(this);
    if (!chosen || chosen->empty()) return;
    isLoading_ = true;
    refreshControls();
    // Both callbacks below carry this number, the one for the answer and the one for the deadline,
    // so whichever comes first is taken and the other no longer matches.
    const int generation = ++readGeneration_;
    // The docks to plan against are taken here, on the main thread; the reading and the planning run
    // on a file reader, which touches only the file and its own working folder, removed at once.
    auto current = s_.backups.planningDocks();
    currentDockCount_ = current.docks.size();
    platform::readAwayFromMainThread<ReadOutcome>(
        this, chosen->string(),
        [file = *chosen, read = bundleReader(), current = std::move(current)]() -> ReadOutcome {
            try {
                const auto unpacked = read(file);
                // Planning needs only the dock data already in memory, so the folder goes first;
                // if planning throws, nothing is left on disk.
                WharfsideBackupBundleService::removeItemQuietly(unpacked.folder);
                ImportDockPlans plans = makeDockPlans(unpacked.dockData, current);
                return ReadBundle{WharfsideBackupPreview{file, unpacked.manifest, unpacked.dockData},
                                  std::move(plans)};
            } catch (const std::exception& error) {
                return importErrorMessage(error);
            }
        },
        [this, generation](ReadOutcome outcome) { finishReading(generation, std::move(outcome)); },
        s_.readDeadlineMilliseconds,
        [this, generation, file = *chosen] {
            finishReading(generation, platform::UnreadableFileError::tooSlow(file).what());
        });
}

void WharfsideImportWizardView::finishReading(int generation, ReadOutcome outcome) {
    // Example: a reading takes number 1. Its deadline passes, this runs and the counter goes to 2;
    // when the reading ends after all, it still carries 1 and is dropped here. Closing the wizard
    // moves the counter in the same way.
    if (generation != readGeneration_ || !isLoading_) return;
    // What comes after this answer (a reading past its deadline) is dropped.
    ++readGeneration_;
    if (auto* read = std::get_if<ReadBundle>(&outcome)) {
        // Preview and plans are replaced together, so that they belong to the same file. On
        // failure neither changes, nor does step_, and a backup read earlier can still be used.
        preview_ = std::move(read->preview);
        dockPlans_ = std::move(read->plans);
        // What would not come in starts skipped; the review says why.
        skipPastTheBounds(dockPlans_, currentDockCount_);
        step_ = Step::review;
    } else {
        errorMessage_ = std::get<std::string>(outcome);
    }
    isLoading_ = false;
    showStep();
    presentError();
}

// The folder unpacked for the preview was removed as soon as it had been read, so the bundle has
// to be unpacked a second time before it can be applied. The choices in dockPlans_ are kept from
// the first reading. On success the wizard closes; on failure it stays open with the choices
// intact.
void WharfsideImportWizardView::performImport() {
    if (!preview_ || isImporting_) return;
    isImporting_ = true;
    refreshConfirm();
    const int generation = ++readGeneration_;
    using Unpacked = std::variant<std::shared_ptr<UnpackedBackup>, std::string>;
    // The bundle is read again on a file reader; only the applying, which changes the running docks,
    // is the main thread's.
    platform::readAwayFromMainThread<Unpacked>(
        this, preview_->url.string(),
        [file = preview_->url, read = bundleReader()]() -> Unpacked {
            try {
                // Made before reading, so that the folder has an owner from the moment it is
                // stored. If reading throws, the holder goes with its path still empty.
                auto unpacked = std::make_shared<UnpackedBackup>();
                unpacked->read = read(file);
                return unpacked;
            } catch (const std::exception& error) {
                return importErrorMessage(error);
            }
        },
        [this, generation](Unpacked unpacked) {
            // Returning here lets the holder go, and its destructor removes the folder of a
            // reading that came too late.
            if (generation != readGeneration_ || !isImporting_) return;
            ++readGeneration_;
            if (auto* read = std::get_if<std::shared_ptr<UnpackedBackup>>(&unpacked)) {
                try {
                    const auto result = s_.backups.importReadBackup((*read)->read, dockPlans_);
                    (*read)->read.folder.clear();
                    isImporting_ = false;
                    // The wizard may go as it closes; the presenter is the program's.
                    DockAlertPresenter& alerts = s_.alerts;
                    // From here on only the locals result and alerts are used, because closing may
                    // destroy the wizard; that is why isImporting_ is reset before this call.
                    accept();
                    if (!result.notOpened.empty())
                        alerts.present({.message = "Backup Imported",
                                        .informativeText = result.notOpened,
                                        .buttons = {"OK"},
                                        .style = DockAlert::Style::informational},
                                       nullptr);
                    return;
                } catch (const std::exception& error) {
                    (*read)->read.folder.clear();
                    errorMessage_ = importErrorMessage(error);
                }
            } else {
                errorMessage_ = std::get<std::string>(unpacked);
            }
            // Reached by a failed reading and by a failed import alike. The flag is cleared before
            // the alert opens; while it is set, performImport returns early and no second try is
            // possible.
            isImporting_ = false;
            refreshConfirm();
            presentError();
        },
        s_.readDeadlineMilliseconds,
        [this, generation, file = preview_->url] {
            // The deadline covers the reading alone. Once an answer has been taken the counter has
            // moved on, and a deadline that fires later ends here without reporting anything.
            if (generation != readGeneration_ || !isImporting_) return;
            ++readGeneration_;
            isImporting_ = false;
            errorMessage_ = platform::UnreadableFileError::tooSlow(file).what();
            refreshConfirm();
            presentError();
        });
}

}  // namespace wharfside
