#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "model/WidgetRegistry.h"
#include "widgets/core/BuiltInWidgets.h"

namespace {

// Points the home and XDG folders at a private folder so that nothing a test reaches through the
// platform paths (settings of the system dock, the configuration folder) is the user's own.
class PrivateHomeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        const std::string root = home_.path().toStdString();
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    }

  private:
    QTemporaryDir home_;
};

}  // namespace

int main(int argc, char** argv) {
    // Views and windows need the application object. Tests run on Qt's offscreen platform, also
    // when the test list is read outside CTest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateHomeEnvironment);
    wharfside::registerBuiltInWidgets(wharfside::WidgetRegistry::shared());
    return RUN_ALL_TESTS();
}
