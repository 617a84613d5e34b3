#include "../support/TestMain.h"

// MainQueue posts to the application object, so every run of the tests has one.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
