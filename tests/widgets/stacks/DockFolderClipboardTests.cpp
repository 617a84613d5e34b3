/*
 * Runs DockFolderClipboard against a simulated system clipboard and checks both the raw bytes it
 * offers and what it makes of them when reading. A cut differs from a copy by a second type that
 * holds a token, and the object that wrote it remembers the same token; a paste counts as a move
 * while the two agree. The paste cases keep a fixed order: write, readURLs, then completePaste
 * with the paths, change count and token of that read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimClipboard.h"
#include "widgets/stacks/DockFolderClipboard.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// Both paths need percent-encoding in a URI: the space becomes %20, the two UTF-8 bytes of é
// become %C3%A9, and # becomes %23, as a bare # would start a fragment and cut the path short.
const fs::path kA = "/home/u/a b.txt";
const fs::path kB = "/home/u/Caf\xC3\xA9#1.txt";

std::optional<std::string> typeOn(const platform::SimClipboard& sim, const char* type) {
    const auto bytes = sim.data(type);
    if (!bytes) return std::nullopt;
    return stringFromBytes(*bytes);
}

TEST(DockFolderClipboard, CopyOffersTheFilesAndCutMarksThemWithItsOwnToken) {
    platform::SimClipboard sim;
    DockFolderClipboard clipboard(sim);
    clipboard.write({kA, kB}, false);
    EXPECT_EQ(typeOn(sim, DockFolderClipboard::kUriListType),
              "file:///home/u/a%20b.txt\r\nfile:///home/u/Caf%C3%A9%231.txt\r\n");
    EXPECT_EQ(typeOn(sim, DockFolderClipboard::kCutPasteboardType), std::nullopt);
    auto read = clipboard.readURLs();
    EXPECT_EQ(read.urls, (Paths{kA, kB}));
    EXPECT_EQ(read.cutToken, std::nullopt);
    EXPECT_EQ(read.changeCount, sim.changeCount());

    clipboard.write({kA, kB}, true);
    ASSERT_TRUE(clipboard.cutToken());
    EXPECT_EQ(typeOn(sim, DockFolderClipboard::kCutPasteboardType), clipboard.cutToken());
    EXPECT_EQ(clipboard.readURLs().cutToken, clipboard.cutToken());
    // A cut of nothing is no cut.
    clipboard.write({}, true);
    EXPECT_EQ(clipboard.cutToken(), std::nullopt);
    EXPECT_TRUE(sim.contents.empty());
}

TEST(DockFolderClipboard, OnlyItsOwnLatestMarkerMakesAPasteAMove) {
    platform::SimClipboard sim;
    DockFolderClipboard first(sim);
    first.write({kA}, true);
    const std::string token = *first.cutToken();
    // The same clipboard after a restart, and a marker another program wrote.
    DockFolderClipboard restarted(sim);
    // The marker of the cut is still on the clipboard, but this object did not write it and has no
    // token to match, so the files read as a plain copy.
    EXPECT_EQ(restarted.readURLs().cutToken, std::nullopt);
    sim.replaceByOtherProgram({{DockFolderClipboard::kUriListType, bytesFromString("file:///home/u/x\r\n")},
                               {DockFolderClipboard::kCutPasteboardType, bytesFromString("forged")}});
    EXPECT_EQ(first.readURLs().cutToken, std::nullopt);
    EXPECT_EQ(first.readURLs().urls, (Paths{"/home/u/x"}));
    EXPECT_EQ(token.size(), 36u);
}

TEST(DockFolderClipboard, CompletingAPasteKeepsWhatStayedBehind) {
    struct Case {
        const char* what;
        // Maps an old path to where it went; a pasted path without a key here stayed behind.
        std::map<std::string, fs::path> replacements;
        bool otherProgramWrites;
        Paths left;  // on the clipboard afterwards
        bool stillCut;
    };
    const std::vector<Case> cases = {
        {"every file moved: nothing left, no marker",
         {{kA.string(), "/x/a"}, {kB.string(), "/x/b"}},
         false,
         {},
         false},
        {"one failed: it stays cut", {{kA.string(), "/x/a"}}, false, {kB}, true},
        {"something else was copied meanwhile: left alone",
         {{kA.string(), "/x/a"}, {kB.string(), "/x/b"}},
         true,
         {"/home/u/theirs"},
         false},
    };
    for (const auto& c : cases) {
        platform::SimClipboard sim;
        DockFolderClipboard clipboard(sim);
        clipboard.write({kA, kB}, true);
        const auto before = clipboard.readURLs();
        ASSERT_TRUE(before.cutToken) << c.what;
        if (c.otherProgramWrites)
            sim.replaceByOtherProgram(
                {{DockFolderClipboard::kUriListType, bytesFromString("file:///home/u/theirs")}});
        // Count and token date from the read above, so in the third case they describe a clipboard
        // that has since been replaced, and the other program's file must survive.
        clipboard.completePaste(before.urls, before.changeCount, before.cutToken, c.replacements);
        const auto after = clipboard.readURLs();
        EXPECT_EQ(after.urls, c.left) << c.what;
        EXPECT_EQ(after.cutToken.has_value(), c.stillCut) << c.what;
        if (c.stillCut) {
            // What stays is a new cut with its own token, so the token of the finished paste no
            // longer matches.
            EXPECT_NE(after.cutToken, before.cutToken) << c.what;
        }
        if (!c.stillCut && !c.otherProgramWrites) {
            EXPECT_EQ(typeOn(sim, DockFolderClipboard::kCutPasteboardType), std::nullopt) << c.what;
        }
    }
}

TEST(DockFolderClipboard, ACopyIsNeverCompletedAsACut) {
    platform::SimClipboard sim;
    DockFolderClipboard clipboard(sim);
    clipboard.write({kA}, false);
    const auto before = clipboard.readURLs();
    const int writes = sim.writes;
    // The copy was read without a token, so even a replacement for its file must cause no write.
    clipboard.completePaste(before.urls, before.changeCount, before.cutToken, {{kA.string(), "/x/a"}});
    EXPECT_EQ(sim.writes, writes);
    EXPECT_EQ(clipboard.readURLs().urls, (Paths{kA}));
}

TEST(DockFolderClipboard, ReadsOnlyFilesOfThisMachine) {
    const std::string list =
        "# a comment\r\nfile:///home/u/one\r\nhttps://example.com/two\r\nfile://otherhost/three\r\n"
        "file://localhost/home/u/four\r\n\r\nfile:///home/u/five%20six\nrelative/path\r\n";
    // The comment, the blank line, https, the foreign host and the relative path drop out; an
    // empty host and localhost both mean this machine. A bare newline ends a line just as CRLF
    // does.
    EXPECT_EQ(DockFolderClipboard::localPaths(list),
              (Paths{"/home/u/one", "/home/u/four", "/home/u/five six"}));
    EXPECT_EQ(DockFolderClipboard::localPaths(DockFolderClipboard::uriList({kA, kB})), (Paths{kA, kB}));
}

}  // namespace
}  // namespace wharfside
