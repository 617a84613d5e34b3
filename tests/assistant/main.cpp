#include "../support/ModelTestStart.h"
#include "../support/TestMain.h"

// The bridge hands requests to the main queue, the peer tests run child processes and the host's
// tests open dock windows: all want an application object with widgets and the model's settings.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
