#include "../support/ModelTestStart.h"
#include "../support/TestMain.h"

// No application object: the tests that need one make their own.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::none, prepareModel, {}});
}
