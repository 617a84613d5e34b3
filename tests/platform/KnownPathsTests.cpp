/*
 * Checks that KnownPaths answers what a path is from what it has already learnt, leaving the look
 * at the disk to a question. A read of state() returns the stored answer and may raise a question;
 * SimPathQuestions holds it until answerHeld() or passDeadline(), and the learnt signal then names
 * the path. ManualScheduler moves time by hand, so ageing and retries need no waiting. look(),
 * which answers at once, is tried on real files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/KnownPaths.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimPathQuestions.h"

namespace wharfside::platform {
namespace {

namespace fs = std::filesystem;
using wharfside::testing::TempFolder;

struct KnownPathsFixture {
    sim::ManualScheduler scheduler;
    SimPathQuestions questions;
    // Takes the two members above, so they must be declared, and thus built, before it.
    KnownPaths known{questions, scheduler};
    std::vector<std::string> learnt;
    KnownPathsFixture() {
        QObject::connect(&known, &KnownPaths::learnt,
                         [this](const QString& path) { learnt.push_back(path.toStdString()); });
    }
};

TEST(KnownPaths, ALookTellsFoldersFilesLinksAndWhatIsNotThere) {
    TempFolder folder;
    fs::create_directory(folder.path() / "Docs");
    std::ofstream(folder.path() / "notes.txt") << "x";
    fs::create_directory_symlink(folder.path() / "Docs", folder.path() / "to-docs");
    fs::create_symlink(folder.path() / "gone", folder.path() / "dangling");
    // A link counts as what it leads to; one that leads nowhere is still there and counts as a
    // file, while its absent target is missing. The last path goes through a file as if it were a
    // folder.
    const std::vector<std::pair<std::string, PathState>> cases = {
        {"Docs", PathState::folder},    {"notes.txt", PathState::file},
        {"to-docs", PathState::folder}, {"dangling", PathState::file},
        {"gone", PathState::missing},   {"notes.txt/inner", PathState::missing},
    };
    for (const auto& [name, state] : cases)
        EXPECT_EQ(KnownPaths::look((folder.path() / name).string()), state) << name;
    EXPECT_EQ(KnownPaths::look(""), PathState::missing);
}

TEST(KnownPaths, AReadNeverWaitsAndAnswersOnceAQuestionThreadLooked) {
    TempFolder folder;
    KnownPathsFixture c;
    c.questions.setHeld(true);
    const std::string path = folder.path().string();
    // Not learnt yet: unknown, and asked once however often it is read.
    EXPECT_EQ(c.known.state(path), PathState::unknown);
    EXPECT_EQ(c.known.state(path), PathState::unknown);
    EXPECT_EQ(c.questions.heldCount(), 1u);
    c.questions.answerHeld();
    EXPECT_EQ(c.known.state(path), PathState::folder);
    EXPECT_EQ(c.learnt, std::vector<std::string>{path});

    // Old knowledge is drawn while it is asked again; a change is told once learnt.
    fs::remove(folder.path());
    // From this age on an answer is old: the next read still returns folder but raises a question.
    c.scheduler.advance(KnownPaths::kFreshSeconds);
    EXPECT_EQ(c.known.state(path), PathState::folder);
    ASSERT_EQ(c.questions.heldCount(), 1u);
    c.questions.answerHeld();
    EXPECT_EQ(c.known.state(path), PathState::missing);
    EXPECT_EQ(c.learnt, (std::vector<std::string>{path, path}));
}

TEST(KnownPaths, APathThatDoesNotAnswerIsSaidSoAndAskedAgainOnceItsQuestionEnded) {
    TempFolder folder;
    KnownPathsFixture c;
    c.questions.setHeld(true);
    const std::string path = folder.path().string();
    c.known.state(path);
    c.questions.passDeadline();
    EXPECT_EQ(c.known.state(path), PathState::notAnswering);
    EXPECT_EQ(c.learnt, std::vector<std::string>{path});
    // Reads do not ask again: the retry does, once the hung question is over.
    c.scheduler.advance(KnownPaths::kFreshSeconds);
    EXPECT_EQ(c.known.state(path), PathState::notAnswering);
    EXPECT_EQ(c.questions.heldCount(), 0u);
    // No read comes between this step and the count, so the new question is the scheduler's doing.
    c.scheduler.advance(KnownPaths::kRetrySeconds);
    ASSERT_EQ(c.questions.heldCount(), 1u);
    // Still hung: no second question while the first is out.
    c.scheduler.advance(KnownPaths::kRetrySeconds * 3);
    EXPECT_EQ(c.questions.heldCount(), 1u);
    // A late answer still replaces notAnswering.
    c.questions.answerHeld();
    EXPECT_EQ(c.known.state(path), PathState::folder);
}

}  // namespace
}  // namespace wharfside::platform
