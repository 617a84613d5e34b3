/*
 * Runs the tests with a widgets application, with prepareModel as a start-up step.
 */
#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, [] { prepareModel(); }, {}});
}
