#include "../support/ModelTestStart.h"
#include "../support/TestMain.h"

// The provider service drives dock windows and hands the provider's calls to the main queue: an
// application object with widgets and the model's settings.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
