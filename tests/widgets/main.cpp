#include "../support/ModelTestStart.h"
#include "../support/TestMain.h"

// The text-and-icon view measures and paints text: it needs the application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
