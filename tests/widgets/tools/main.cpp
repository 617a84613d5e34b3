#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// The timer's view and its settings page need the application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
