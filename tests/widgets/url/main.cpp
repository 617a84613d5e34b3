#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// The views and pages are widgets: they need the application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
