/*
 * Runs the import wizard through its four steps, file, review, options and confirm, with a backup
 * service and bundles written by the fixture. A chosen file is read on a worker and becomes a
 * preview and a list of dock plans; the options step edits those plans, and the import reads the
 * bundle again before it applies a layout. Tests therefore spin the event loop until isLoading()
 * or isImporting() falls before they look at results. Alerts are recorded in alerts.shown and
 * answered from alerts.answers, and layouts that were put into effect are collected in
 * application.applied.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "../backup/BackupTestSupport.h"
#include "../support/SpecialFiles.h"
#include "../support/Spin.h"
#include "PageAlerts.h"
#include "model/DockLayoutBounds.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/WharfsideImportWizardView.h"

namespace wharfside::testing {
namespace {

using Step = WharfsideImportWizardStep;
using Action = WharfsideDockImportAction;

// Returns the first button with exactly this text that would be visible within root, which passes
// over buttons of hidden parts. It returns null when there is none, and the tests here use the
// result at once, so the label has to match to the letter.
QPushButton* buttonLabelled(QWidget& root, const QString& label) {
    for (auto* button : root.findChildren<QPushButton*>())
        if (button->text() == label && button->isVisibleTo(&root)) return button;
    return nullptr;
}

class ImportWizard : public BackupFixture {
  protected:
    // The layout starts with one dock, both live and saved. Its full configuration is kept in
    // work, so a backup that contains that very value is an exact match.
    ImportWizard() {
        work = makeDock("Work", 2);
        application.live.docks = {work};
        persistence->save(application.live);
    }

    // The chooser counts its calls and returns chosen as it stands at the click, so a test sets
    // chosen first. The deadline is in milliseconds; ten seconds keeps ordinary readings from
    // being given up.
    std::unique_ptr<WharfsideImportWizardView> makeWizard(
        std::function<Service::ReadBackup(const fs::path&)> readBundle = {}, int deadline = 10000) {
        auto wizard = std::make_unique<WharfsideImportWizardView>(
            WharfsideImportWizardView::Services{*service, alerts,
                                                [this] {
                                                    ++choices;
                                                    return chosen;
                                                },
                                                std::move(readBundle), deadline});
        wizard->show();
        return wizard;
    }

    // Reads the bundle in the wizard through its file step.
    void choose(WharfsideImportWizardView& wizard, const fs::path& bundle) {
        // Has to be set before the click, which runs the chooser straight away. The assert below
        // leaves just this helper, not the calling test, so callers check the step they expect
        // themselves.
        chosen = bundle;
        wizard.chooseFileButton()->click();
        // Read on a worker; the window goes on meanwhile.
        ASSERT_TRUE(spinUntil([&wizard] { return !wizard.isLoading(); }));
    }

    // A backup of an exact copy of "Work" and two changed docks named "Work" and one "Solo".
    fs::path mixedBackup() {
        auto first = makeDock("Work", 1);
        auto second = makeDock("Work", 3);
        auto solo = makeDock("Solo", 1);
        DockDataV5 backup;
        // The exact copy goes in first here but ends up last among the plans, at index 3, after
        // Solo and the two changed docks.
        backup.docks = {work, first, second, solo};
        return writeBundle("mixed", backup);
    }

    DockDataV5::DockConfiguration work;
    PageAlerts alerts;
    // Empty stands for a file dialog that was cancelled.
    std::optional<fs::path> chosen;
    int choices = 0;
};

TEST_F(ImportWizard, OpensAtTheFileStepAndReadsTheChosenBackup) {
    auto wizard = makeWizard();
    EXPECT_EQ(wizard->size(), QSize(760, 620));
    EXPECT_EQ(wizard->step(), Step::file);
    EXPECT_FALSE(wizard->backButton()->isVisible());
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    EXPECT_FALSE(wizard->importButton()->isVisible());
    EXPECT_EQ(wizard->stepColor(Step::file), SettingsStyle::accent(*wizard));

    // A cancelled choice changes nothing and says nothing.
    wizard->chooseFileButton()->click();
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(wizard->step(), Step::file);
    EXPECT_TRUE(alerts.shown.empty());

    const fs::path bundle = mixedBackup();
    choose(*wizard, bundle);
    EXPECT_EQ(wizard->step(), Step::review);
    ASSERT_TRUE(wizard->preview());
    EXPECT_EQ(wizard->preview()->url, bundle);
    EXPECT_EQ(wizard->dockPlans().size(), 4u);
    // Whatever the reading unpacked has to be gone once the preview exists.
    EXPECT_TRUE(leftovers().empty());
    // The current step wears the accent colour, and a step that has been passed turns green.
    EXPECT_EQ(wizard->stepColor(Step::file), SettingsStyle::green());
    const QStringList review = wizard->contentTexts();
    EXPECT_TRUE(review.contains("Changed"));
    EXPECT_TRUE(review.contains("Missing"));
    EXPECT_TRUE(review.contains("Exact matches"));
    EXPECT_TRUE(review.contains("Exact match"));
    EXPECT_TRUE(review.contains("1 referenced app/file path(s) are missing on this computer"));
    EXPECT_TRUE(review.contains("3 apps, 0 widgets"));

    // Going back keeps what was read: the file's name is still shown and Next leads on without
    // choosing again.
    wizard->backButton()->click();
    EXPECT_EQ(wizard->step(), Step::file);
    EXPECT_TRUE(wizard->contentTexts().contains("mixed.wharfsidebackup"));
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
}

TEST_F(ImportWizard, OnlyExactMatchesLeaveNothingToDoOnReview) {
    DockDataV5 backup;
    backup.docks = {work};
    auto wizard = makeWizard();
    choose(*wizard, writeBundle("same", backup));
    EXPECT_EQ(wizard->step(), Step::review);
    // An exact match offers nothing to import, so with no other plan there is no options step to
    // go to.
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    EXPECT_EQ(wizard->contentTexts().front(), "Exact matches");
}

TEST_F(ImportWizard, OptionsEditThePlansAndTheCountFollows) {
    auto wizard = makeWizard();
    choose(*wizard, mixedBackup());
    wizard->nextButton()->click();
    ASSERT_EQ(wizard->step(), Step::options);
    ASSERT_NE(wizard->selectionCountLabel(), nullptr);
    // Four plans, but the exact match cannot be selected and is left out of both numbers.
    EXPECT_EQ(wizard->selectionCountLabel()->text(), "3 of 3 selected");

    // The changed plans sort as Solo, Work, Work; the exact "Work" comes last and has no row.
    const auto& plans = wizard->dockPlans();
    // plans is a reference into the wizard, so the checks further down see each edit without
    // asking for the plans again.
    EXPECT_EQ(plans[0].originalName, "Solo");
    EXPECT_EQ(wizard->actionPicker(3), nullptr);
    ASSERT_NE(wizard->actionPicker(1), nullptr);
    // Without a match the entries are import as new at 0 and skip at 1; with one, "Replace Match"
    // takes place 1.
    EXPECT_EQ(wizard->actionPicker(0)->count(), 2);  // no match: no "Replace Match"
    EXPECT_EQ(wizard->actionPicker(1)->itemText(1), "Replace Match");

    wizard->nameField(1)->setText("typed");
    // setText() does not emit textEdited, which Qt reserves for typing, so the signal is sent by
    // hand to play the user.
    emit wizard->nameField(1)->textEdited("typed");
    EXPECT_EQ(plans[1].importName, "typed");
    buttonLabelled(*wizard, "Import All as New")->click();
    // The bulk button replaces the typed name as well. Both changed docks want "Work (Imported)";
    // the first gets it, and the second takes the suffix 2 to stay distinct.
    EXPECT_EQ(plans[1].importName, "Work (Imported)");
    EXPECT_EQ(plans[2].importName, "Work (Imported) 2");
    EXPECT_EQ(wizard->nameField(2)->text(), "Work (Imported) 2");

    wizard->actionPicker(0)->setCurrentIndex(1);
    // Like typing above: setCurrentIndex() does not emit activated, which signals a user's choice.
    // Index 1 is skip here, as Solo has no match.
    emit wizard->actionPicker(0)->activated(1);
    EXPECT_EQ(plans[0].action, Action::skip);
    EXPECT_FALSE(wizard->nameField(0)->isVisibleTo(wizard.get()));
    EXPECT_EQ(wizard->selectionCountLabel()->text(), "2 of 3 selected");

    buttonLabelled(*wizard, "Replace Changed Matches")->click();
    EXPECT_EQ(plans[1].action, Action::replace);
    // A replacement goes back to the name of the dock it replaces, so the "(Imported)" name is
    // dropped.
    EXPECT_EQ(plans[1].importName, "Work");
    EXPECT_TRUE(wizard->contentTexts().contains("Replacement name"));

    buttonLabelled(*wizard, "Skip All")->click();
    EXPECT_EQ(wizard->selectionCountLabel()->text(), "0 of 3 selected");
    // With nothing selected there is nothing to confirm, so the way forward is closed.
    EXPECT_FALSE(wizard->nextButton()->isEnabled());

    // Back to review and forward again keeps the choices.
    wizard->backButton()->click();
    wizard->nextButton()->click();
    EXPECT_EQ(wizard->selectionCountLabel()->text(), "0 of 3 selected");
}

TEST_F(ImportWizard, ConfirmCountsImportsAndCloses) {
    auto wizard = makeWizard();
    choose(*wizard, mixedBackup());
    wizard->nextButton()->click();
    // Sets the plans directly by index instead of through the pickers. Solo at 0 keeps its import
    // as new, so the plans hold one addition, one replacement and one skip beside the exact match.
    wizard->setAction(Action::replace, 1);
    wizard->setAction(Action::skip, 2);
    wizard->nextButton()->click();
    ASSERT_EQ(wizard->step(), Step::confirm);
    EXPECT_FALSE(wizard->nextButton()->isVisible());
    EXPECT_TRUE(wizard->importButton()->isEnabled());
    const QStringList texts = wizard->contentTexts();
    EXPECT_TRUE(texts.contains("Ready to Import"));
    // Added, replaced, skipped, exact matches, missing references.
    const QStringList expected{"Docks added",   "1", "Docks replaced",     "1", "Docks skipped", "1",
                               "Exact matches", "1", "Missing references", "2"};
    // Joining both lists checks that each label is followed by its own number and that the pairs
    // stand in this order. Looking for single texts could not tell that, since "1" is expected
    // four times.
    EXPECT_NE(texts.join("|").indexOf(expected.join("|")), -1) << texts.join("|").toStdString();

    wizard->importButton()->click();
    EXPECT_EQ(wizard->importButton()->text(), "Importing...") << "the bundle is read again on a file reader";
    ASSERT_TRUE(spinUntil([&] { return !wizard->isImporting(); }));
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(alerts.shown.empty());
    // The import is applied as one layout in a single step, not dock by dock.
    ASSERT_EQ(application.applied.size(), 1u);
    const auto& docks = application.applied[0].docks;
    // Solo was added and the replacement stands in for the live "Work", so that dock does not
    // appear twice. The replacement carries the id of the dock it replaced.
    ASSERT_EQ(docks.size(), 2u);
    EXPECT_EQ(docks[0].metadata.name, "Solo");
    EXPECT_EQ(docks[1].id, work.id);
}

// A backup of more new docks than the layout takes: the review says how many can come in, the
// others start skipped, and more chosen is never "Ready to Import".
TEST_F(ImportWizard, SaysAtReviewHowManyCanComeInAndIsNeverReadyForMore) {
    DockDataV5 backup;
    // With a limit of 64 this makes 70 docks. Their names differ from "Work", so each one would
    // come in as new.
    for (std::size_t n = 0; n < kMaximumDocks + 6; ++n)
        backup.docks.push_back(makeDock("Dock " + std::to_string(n), 1));
    auto wizard = makeWizard();
    choose(*wizard, writeBundle("large", backup));
    ASSERT_EQ(wizard->step(), Step::review);
    EXPECT_TRUE(wizard->contentTexts().contains(
        "Wharfside holds at most 64 docks and has 1: up to 63 docks of the backup's 70 can come in as new "
        "docks; the others are skipped."))
        << wizard->contentTexts().join("|").toStdString();

    wizard->nextButton()->click();
    // One live dock leaves 64 - 1 = 63 places, so 7 of the 70 plans start as skipped.
    EXPECT_EQ(wizard->selectionCountLabel()->text(), "63 of 70 selected");
    wizard->nextButton()->click();
    ASSERT_EQ(wizard->step(), Step::confirm);
    EXPECT_TRUE(wizard->contentTexts().contains("Ready to Import"));
    EXPECT_TRUE(wizard->importButton()->isEnabled());

    wizard->backButton()->click();
    // This selects the skipped plans too, which takes the choice to 70. The options step still
    // lets it through; the confirm step is where it is stopped.
    buttonLabelled(*wizard, "Import All as New")->click();
    wizard->nextButton()->click();
    const QStringList texts = wizard->contentTexts();
    EXPECT_FALSE(texts.contains("Ready to Import"));
    EXPECT_TRUE(texts.contains("Too Many Docks to Import"));
    EXPECT_TRUE(
        texts.contains("These choices add 70 docks, but only 63 docks more can come in: Wharfside "
                       "holds at most 64. Skip some, or replace docks you have."))
        << texts.join("|").toStdString();
    EXPECT_FALSE(wizard->importButton()->isEnabled());
}

TEST_F(ImportWizard, FailuresShowTheImportErrorAndKeepTheWizardWhereItWas) {
    // A bundle whose dock data has a text where a number belongs.
    const fs::path staging = root / "bad";
    // The manifest is written through the service's own type, so the fault this bundle is meant to
    // show lies in the dock data alone.
    write(staging / "manifest.json",
          writeJson(encodeJson(
              Service::Manifest{Service::kFormat, 1, Service::kBackupProfile, clock.now(), 5, 0, 0, 0})));
    // "big" stands where a number is expected; the alert has to name that field by its path.
    write(staging / "dockState.json",
          R"({"version":5,"docks":[],"globalSettings":{"defaultIconSize":"big","animationSpeed":1}})");
    packFolder(staging, out() / "bad.wharfsidebackup");

    auto wizard = makeWizard();
    // A good backup is read first, so that there is a preview and a list of plans which the failed
    // reading could damage.
    const fs::path good = mixedBackup();
    choose(*wizard, good);
    wizard->backButton()->click();
    choose(*wizard, out() / "bad.wharfsidebackup");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Import Error");
    // rfind() with position 0 gives 0 exactly when the text starts with this sentence; what
    // follows it is left open.
    EXPECT_EQ(alerts.shown[0].informativeText.rfind(
                  "A field has the wrong type at globalSettings.defaultIconSize. ", 0),
              0u)
        << alerts.shown[0].informativeText;
    EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(wizard->step(), Step::file);
    // The failed reading replaces nothing: the preview and its four plans still belong to the good
    // backup.
    EXPECT_EQ(wizard->preview()->url, good);
    EXPECT_EQ(wizard->dockPlans().size(), 4u);
    EXPECT_TRUE(leftovers().empty());

    // The same failure again shows the alert again.
    choose(*wizard, out() / "bad.wharfsidebackup");
    // The list was not cleared, so the second alert adds to the first even though its text is the
    // same.
    EXPECT_EQ(alerts.shown.size(), 2u);

    // An import that fails stays on confirm, ready to try again.
    wizard->nextButton()->click();
    wizard->nextButton()->click();
    wizard->nextButton()->click();
    ASSERT_EQ(wizard->step(), Step::confirm);
    // The preview stays in memory, but the import reads the file once more, so removing it now
    // makes the import fail.
    fs::remove(good);
    wizard->importButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !wizard->isImporting(); }));
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[2].message, "Import Error");
    EXPECT_EQ(wizard->step(), Step::confirm);
    EXPECT_TRUE(wizard->isVisible());
    // The label is back from "Importing...", so the button can be pressed for another try.
    EXPECT_EQ(wizard->importButton()->text(), "Import");
    EXPECT_TRUE(wizard->contentTexts().contains("Ready to Import"));
    EXPECT_TRUE(application.applied.empty());
}

// The key as a user types it into the widget with the focus; what it ignores goes to its parents.
void typeKey(QWidget& widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // The press may already have closed the wizard. Its widgets still exist, because closing hides
    // a dialog that the test owns, so the release has a valid receiver.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// QDialog answers Return by clicking a default button, and push buttons inside a dialog can become
// that by themselves. Return typed into a name field could therefore press a button the user did
// not mean.
TEST_F(ImportWizard, ReturnNeverClosesItAndEscapeAsksBeforeDroppingThePlan) {
    auto wizard = makeWizard();
    // At the file step, before anything was read, with the focus where the window put it.
    QWidget* focused = wizard->focusWidget() ? wizard->focusWidget() : wizard.get();
    typeKey(*focused, Qt::Key_Return);
    EXPECT_TRUE(wizard->isVisible());
    choose(*wizard, mixedBackup());
    wizard->nextButton()->click();
    ASSERT_EQ(wizard->step(), Step::options);
    QLineEdit* name = wizard->nameField(1);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setText("typed");
    // Plays the typing, as setText() alone would leave the plan's name unchanged.
    emit name->textEdited("typed");
    // Qt has separate codes for the main Return key and the keypad's Enter, and a dialog treats
    // both as confirmation.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        typeKey(*name, key);
        EXPECT_TRUE(wizard->isVisible()) << key;
        EXPECT_EQ(wizard->step(), Step::options) << key;
        EXPECT_EQ(wizard->dockPlans()[1].importName, "typed") << key;
    }
    EXPECT_TRUE(alerts.shown.empty());

    // Escape asks; keeping on leaves everything as it was, discarding closes.
    alerts.answers = {1, 0};
    typeKey(*name, Qt::Key_Escape);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Discard", "Keep Editing"}));
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->dockPlans()[1].importName, "typed");
    typeKey(*name, Qt::Key_Escape);
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_TRUE(application.applied.empty());
}

TEST_F(ImportWizard, EscapeClosesAtOnceWhileNothingWasRead) {
    auto wizard = makeWizard();
    // Without a backup read there is no plan to lose, so no question is expected and no answer is
    // prepared.
    typeKey(*wizard, Qt::Key_Escape);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(ImportWizard, APipeNamedLikeABackupIsRefusedByItsKindAndNeverWaitedOn) {
    auto wizard = makeWizard();
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. The file's kind has to be looked at before it is opened.
    UnwrittenPipe pipe(out() / "pipe.wharfsidebackup");
    ASSERT_TRUE(pipe.made());
    QElapsedTimer clock;
    clock.start();
    choose(*wizard, pipe.path());
    // Half of the pipe's release time separates the two outcomes: a refusal comes at once, while a
    // reading that waited for the release would be over this bound.
    EXPECT_LT(clock.elapsed(), UnwrittenPipe::kReleaseMilliseconds / 2) << "refused, not read until written";
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Import Error");
    EXPECT_EQ(alerts.shown[0].informativeText, "Cannot read pipe.wharfsidebackup: it is a named pipe.");
    EXPECT_EQ(wizard->step(), Step::file);
    EXPECT_TRUE(leftovers().empty());
}

// A bundle on a disk that hangs: the reading of the file step, then the one of the import, each
// given up at its deadline with a sentence saying why, the window answering throughout, and what
// the hung reading brings when it ends at last dropped.
TEST_F(ImportWizard, AReadingPastItsDeadlineIsGivenUpWhileTheWindowAnswers) {
    // Shared by the test and the worker's reader. The reader waits while hangs is set and free is
    // not. ended is atomic because the test polls it without taking the mutex.
    struct Hang {
        std::mutex mutex;
        std::condition_variable released;
        bool hangs = false;
        bool free = false;
        std::atomic<int> ended = 0;
        void release() {
            {
                // free changes under the mutex so that the reader cannot miss the wake-up between
                // testing the condition and going to sleep.
                std::lock_guard lock(mutex);
                free = true;
            }
            released.notify_all();
        }
    };
    // Shared ownership: the reader holds a copy, so the state lives as long as a reading that
    // outlasts its wizard.
    const auto hang = std::make_shared<Hang>();
    // A local reference lets the lambda capture the service itself rather than the whole fixture.
    const Service& bundles = *service;
    auto reader = [hang, &bundles](const fs::path& file) {
        {
            std::unique_lock lock(hang->mutex);
            // The predicate covers a release that comes before the wait begins, as well as
            // wake-ups without a reason.
            if (hang->hangs) hang->released.wait(lock, [&] { return hang->free; });
        }
        auto read = bundles.readBackup(file);
        // Counted after the real reading, so a higher number means the late result exists, though
        // the wizard need not have received it yet.
        ++hang->ended;
        return read;
    };
    const fs::path bundle = mixedBackup();
    for (const bool atImport : {false, true}) {
        SCOPED_TRACE(atImport ? "import" : "file step");
        // Both flags are reset for the second round; if free stayed set, the next reading would
        // not hang.
        hang->hangs = hang->free = false;
        hang->ended = 0;
        alerts.shown.clear();
        auto wizard = makeWizard(reader, 300);
        if (atImport) {
            // The import can hang only after a first reading has worked, so hangs is set later,
            // once the confirm step is reached.
            choose(*wizard, bundle);
            for (int next = 0; next < 3; ++next) wizard->nextButton()->click();
            ASSERT_EQ(wizard->step(), Step::confirm);
        }
        hang->hangs = true;
        QElapsedTimer clock;
        clock.start();
        if (atImport) {
            wizard->importButton()->click();
            EXPECT_TRUE(wizard->isImporting());
        } else {
            chosen = bundle;
            wizard->chooseFileButton()->click();
            EXPECT_TRUE(wizard->isLoading());
        }
        // 200 lies below the deadline of 300, so a click that blocked until the reading was given
        // up would fail here.
        EXPECT_LT(clock.elapsed(), 200) << "the click returns while the file hangs";
        ASSERT_TRUE(spinUntil([&] { return !wizard->isLoading() && !wizard->isImporting(); }));
        // Measured from before the click: the reading gets its full 300 milliseconds and is not
        // dropped early.
        EXPECT_GE(clock.elapsed(), 300);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].informativeText,
                  "Cannot read mixed.wharfsidebackup: it takes too long to read.");
        EXPECT_EQ(wizard->step(), atImport ? Step::confirm : Step::file);

        // Taken before the release, so the wait below sees this round's hung reading end and not
        // an earlier one.
        const int before = hang->ended;
        hang->release();
        ASSERT_TRUE(spinUntil([&] { return hang->ended > before; }));
        // Runs the event loop a little longer, so that a late result on its way to the window
        // would arrive and show up in the checks below.
        spinFor(50);
        EXPECT_EQ(alerts.shown.size(), 1u) << "the late reading says nothing";
        // At the file step nothing was ever read, so there must be no preview; at the import the
        // one from the first reading stays.
        EXPECT_EQ(wizard->preview().has_value(), atImport) << "and changes nothing";
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(application.applied.empty());
        // The count can rise before the folder is gone, so the removal is awaited for up to a
        // second instead of being checked once.
        EXPECT_TRUE(spinUntil([&] { return leftovers().empty(); }, 1000)) << "its folder is removed with it";
    }
}

TEST_F(ImportWizard, CancelCloses) {
    auto wizard = makeWizard();
    wizard->cancelButton()->click();
    // The dialog object belongs to the test, so its result can still be read after Cancel has
    // hidden it.
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->isVisible());
}

}  // namespace
}  // namespace wharfside::testing
