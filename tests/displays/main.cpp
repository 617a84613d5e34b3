#include "../support/TestMain.h"

// The interface-test switch reads the application's arguments, so every run has an application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
