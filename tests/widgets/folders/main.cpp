#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// Entry icons come from the desktop's icon theme, which needs the application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
