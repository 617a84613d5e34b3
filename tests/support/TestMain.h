#pragma once

#include <functional>

namespace wharfside::testing {

// How a test program starts. Every program runs with a home folder of its own: HOME and the XDG
// folders point into a temporary folder, so nothing a test reaches through the platform paths
// (settings of the system dock, the configuration folder) is the user's own.
struct TestStart {
    enum class Application {
        none,     // no application object; tests make one where they need it
        core,     // a QCoreApplication, which the main queue posts to
        widgets,  // a QApplication, on Qt's offscreen platform unless QT_QPA_PLATFORM names another
    };
    Application application = Application::widgets;
    // Runs once the home folder is in place, before the application object is made.
    std::function<void()> prepare;
    // Runs after the application object is gone.
    std::function<void()> finish;
};

// The main of every test program: reads the test flags, starts as `start` says and runs the tests.
int runTests(int argc, char** argv, const TestStart& start);

// A path relative to the running program's folder, made absolute and normal; the string lives as
// long as the program. The generated sources behind "TestPaths.h" give their paths through it.
const char* pathFromProgram(const char* relative);

}  // namespace wharfside::testing
