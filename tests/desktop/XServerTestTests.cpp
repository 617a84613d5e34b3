#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "DesktopTestSupport.h"

namespace wharfside::testing {
namespace {

// This test program runs one of its window tests again where no X server can be started: under
// CI that test fails, elsewhere it skips.
TEST(XServerTestWithoutAServer, FailsUnderCiAndSkipsElsewhere) {
    QTemporaryDir noPrograms;
    ASSERT_TRUE(noPrograms.isValid());
    struct Case {
        const char* ci;  // unset when null
        int exitCode;
        const char* verdict;
    };
    for (const Case& c :
         {Case{"true", 1, "[  FAILED  ] X11PointerTest."}, Case{"", 0, "[  SKIPPED ] X11PointerTest."},
          Case{nullptr, 0, "[  SKIPPED ] X11PointerTest."}}) {
        SCOPED_TRACE(c.ci ? c.ci : "(unset)");
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", noPrograms.path());
        environment.remove("DISPLAY");
        if (c.ci)
            environment.insert("CI", c.ci);
        else
            environment.remove("CI");
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11PointerTest.*"});
        ASSERT_TRUE(run.waitForFinished(60000));
        const std::string output = run.readAll().toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(run.exitCode(), c.exitCode) << output;
        EXPECT_TRUE(contains(output, c.verdict)) << output;
        EXPECT_TRUE(contains(output, "Xvfb with openbox could not start")) << output;
    }
}

}  // namespace
}  // namespace wharfside::testing
