#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// The data source loads pictures and listens to the desktop: it needs the application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
