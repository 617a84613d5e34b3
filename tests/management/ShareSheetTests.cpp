/*
 * Runs the share sheet through whole upload attempts against a local test server. The fixture's
 * backup service exports the dock to a package, the client sends it, and the login address in the
 * reply goes to a callback that records it instead of opening a browser. An upload ends on the
 * real event loop, so tests spin until the sheet stops uploading, then check its message, the
 * recorded addresses and that no package is left behind. The last test stands apart and covers the
 * hover animation of the header button's label.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "../backup/BackupTestSupport.h"
#include "../kit/KitServer.h"
#include "backup/WharfsideMoorpostAPIClient.h"
#include "platform/Log.h"
#include "ui/management/MoorpostHeaderButtonLabel.h"
#include "ui/management/WharfsideShareOptionsView.h"

namespace wharfside::testing {
namespace {

using Client = WharfsideMoorpostAPIClient;

// The sheet knows its dock by info, while the export looks for it among the live application's
// docks. The constructor gives both the same id; a test that wants them to disagree changes the
// live docks afterwards.
class ShareSheet : public BackupFixture {
  protected:
    ShareSheet() {
        dock = makeDock("Work", 1);
        application.live.docks = {dock};
        info.id = dock.id;
        info.name = "Work";
    }

    // The uploader is a plain pointer and stays the caller's, so tests declare the client before
    // the sheet and it is destroyed after it. Null stands for a build without an upload token.
    // Changes to info have to be made before this call.
    std::unique_ptr<WharfsideShareOptionsView> makeSheet(Client* uploader) {
        auto sheet = std::make_unique<WharfsideShareOptionsView>(
            info, ShareSheetServices{*service, uploader, "https://moorpost.example",
                                     [this](const std::string& url) { opened.push_back(url); }});
        sheet->show();
        return sheet;
    }
    // Gives the client the local server's address together with that server's certificates.
    std::unique_ptr<Client> makeClient() {
        return Client::make("secret-token", {server.url().toString().toStdString(), server.certificates()});
    }
    // Sets the reply for the upload route. Calling it again between attempts changes what the next
    // one gets.
    void answer(int status, const std::string& body) {
        server.setRoutes({{"POST /api/wharfside/layout", {status, body}}});
    }
    // Presses the button and waits for the attempt to end.
    void upload(WharfsideShareOptionsView& sheet, QPushButton* button) {
        // An attempt that fails during the click has already ended, so the wait returns at once;
        // otherwise it may take up to 60 seconds.
        button->click();
        EXPECT_TRUE(spinUntil([&] { return !sheet.isUploading(); }, 60000));
    }
    bool noPackageLeft() const { return leftovers().empty(); }

    DockDataV5::DockConfiguration dock;
    DockInfo info;
    // The addresses the sheet asked to have opened, in order.
    std::vector<std::string> opened;
    kit::kittest::KitServer server;
};

TEST_F(ShareSheet, ShowsTheDockAndOpensTheServicesHomePage) {
    // Sixty wide letters do not fit the title. The label must keep the full text yet stay within
    // 600 - 2 * 74 = 452 pixels, so a long name cannot stretch the sheet.
    info.name = std::string(60, 'W');
    auto sheet = makeSheet(nullptr);
    EXPECT_EQ(sheet->size(), QSize(600, 560));
    EXPECT_EQ(sheet->titleNameLabel()->text().toStdString(), info.name);
    EXPECT_LE(sheet->titleNameLabel()->width(), 600 - 2 * 74);
    EXPECT_FALSE(sheet->showsFailure());
    EXPECT_EQ(sheet->uploadStatusMessage(), "Preparing preview...");
    sheet->exploreButton()->click();
    EXPECT_EQ(opened, std::vector<std::string>{"https://moorpost.example"});
    // Exploring opens the home page and leaves the sheet up; only Cancel ends it, as rejected.
    EXPECT_TRUE(sheet->isVisible());
    sheet->cancelButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

TEST_F(ShareSheet, WithoutAnUploadTokenItFailsAtOnceAndWritesNothing) {
    platform::LogCapture log;
    auto sheet = makeSheet(nullptr);
    // There is no waiting after this click: without a client the failure is set before the click
    // returns.
    sheet->previewButton()->click();
    EXPECT_EQ(sheet->errorMessage(), "Moorpost upload is not configured for this build.");
    EXPECT_TRUE(sheet->showsFailure());
    EXPECT_EQ(sheet->errorLabel()->text(), "Moorpost upload is not configured for this build.");
    EXPECT_FALSE(sheet->isUploading());
    EXPECT_EQ(sheet->uploadStatusMessage(), "Preparing preview...");
    EXPECT_TRUE(noPackageLeft());
    EXPECT_TRUE(log.contains("Upload failed: Moorpost upload is not configured for this build.", "Moorpost"));
    sheet->failureCancelButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

TEST_F(ShareSheet, UploadsOpensTheLoginAddressClosesAndDeletesThePackage) {
    ASSERT_TRUE(server.isRunning());
    // The path and the code stand for a one-time secret, which the log checks at the end look for.
    // The address is only recorded, so nothing has to listen on it.
    const std::string login = "https://127.0.0.1:1/login/one-time-path?code=abc";
    answer(200, R"({"success":true,"message":"Ready","temp_login_url":")" + login + R"("})");
    auto uploader = makeClient();
    auto sheet = makeSheet(uploader.get());
    platform::LogCapture log;

    // The click returns with the attempt still running, which leaves room to check the busy state
    // before the event loop spins.
    sheet->previewButton()->click();
    // Running: nothing closes the sheet, the controls wait.
    EXPECT_TRUE(sheet->isUploading());
    EXPECT_EQ(sheet->uploadStatusMessage(), "Building private preview...");
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    EXPECT_FALSE(sheet->previewButton()->isEnabled());
    EXPECT_FALSE(sheet->exploreButton()->isEnabled());
    // QDialog calls reject for the Escape key too, so disabling the Cancel button would not be
    // enough to keep the sheet open.
    sheet->reject();
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(spinUntil([&] { return !sheet->isUploading(); }, 60000));

    EXPECT_EQ(opened, std::vector<std::string>{login});
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->errorMessage(), std::nullopt);
    EXPECT_EQ(sheet->uploadStatusMessage(), "Preparing preview...");
    EXPECT_TRUE(noPackageLeft());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The file name carries 36 characters of upper-case hex digits and dashes, the length of a
    // UUID's text, and not the dock's name.
    EXPECT_TRUE(QRegularExpression(R"(filename="wharfside-share-[0-9A-F-]{36}\.wharfsideshare")")
                    .match(QString::fromStdString(requests[0].body))
                    .hasMatch());
    EXPECT_TRUE(log.contains("Exporting package for dock: " + dock.id.toString(), "Moorpost"));
    EXPECT_TRUE(log.contains("Upload complete. Opening: https://127.0.0.1", "Moorpost"));
    // Goes through the captured lines of every category: the scheme and host may be logged, but
    // neither the path nor the query of the login address.
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find("one-time-path"), std::string::npos) << line;
        EXPECT_EQ(line.find("code=abc"), std::string::npos) << line;
    }
}

TEST_F(ShareSheet, AFailureShowsUploadFailedAndTryAgainStartsAfresh) {
    ASSERT_TRUE(server.isRunning());
    // The server's own "no" is not shown for a 401; a fixed sentence takes its place. The 503
    // further down does pass its message on to the user.
    answer(401, R"({"success":false,"message":"no"})");
    auto uploader = makeClient();
    auto sheet = makeSheet(uploader.get());
    upload(*sheet, sheet->previewButton());
    EXPECT_EQ(sheet->errorMessage(),
              "Wharfside could not authenticate with Moorpost. Please update the app.");
    EXPECT_TRUE(sheet->showsFailure());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    EXPECT_TRUE(noPackageLeft());
    EXPECT_TRUE(sheet->isVisible());

    // The new reply has to be in place before the click, as the attempt starts with it.
    answer(503, R"({"success":false,"message":"Down for maintenance"})");
    sheet->tryAgainButton()->click();
    // The ready layout is back at once, with the attempt running.
    EXPECT_FALSE(sheet->showsFailure());
    EXPECT_TRUE(sheet->isUploading());
    ASSERT_TRUE(spinUntil([&] { return !sheet->isUploading(); }, 60000));
    EXPECT_EQ(sheet->errorMessage(), "Down for maintenance");
    EXPECT_TRUE(sheet->showsFailure());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(noPackageLeft());
}

TEST_F(ShareSheet, OnlyAnHttpsLoginAddressIsOpened) {
    ASSERT_TRUE(server.isRunning());
    auto uploader = makeClient();
    // Each reply claims success with status 200 but has no usable address: it is missing, a file,
    // plain http, a script or no URL. The script entry needs the x delimiter because its text
    // contains a closing parenthesis followed by a quote, which would end a plain raw string
    // early.
    const std::string answers[] = {
        R"({"success":true,"message":"ok"})",
        R"({"success":true,"message":"ok","temp_login_url":"file:///etc/passwd"})",
        R"({"success":true,"message":"ok","temp_login_url":"http://moorpost.example/login"})",
        R"x({"success":true,"message":"ok","temp_login_url":"javascript:alert(1)"})x",
        R"({"success":true,"message":"ok","temp_login_url":"not a url at all"})",
    };
    for (const auto& body : answers) {
        answer(200, body);
        platform::LogCapture log;
        auto sheet = makeSheet(uploader.get());
        upload(*sheet, sheet->previewButton());
        EXPECT_EQ(sheet->errorMessage(), "Moorpost returned an unreadable response.") << body;
        EXPECT_TRUE(sheet->isVisible()) << body;
        EXPECT_TRUE(noPackageLeft()) << body;
        // Only the reply without the field logs this line; the others carry an address that is
        // turned down.
        if (body.find("temp_login_url") == std::string::npos) {
            EXPECT_TRUE(
                log.contains("Upload succeeded but response missing temp_login_url. Response: success=true, "
                             "message=ok",
                             "Moorpost"));
        }
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShareSheet, ADockThatWentAwayIsNamedInTheFailure) {
    ASSERT_TRUE(server.isRunning());
    auto uploader = makeClient();
    auto sheet = makeSheet(uploader.get());
    // The dock is swapped out after the sheet was built for it, so the export is what finds it
    // gone. It fails before anything is sent, hence no request at the server.
    application.live.docks = {makeDock("Other", 0)};
    upload(*sheet, sheet->previewButton());
    EXPECT_EQ(sheet->errorMessage(), Service::BundleError(Code::selectedDockNotFound).what());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(noPackageLeft());
}

TEST(MoorpostHeaderLabel, GrowsAndStrengthensWhileThePointerIsOverItsButton) {
    QPushButton button;
    // The button is the label's parent and deletes it. The pointer events below go to the button,
    // so the label has to watch its parent for them.
    auto* label = new MoorpostHeaderButtonLabel(&button);
    button.show();
    EXPECT_DOUBLE_EQ(label->scale(), 1.0);
    EXPECT_DOUBLE_EQ(label->outlineOpacity(), 0.18);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(label->isHovering());
    // Progress runs from 0 to 1 and must land exactly on its end. The values follow it: scale from
    // 1.0 to 1.03, outline opacity from 0.18 to 0.35.
    ASSERT_TRUE(spinUntil([&] { return label->hoverProgress() == 1.0; }, 3000));
    EXPECT_DOUBLE_EQ(label->scale(), 1.03);
    EXPECT_DOUBLE_EQ(label->outlineOpacity(), 0.35);
    EXPECT_DOUBLE_EQ(label->shadowOpacity(), 0.35);
    EXPECT_DOUBLE_EQ(label->shadowRadius(), 12);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    // Leaving runs the same animation back to exactly 0, and the shadow radius returns from 12 to
    // its resting 7.
    ASSERT_TRUE(spinUntil([&] { return label->hoverProgress() == 0.0; }, 3000));
    EXPECT_DOUBLE_EQ(label->shadowRadius(), 7);
}

}  // namespace
}  // namespace wharfside::testing
