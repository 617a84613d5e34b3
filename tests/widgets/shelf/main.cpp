#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// The data source hands its transfers back through the main loop; the views draw offscreen.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
